// The engine driven through a manual-clock output: state machine, position,
// seeking, end of file, volume and balance, bad files. Deterministic: time
// passes only when the test advances the clock.

#include "Fixtures.h"
#include "ManualClockOutput.h"
#include "MediaPlayer.h"
#include "NullAudioOutput.h"
#include "Soundfont.h"
#include "TestApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <condition_variable>
#include <mutex>

using namespace velmora::playback;
using namespace fixtures;

namespace {

// Every file these tests open is open when setFileName returns, however loaded the machine.
[[maybe_unused]] const bool kOpensOnReturn = (MediaPlayer::setDefaultOpenWait(std::chrono::seconds(30)), true);

constexpr int kRate = 44100;
constexpr int kQueue = 2048; // frames the fake device holds ahead of the listener

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto out = std::make_unique<ManualClockOutput>(kQueue, 512);
        clock = out.get();
        engine = std::make_unique<MediaPlayer>(std::move(out));
        engine->setInstallDir(QString());
    }

    QString wav(const QString &name, double seconds, const SampleFn &fn = sine(440, 0.5, kRate), int channels = 2,
                int rate = kRate)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeWav(path, rate, channels, SF_FORMAT_PCM_16, int64_t(std::llround(seconds * rate)), fn));
        return path;
    }

    QTemporaryDir dir;
    ManualClockOutput *clock = nullptr;
    std::unique_ptr<MediaPlayer> engine;
};

TEST_F(EngineTest, NothingOpenedReadsAsNoFile)
{
    EXPECT_EQ(polledState(*engine), 6);
    EXPECT_EQ(engine->FileName(), QString());
    EXPECT_EQ(engine->CurrentPosition(), 0.0);
    EXPECT_EQ(engine->Duration(), 0.0);
    engine->Play();
    engine->setCurrentPosition(3.0);
    EXPECT_EQ(polledState(*engine), 6);
    EXPECT_EQ(engine->CurrentPosition(), 0.0);
}

TEST_F(EngineTest, OptionsAreKeptAndOpeningDoesNotStartPlayback)
{
    engine->setOption(1017, false);
    engine->setOption(1018, true);
    engine->setOption(1107, true);
    engine->setVolume(0);
    EXPECT_FALSE(engine->option(1017));
    EXPECT_TRUE(engine->option(1018));
    EXPECT_TRUE(engine->option(1107));
    engine->setFileName(wav("a.wav", 1.0));
    EXPECT_EQ(polledState(*engine), 0);
    clock->advanceSeconds(0.5);
    EXPECT_EQ(engine->CurrentPosition(), 0.0);
    EXPECT_EQ(clock->pulledFrames(), 0);
}

TEST_F(EngineTest, PositionFollowsWhatIsHeardThroughPauseStopAndSeek)
{
    const QString path = wav("a.wav", 3.0);
    engine->setFileName(path);
    EXPECT_EQ(engine->FileName(), path);
    EXPECT_DOUBLE_EQ(engine->Duration(), 3.0);

    engine->Play();
    EXPECT_EQ(polledState(*engine), 2);
    // The device has pulled ahead, but nothing is heard yet.
    EXPECT_GE(clock->pulledFrames(), kQueue);
    EXPECT_DOUBLE_EQ(engine->CurrentPosition(), 0.0);
    clock->advance(kRate); // one second heard
    EXPECT_DOUBLE_EQ(engine->CurrentPosition(), 1.0);

    engine->Pause();
    EXPECT_EQ(polledState(*engine), 1);
    const int64_t held = clock->queuedFrames();
    clock->advance(kRate); // the device plays out what it held and a short fade-out, then nothing
    const double paused = engine->CurrentPosition();
    EXPECT_NEAR(paused, 1.0 + double(held + MediaPlayer::fadeFrames(kRate)) / kRate, 1e-9);
    clock->advance(kRate); // time passes, nothing moves
    EXPECT_DOUBLE_EQ(engine->CurrentPosition(), paused);
    engine->Play();
    clock->advance(kRate / 2);
    EXPECT_NEAR(engine->CurrentPosition(), paused + 0.5, 1e-9);

    // Seeking while playing: the position reads the target at once, and moves
    // on from it once what the device held and a short fade-out have been heard.
    const int64_t queued = clock->queuedFrames();
    engine->setCurrentPosition(2.25);
    EXPECT_DOUBLE_EQ(engine->CurrentPosition(), 2.25);
    EXPECT_EQ(polledState(*engine), 2);
    clock->advance(kRate / 4);
    EXPECT_NEAR(engine->CurrentPosition(), 2.5 - double(queued + MediaPlayer::fadeFrames(kRate)) / kRate, 1e-9);

    engine->Stop();
    EXPECT_EQ(polledState(*engine), 0);
    EXPECT_EQ(engine->CurrentPosition(), 0.0);
    clock->advance(kRate / 10); // the device plays out the fade
    // Seeking while stopped, then play starts from there.
    engine->setCurrentPosition(1.5);
    EXPECT_DOUBLE_EQ(engine->CurrentPosition(), 1.5);
    engine->Play();
    clock->advance(kRate / 10);
    EXPECT_NEAR(engine->CurrentPosition(), 1.6, 1e-9);
    // Out-of-range seeks are clamped.
    engine->setCurrentPosition(-4);
    EXPECT_EQ(engine->CurrentPosition(), 0.0);
}

TEST_F(EngineTest, SeekLandsOnTheAskedSample)
{
    // The left channel carries a ramp, so the sample heard tells the position.
    const int64_t frames = 2 * kRate;
    engine->setFileName(wav("ramp.wav", 2.0, [&](int64_t f, int) { return double(f) / frames - 0.5; }));
    engine->Play();
    clock->setRecording(true);
    // After what the device held, the old sound fades out and the new fades
    // in; from the end of the fade-in on, each sample is the file's own.
    const int fade = MediaPlayer::fadeFrames(kRate);
    for (double target : {1.2, 0.3, 1.99}) {
        engine->setCurrentPosition(target);
        clock->advance(clock->queuedFrames());
        clock->clearHeard();
        clock->advance(2 * fade + 1);
        const double expected = double(std::llround(target * kRate) + fade) / frames - 0.5;
        EXPECT_NEAR(clock->heard()[2 * size_t(2 * fade)], expected, 1.0 / 32768 + 1e-6) << target;
    }
}

TEST_F(EngineTest, EndOfFileStopsAtZeroAndPlayStartsAgain)
{
    engine->setFileName(wav("short.wav", 0.5));
    engine->Play();
    clock->advance(kRate / 2 - 1);
    EXPECT_EQ(polledState(*engine), 2); // the last frame is not heard yet
    EXPECT_NEAR(engine->CurrentPosition(), 0.5, 2.0 / kRate);
    clock->advance(1);
    EXPECT_EQ(polledState(*engine), 0);
    EXPECT_EQ(engine->CurrentPosition(), 0.0);
    EXPECT_DOUBLE_EQ(engine->Duration(), 0.5);

    engine->Play();
    EXPECT_EQ(polledState(*engine), 2);
    clock->advance(kRate / 4);
    EXPECT_DOUBLE_EQ(engine->CurrentPosition(), 0.25);
    // Seeking to the very end ends it too.
    engine->setCurrentPosition(10.0);
    EXPECT_DOUBLE_EQ(engine->CurrentPosition(), 0.5);
    clock->advance(kQueue);
    EXPECT_EQ(polledState(*engine), 0);
    EXPECT_EQ(engine->CurrentPosition(), 0.0);
}

TEST_F(EngineTest, ReplacingTheFileWhilePlayingStopsAndPlaysOnlyTheNewOne)
{
    engine->setFileName(wav("old.wav", 2.0, constant(0.5)));
    engine->Play();
    clock->advance(kRate / 2);
    engine->setFileName(wav("new.wav", 1.0, constant(-0.25), 1, 22050));
    EXPECT_EQ(polledState(*engine), 0);
    EXPECT_EQ(engine->CurrentPosition(), 0.0);
    EXPECT_DOUBLE_EQ(engine->Duration(), 1.0);
    clock->setRecording(true);
    clock->advance(kRate / 10); // whatever the old file left in the device is dropped
    engine->Play();
    // The output stays open at its own rate; the 22.05 kHz mono file is converted in front of it.
    EXPECT_EQ(clock->sampleRate(), kRate);
    EXPECT_EQ(clock->openCount(), 1);
    clock->clearHeard();
    clock->advanceSeconds(0.5);
    ASSERT_EQ(clock->heard().size(), size_t(kRate));
    // The file starts with a step from silence: the converter's filter rings
    // for a moment at its onset, then every sample is the file's level.
    for (size_t i = 2 * 2 * kRate / 1000; i < clock->heard().size(); ++i)
        ASSERT_NEAR(clock->heard()[i], -0.25, 1e-3) << "frame " << i / 2;
    EXPECT_NEAR(engine->CurrentPosition(), 0.5, 1.0 / 22050);
}

struct GainCase
{
    const char *name;
    int volume;
    int balance;
    double leftDb; // expected level change of each channel, in dB
    double rightDb;
    int volumeReadBack;
    int balanceReadBack;
};

class EngineGainTest : public EngineTest, public ::testing::WithParamInterface<GainCase>
{ };

TEST_P(EngineGainTest, ScalesEachChannelAsTheFormulaSays)
{
    const GainCase c = GetParam();
    engine->setFileName(wav("tone.wav", 1.0, sine(1000, 0.5, kRate)));
    engine->setVolume(c.volume);
    engine->setBalance(c.balance);
    EXPECT_EQ(engine->Volume(), c.volumeReadBack);
    EXPECT_EQ(engine->Balance(), c.balanceReadBack);
    engine->Play();
    clock->setRecording(true);
    clock->advance(kRate / 2);
    const auto &heard = clock->heard();
    const double reference = 0.5 / std::sqrt(2.0);
    const double left = 20 * std::log10(rms(heard, 0, 0, kRate / 2) / reference);
    const double right = 20 * std::log10(rms(heard, 1, 0, kRate / 2) / reference);
    EXPECT_NEAR(left, c.leftDb, 0.01);
    EXPECT_NEAR(right, c.rightDb, 0.01);
}

INSTANTIATE_TEST_SUITE_P(VolumeAndBalance, EngineGainTest,
                         ::testing::Values(GainCase{"full", 0, 0, 0, 0, 0, 0},
                                           GainCase{"minus_6dB", -600, 0, -6, -6, -600, 0},
                                           GainCase{"quietest", -3000, 0, -30, -30, -3000, 0},
                                           GainCase{"balance_right", 0, 1200, -12, 0, 0, 1200},
                                           GainCase{"balance_left", 0, -450, 0, -4.5, 0, -450},
                                           GainCase{"both", -1000, 3000, -40, -10, -1000, 3000},
                                           GainCase{"volume_above_range", 500, 0, 0, 0, 0, 0},
                                           GainCase{"out_of_range", -9000, -9000, -30, -60, -3000, -3000}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineTest, VolumeChangeWhilePlayingAppliesToWhatIsRenderedNext)
{
    engine->setFileName(wav("dc.wav", 2.0, constant(0.5)));
    engine->Play();
    engine->setVolume(-2000); // gain 0.1
    clock->setRecording(true);
    clock->advance(kQueue); // what the device already held keeps its old level
    clock->clearHeard();
    clock->advance(1000);
    EXPECT_NEAR(clock->heard()[0], 0.05, 1e-4);
}

// ---- files that cannot be played -------------------------------------------

struct BadFile
{
    const char *name;
    const char *fileName; // created in a temporary folder unless `create` is null
    std::function<QByteArray()> create;
};

QByteArray randomBytes(int n, quint32 seed)
{
    QRandomGenerator g(seed);
    QByteArray b(n, 0);
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

class EngineBadFileTest : public EngineTest, public ::testing::WithParamInterface<BadFile>
{ };

TEST_P(EngineBadFileTest, LeavesNoFileOpened)
{
    const BadFile c = GetParam();
    QString path = c.fileName ? dir.filePath(c.fileName) : QString();
    if (c.create) {
        ASSERT_TRUE(writeFile(path, c.create()));
    }
    if (QString(c.fileName) == "folder.mp3") {
        ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3"));
    }

    // A good file first, so a failed open must also drop it.
    engine->setFileName(wav("good.wav", 1.0));
    engine->Play();
    clock->advance(1000);
    engine->setFileName(path);
    EXPECT_EQ(engine->FileName(), path);
    EXPECT_EQ(polledState(*engine), 6);
    EXPECT_EQ(engine->Duration(), 0.0);
    EXPECT_EQ(engine->CurrentPosition(), 0.0);
    EXPECT_FALSE(engine->lastError().isEmpty());
    engine->Play();
    clock->advance(kRate / 10);
    EXPECT_EQ(polledState(*engine), 6);
    EXPECT_EQ(engine->CurrentPosition(), 0.0);
}

QByteArray wavHeaderOnly()
{
    QByteArray b(
        "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00\x44\xac\x00\x00\x10\xb1\x02\x00\x04\x00\x10\x00",
        36);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Files, EngineBadFileTest,
    ::testing::Values(
        BadFile{"empty_name", nullptr, nullptr}, BadFile{"missing", "missing.mp3", nullptr},
        BadFile{"folder", "folder.mp3", nullptr}, BadFile{"empty_mp3", "empty.mp3", [] { return QByteArray(); }},
        BadFile{"empty_wav", "empty.wav", [] { return QByteArray(); }},
        BadFile{"empty_mid", "empty.mid", [] { return QByteArray(); }},
        BadFile{"text_as_mp3", "text.mp3", [] { return QByteArray("just some text, no audio here\n").repeated(50); }},
        BadFile{"random_mp3", "random.mp3", [] { return randomBytes(3000, 1); }},
        BadFile{"random_wav", "random.wav", [] { return randomBytes(3000, 2); }},
        BadFile{"random_mid", "random.mid", [] { return randomBytes(3000, 3); }},
        BadFile{"random_unknown", "random.xyz", [] { return randomBytes(3000, 4); }},
        BadFile{"wav_header_no_data", "nodata.wav", wavHeaderOnly},
        BadFile{"riff_cut", "cut.wav", [] { return QByteArray("RIFF\x10\x00\x00\x00WAVE", 12); }},
        BadFile{"midi_header_only", "head.mid", [] { return midiFile(0, 480, {}); }},
        BadFile{"midi_cut_track", "cut.mid",
                [] {
                    return midiFile(0, 480, {{noteOn(0, 0, 60, 90), noteOff(480, 0, 60), endOfTrack()}}).chopped(4);
                }},
        BadFile{"midi_smpte", "smpte.mid",
                [] {
                    QByteArray b = midiFile(0, 480, {{noteOn(0, 0, 60, 90), noteOff(480, 0, 60), endOfTrack()}});
                    b[12] = char(0xE7);
                    return b;
                }},
        BadFile{"midi_no_events", "noev.mid", [] { return midiFile(0, 480, {{endOfTrack()}}); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineTest, MidiWithoutAnySoundfontLeavesNoFileOpened)
{
    engine->setSystemSoundfonts({dir.filePath("none.sf2")});
    const QString path = dir.filePath("song.mid");
    ASSERT_TRUE(writeFile(path, midiFile(0, 480, {{noteOn(0, 0, 60, 90), noteOff(480, 0, 60), endOfTrack()}})));
    engine->setFileName(path);
    EXPECT_EQ(polledState(*engine), 6);
    EXPECT_TRUE(engine->lastError().contains("soundfont"));
}

// A file slow to open (a cold disk, a stalled network folder): setFileName
// returns while it opens, and what was asked meanwhile happens once it is open.
class SlowOpenTest : public EngineTest
{
protected:
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };

    void SetUp() override
    {
        needApplication(); // the open's answer comes through the event loop
        EngineTest::SetUp();
        engine->setOpenWait(std::chrono::milliseconds(10));
        engine->setOpenedCallback([this] { ++answers; });
    }

    // The next setFileName blocks in its open until release().
    void holdNextOpen()
    {
        engine->setBeforeOpen([gate = gate] {
            std::unique_lock lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->open; });
        });
    }
    void release()
    {
        {
            std::lock_guard lock(gate->mutex);
            gate->open = true;
        }
        gate->opened.notify_all();
    }
    // Runs the event loop until the engine has answered `count` slow opens (`ms` at most).
    bool waitForAnswers(int count, int ms = 5000)
    {
        QElapsedTimer waited;
        waited.start();
        while (answers < count && waited.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return answers == count;
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    int answers = 0;
};

TEST_F(SlowOpenTest, ReturnsAtOnceAndDoesWhatWasAskedMeanwhile)
{
    struct Case
    {
        const char *asked;
        std::function<void(MediaPlayer &)> ask;
        int stateMeanwhile;
        int stateOnceOpen;
    };
    const Case cases[] = {
        {"nothing", [](MediaPlayer &) {}, 0, 0},
        {"play", [](MediaPlayer &e) { e.Play(); }, 2, 2},
        {"play, pause",
         [](MediaPlayer &e) {
             e.Play();
             e.Pause();
         },
         1, 1},
        {"play, stop",
         [](MediaPlayer &e) {
             e.Play();
             e.Stop();
         },
         0, 0},
        {"pause alone", [](MediaPlayer &e) { e.Pause(); }, 0, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        gate = std::make_shared<Gate>();
        holdNextOpen();
        const QString path = wav(QStringLiteral("slow%1.wav").arg(n), 1.0);
        engine->setFileName(path);
        EXPECT_TRUE(engine->opening());
        EXPECT_EQ(engine->FileName(), path);
        EXPECT_EQ(engine->Duration(), 0.0);
        c.ask(*engine);
        EXPECT_EQ(polledState(*engine), c.stateMeanwhile);
        EXPECT_EQ(engine->CurrentPosition(), 0.0);
        release();
        ASSERT_TRUE(waitForAnswers(++n));
        EXPECT_FALSE(engine->opening());
        EXPECT_NEAR(engine->Duration(), 1.0, 1e-3);
        EXPECT_EQ(polledState(*engine), c.stateOnceOpen);
        if (c.stateOnceOpen == 2) {
            clock->advanceSeconds(0.5);
            EXPECT_NEAR(engine->CurrentPosition(), 0.5, 0.05);
        }
        engine->Stop();
    }
}

TEST_F(SlowOpenTest, AFailureIsToldWhenItIsKnown)
{
    const QString path = dir.filePath("noise.wav");
    ASSERT_TRUE(writeFile(path, QByteArray(4096, 'x')));
    holdNextOpen();
    engine->setFileName(path);
    engine->Play();
    EXPECT_EQ(polledState(*engine), 2);
    EXPECT_TRUE(engine->lastError().isEmpty());
    release();
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(polledState(*engine), 6);
    EXPECT_FALSE(engine->lastError().isEmpty());
    EXPECT_EQ(clock->pulledFrames(), 0);
}

TEST_F(SlowOpenTest, ANewFileReplacesOneStillOpening)
{
    holdNextOpen();
    engine->setFileName(wav("stuck.wav", 3.0));
    engine->Play();
    engine->setBeforeOpen({});
    engine->setOpenWait(std::chrono::seconds(30)); // opened on return, also on a loaded machine
    const QString quick = wav("quick.wav", 1.0);
    engine->setFileName(quick);
    EXPECT_FALSE(engine->opening());
    EXPECT_EQ(polledState(*engine), 0); // the Play was for the other file
    release();
    EXPECT_FALSE(waitForAnswers(1, 300)); // the stuck file's answer is dropped
    EXPECT_EQ(engine->FileName(), quick);
    EXPECT_NEAR(engine->Duration(), 1.0, 1e-3);
}

TEST_F(EngineTest, MidiAndMp3DurationsAreKnownRightAfterOpening)
{
    if (findSoundfont(QString()).isEmpty())
        GTEST_SKIP() << "no General MIDI soundfont installed";
    // A tempo change halfway: 2 s at 120 bpm, then 960 ticks at 240 bpm (0.5 s).
    const QString mid = dir.filePath("song.mid");
    ASSERT_TRUE(writeFile(mid,
                          midiFile(1, 480,
                                   {{tempo(0, 500000), tempo(1920, 250000), endOfTrack(960)},
                                    {noteOn(0, 0, 60, 90), noteOff(2880, 0, 60), endOfTrack()}})));
    engine->setFileName(mid);
    EXPECT_EQ(polledState(*engine), 0);
    EXPECT_DOUBLE_EQ(engine->Duration(), 2.5);

    const QString wavPath = wav("tone.wav", 1.5, sine(440, 0.5, kRate));
    const QString mp3 = dir.filePath("tone.mp3");
    ASSERT_TRUE(encodeMp3(wavPath, mp3, {"-b", "128"}));
    engine->setFileName(mp3);
    EXPECT_EQ(polledState(*engine), 0);
    EXPECT_DOUBLE_EQ(engine->Duration(), 1.5);

    // The MIDI file plays past its last event while the note held to the end
    // rings out, the position resting at the duration, and then stops.
    engine->setFileName(mid);
    engine->Play();
    clock->advance(int64_t(2.5 * 44100) + 441);
    EXPECT_EQ(polledState(*engine), 2);
    EXPECT_DOUBLE_EQ(engine->CurrentPosition(), 2.5);
    clock->advanceSeconds(5.0);
    EXPECT_EQ(polledState(*engine), 0);
}

// Damaged copies of real files: whatever the bytes, nothing crashes and the
// engine either plays the file to its end or reports state 6.
TEST_F(EngineTest, DamagedFilesNeverCrash)
{
    const QString wavPath = wav("src.wav", 0.5, sine(440, 0.5, 22050), 1, 22050);
    const QString mp3 = dir.filePath("src.mp3");
    ASSERT_TRUE(encodeMp3(wavPath, mp3, {"-V", "5"}));
    const QByteArray mid = midiFile(1, 96,
                                    {{tempo(0, 400000), endOfTrack()},
                                     {program(0, 0, 5), noteOn(0, 0, 60, 90), noteOff(96, 0, 60), noteOn(0, 0, 64, 90),
                                      noteOff(96, 0, 64), endOfTrack()}});
    QFile w(wavPath), m(mp3);
    ASSERT_TRUE(w.open(QIODevice::ReadOnly) && m.open(QIODevice::ReadOnly));
    const std::vector<std::pair<QString, QByteArray>> originals = {
        {"wav", w.readAll()}, {"mp3", m.readAll()}, {"mid", mid}};
    QRandomGenerator g(42);
    int played = 0;
    for (const auto &[ext, bytes] : originals) {
        for (int round = 0; round < 12; ++round) {
            QByteArray damaged = bytes;
            const int flips = 1 + int(g.bounded(20));
            for (int i = 0; i < flips; ++i)
                damaged[int(g.bounded(damaged.size()))] = char(g.bounded(256));
            if (round % 3 == 0)
                damaged.truncate(int(g.bounded(damaged.size())));
            const QString path = dir.filePath(QStringLiteral("d%1.%2").arg(round).arg(ext));
            ASSERT_TRUE(writeFile(path, damaged));
            engine->setFileName(path);
            const int state = polledState(*engine);
            ASSERT_TRUE(state == 0 || state == 6) << path.toStdString();
            if (state == 6)
                continue;
            ASSERT_GE(engine->Duration(), 0.0);
            ASSERT_LT(engine->Duration(), 3600.0);
            engine->Play();
            // Play it through (bounded), with a seek in the middle.
            for (int step = 0; step < 100 && polledState(*engine) == 2; ++step) {
                clock->advance(4410);
                if (step == 2)
                    engine->setCurrentPosition(engine->Duration() / 2);
            }
            EXPECT_EQ(polledState(*engine), 0) << path.toStdString();
            ++played;
        }
    }
    EXPECT_GT(played, 0);
}

// ---- real-time outputs -------------------------------------------------------

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

struct OutputCase
{
    const char *name;
    std::function<std::unique_ptr<AudioOutput>()> make;
};

class RealTimeOutputTest : public ::testing::TestWithParam<OutputCase>
{ };

TEST_P(RealTimeOutputTest, PlaysInRealTimeToTheEnd)
{
    // SDL_AUDIODRIVER=dummy is set for tests: SDL consumes audio in real time, silently.
    QTemporaryDir dir;
    const QString path = dir.filePath("t.wav");
    ASSERT_TRUE(writeWav(path, 22050, 2, SF_FORMAT_PCM_16, 22050 * 6 / 10, sine(440, 0.5, 22050)));
    MediaPlayer engine(GetParam().make());
    engine.setFileName(path);
    QElapsedTimer t;
    t.start();
    engine.Play();
    ASSERT_EQ(polledState(engine), 2);
    ASSERT_TRUE(waitUntil([&] { return engine.CurrentPosition() >= 0.2; }, 5000));
    const double early = engine.CurrentPosition();
    EXPECT_LE(early, t.elapsed() / 1000.0 + 0.01) << "position runs ahead of the clock";
    ASSERT_TRUE(waitUntil([&] { return polledState(engine) == 0; }, 5000)) << "never reached the end";
    EXPECT_GE(t.elapsed(), 550) << "played faster than real time";
    EXPECT_EQ(engine.CurrentPosition(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Outputs, RealTimeOutputTest,
                         ::testing::Values(OutputCase{"null",
                                                      [] { return std::unique_ptr<AudioOutput>(new NullAudioOutput); }},
                                           OutputCase{"sdl_or_fallback", [] { return makeDefaultOutput(); }}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
