// The engine's cushion and its edges: a deep output (a sound server's stream,
// played by a manual clock) that still falls silent at once, decoding ahead
// that rides out a stalled decoder, files that follow one another without a
// gap and to their last frame, and no click where the sound is cut.

#include "Fixtures.h"
#include "ManualClockOutput.h"
#include "MediaPlayer.h"
#include "Soundfont.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

using namespace velmora::playback;
using namespace fixtures;

namespace {

// Every file these tests open is open when setFileName returns, however loaded the machine.
[[maybe_unused]] const bool kOpensOnReturn = (MediaPlayer::setDefaultOpenWait(std::chrono::seconds(30)), true);

constexpr int kRate = 44100;
constexpr int kServerQueue = kRate * 350 / 1000; // what a sound server's stream holds
constexpr int kCardQueue = 2048; // what a sound card holds

QString writeTone(const QTemporaryDir &dir, const QString &name, double seconds, const SampleFn &fn, int rate = kRate,
                  int channels = 2)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(writeWav(path, rate, channels, SF_FORMAT_FLOAT, int64_t(std::llround(seconds * rate)), fn));
    return path;
}

// The largest step between two neighbouring samples of either channel in [from, to) frames.
float largestStep(const std::vector<float> &stereo, size_t from, size_t to)
{
    float step = 0.f;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, stereo.size() / 2); ++i)
        for (int c = 0; c < 2; ++c)
            step = std::max(step, std::fabs(stereo[2 * i + c] - stereo[2 * (i - 1) + c]));
    return step;
}

// ---- a deep output: what it holds is dropped, not played out ---------------------------

class DeepOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto out = std::make_unique<ManualClockOutput>(kServerQueue, 512, kRate, true);
        server = out.get();
        engine = std::make_unique<MediaPlayer>(std::move(out));
        engine->setFileName(writeTone(dir, "tone.wav", 5.0, sine(440, 0.5, kRate)));
        engine->Play();
        server->setRecording(true);
        server->advanceSeconds(1.0);
        ASSERT_GE(server->queuedFrames(), kServerQueue - 512) << "the stream is not full";
    }

    // Frames of sound in the recording from `from` on: all but runs of silence
    // of 1 ms or more (a tone's own zero crossings are single samples).
    size_t soundAfter(size_t from) const
    {
        const auto &h = server->heard();
        const size_t frames = h.size() / 2;
        size_t silent = 0, run = 0;
        for (size_t i = from; i <= frames; ++i) {
            if (i < frames && std::fabs(h[2 * i]) <= 1e-4f) {
                ++run;
                continue;
            }
            if (run >= size_t(kRate / 1000))
                silent += run;
            run = 0;
        }
        return frames - from - silent;
    }

    QTemporaryDir dir;
    ManualClockOutput *server = nullptr;
    std::unique_ptr<MediaPlayer> engine;
};

TEST_F(DeepOutputTest, PauseFadesWhatIsQueuedAndResumesWhereItFell)
{
    const size_t at = server->heard().size() / 2;
    engine->Pause();
    const int fade = MediaPlayer::fadeFrames(kRate);
    EXPECT_LE(server->queuedFrames(), fade) << "the queue was kept to be played out";
    server->advanceSeconds(0.5);
    EXPECT_EQ(server->queuedFrames(), 0);
    EXPECT_TRUE(server->isPaused());
    EXPECT_LE(soundAfter(at), size_t(fade)) << "sound went on after Pause";
    EXPECT_NEAR(engine->CurrentPosition(), 1.0 + double(fade) / kRate, 1.0 / kRate);
    engine->Play();
    server->advanceSeconds(0.5);
    EXPECT_NEAR(engine->CurrentPosition(), 1.5 + double(fade) / kRate, 1.0 / kRate);
}

TEST_F(DeepOutputTest, StopAndSeekDropWhatIsQueued)
{
    const int fade = MediaPlayer::fadeFrames(kRate);
    // A seek: the fade, then the new place at once, not 350 ms later.
    engine->setCurrentPosition(3.0);
    EXPECT_LE(server->queuedFrames(), fade);
    const size_t at = server->heard().size() / 2;
    server->advance(fade + kRate / 10);
    EXPECT_NEAR(engine->CurrentPosition(), 3.1, 0.002);
    EXPECT_GE(soundAfter(at), size_t(kRate / 10)) << "the new place was not heard at once";

    const size_t stopAt = server->heard().size() / 2;
    engine->Stop();
    EXPECT_LE(server->queuedFrames(), fade);
    server->advanceSeconds(0.5);
    EXPECT_EQ(server->queuedFrames(), 0);
    EXPECT_LE(soundAfter(stopAt), size_t(fade));
    EXPECT_EQ(engine->CurrentPosition(), 0.0);
}

TEST_F(DeepOutputTest, VolumeActsOnWhatIsAlreadyQueued)
{
    engine->setVolume(-2000); // -20 dB
    const size_t at = server->heard().size() / 2;
    server->advance(kRate / 20);
    EXPECT_NEAR(rms(server->heard(), 0, at, at + kRate / 20), 0.5 / std::sqrt(2.0) / 10, 0.005)
        << "the queued sound kept its old level";
}

// A stall of the audio thread no longer than what the stream holds is not heard.
TEST_F(DeepOutputTest, AStalledAudioThreadIsNotHeardWhenTheQueueCoversIt)
{
    const size_t at = server->heard().size() / 2;
    server->advanceWithoutPulling(kRate * 150 / 1000);
    server->advance(kRate / 10);
    const size_t heard = server->heard().size() / 2 - at;
    EXPECT_EQ(soundAfter(at), heard) << "a silence in the middle of the tone";
}

// ---- decoding ahead ------------------------------------------------------------------

// A real-time output like a sound card's: pulls a block every 10 ms on its own
// thread and counts the frames the engine could not give while it played.
class CountingOutput final : public AudioOutput
{
public:
    bool open(int sampleRate, AudioSource *source) override
    {
        m_rate = sampleRate > 0 ? sampleRate : kRate;
        m_source = source;
        m_quit = false;
        m_thread = std::thread([this] { run(); });
        return true;
    }
    void close() override
    {
        m_quit = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    ~CountingOutput() override { close(); }
    bool isOpen() const override { return m_thread.joinable(); }
    int sampleRate() const override { return m_rate; }
    void setPaused(bool paused) override { m_paused = paused; }
    int64_t queuedFrames() const override { return 0; }
    void discardQueued() override { }
    const char *name() const override { return "counting"; }

    std::atomic<int64_t> given{0};
    std::atomic<int64_t> missing{0}; // asked for while sound had been given, and not given
    std::atomic<bool> counting{true};

private:
    void run()
    {
        std::vector<float> block(size_t(m_rate / 100) * 2);
        auto next = std::chrono::steady_clock::now();
        while (!m_quit) {
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
            if (m_paused)
                continue;
            const int frames = int(block.size() / 2);
            const int got = m_source->renderAudio(block.data(), frames);
            given += got;
            if (given > 0 && counting)
                missing += frames - got;
        }
    }

    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_paused{true};
    int m_rate = kRate;
    AudioSource *m_source = nullptr;
};

struct StallCase
{
    const char *name;
    int stallMs;
    bool heard;
};

class DecodeStallTest : public ::testing::TestWithParam<StallCase>
{ };

// The decoder stalls once (a cold disk, a busy machine) for the case's time,
// a second into the file: shorter than the cushion, nothing is missed; longer,
// the output runs dry, which shows the test can see it.
TEST_P(DecodeStallTest, AStallShorterThanTheCushionIsNotHeard)
{
    const StallCase c = GetParam();
    QTemporaryDir dir;
    auto out = std::make_unique<CountingOutput>();
    CountingOutput *device = out.get();
    MediaPlayer engine(std::move(out));
    engine.setFileName(writeTone(dir, "long.wav", 3.0, sine(440, 0.5, kRate)));
    std::atomic<bool> stalled{false};
    QElapsedTimer since;
    since.start();
    engine.setBeforeDecode([&] {
        if (since.elapsed() > 1000 && !stalled.exchange(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(c.stallMs));
    });
    engine.Play();
    QElapsedTimer t;
    t.start();
    while (engine.CurrentPosition() < 2.0 && t.elapsed() < 10000)
        QThread::msleep(10);
    device->counting = false;
    EXPECT_TRUE(stalled.load());
    std::printf("%s: %lld frames missing\n", c.name, (long long)device->missing.load());
    if (c.heard)
        EXPECT_GT(device->missing.load(), 0);
    else
        EXPECT_EQ(device->missing.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stalls, DecodeStallTest,
                         ::testing::Values(StallCase{"stall_150ms", 150, false},
                                           StallCase{"stall_longer_than_the_cushion", MediaPlayer::kAheadMs + 400,
                                                     true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- one file after another ------------------------------------------------------------

struct OutputKind
{
    const char *name;
    int queue;
    bool serverLike;
    int cycle = 0; // a server that plays whole cycles of this many frames
};

class GaplessTest : public ::testing::TestWithParam<OutputKind>
{ };

// Three files of other rates and channel counts, each a level of its own from
// its first frame to its last, named one after the other while the previous
// plays: each is heard whole, to within a few frames of the converter's
// filter, with nothing between them.
TEST_P(GaplessTest, FilesFollowOneAnotherWholeAndWithoutAGap)
{
    const OutputKind kind = GetParam();
    QTemporaryDir dir;
    struct File
    {
        QString path;
        double seconds;
        double level;
    };
    const File files[] = {
        {writeTone(dir, "a.wav", 0.7, constant(0.2), 44100, 2), 0.7, 0.2},
        {writeTone(dir, "b.wav", 0.45, constant(0.4), 48000, 1), 0.45, 0.4},
        {writeTone(dir, "c.wav", 0.6, constant(0.6), 22050, 2), 0.6, 0.6},
    };
    auto out = std::make_unique<ManualClockOutput>(kind.queue, 512, kRate, kind.serverLike);
    out->setCycleFrames(kind.cycle);
    ManualClockOutput *device = out.get();
    MediaPlayer engine(std::move(out));
    device->setRecording(true);
    const QStringList paths{files[0].path, files[1].path, files[2].path};
    const QStringList heardFiles = playInTurn(engine, *device, paths, 5 * kRate, [&] {
        EXPECT_LT(engine.CurrentPosition(), 256.0 / kRate + 1e-9) << "moved on late";
    });
    ASSERT_EQ(polledState(engine), 0);
    EXPECT_EQ(heardFiles, paths);

    const auto &h = device->heard();
    // From the first sound to the last, nothing falls silent.
    const auto [first, last] = soundingSpan(h, 0.05f);
    size_t gap = 0;
    for (size_t i = first; i < last; ++i)
        if (std::fabs(h[2 * i]) < 0.05f && std::fabs(h[2 * i + 1]) < 0.05f)
            ++gap;
    EXPECT_LT(gap, size_t(kRate / 1000)) << "frames of silence between the files";
    double total = 0;
    for (const File &f : files) {
        size_t n = 0;
        for (size_t i = first; i < last; ++i)
            if (std::fabs(h[2 * i] - f.level) < 0.05f)
                ++n;
        std::printf("%.2f s file: %.4f s heard\n", f.seconds, double(n) / kRate);
        EXPECT_NEAR(double(n) / kRate, f.seconds, 0.010) << f.path.toStdString();
        total += f.seconds;
    }
    EXPECT_NEAR(double(last - first) / kRate, total, 0.010);
}

INSTANTIATE_TEST_SUITE_P(Outputs, GaplessTest,
                         ::testing::Values(OutputKind{"sound_card", kCardQueue, false},
                                           OutputKind{"sound_server", kServerQueue, true},
                                           OutputKind{"sound_server_in_cycles", kServerQueue, true, 2048}),
                         [](const auto &info) { return std::string(info.param.name); });

// A MIDI file's last note rings out after its last event, and the engine
// stops once it has fallen silent.
TEST(MidiEnding, TheLastNoteRingsOutBeforeTheEnd)
{
    const QString soundfont = findSoundfont(QString());
    if (soundfont.isEmpty())
        GTEST_SKIP() << "no General MIDI soundfont installed";
    QTemporaryDir dir;
    const QString mid = dir.filePath("chord.mid");
    // A piano chord held to the last event, 1 s at 120 bpm.
    ASSERT_TRUE(writeFile(mid,
                          midiFile(0, 480,
                                   {{tempo(0, 500000), program(0, 0, 0), noteOn(0, 0, 60, 110), noteOn(0, 0, 64, 110),
                                     noteOff(960, 0, 60), noteOff(0, 0, 64), endOfTrack()}})));
    auto out = std::make_unique<ManualClockOutput>(kCardQueue, 512, kRate);
    ManualClockOutput *device = out.get();
    MediaPlayer engine(std::move(out));
    engine.setFileName(mid);
    ASSERT_EQ(polledState(engine), 0) << engine.lastErrorDetail().toStdString();
    EXPECT_DOUBLE_EQ(engine.Duration(), 1.0);
    device->setRecording(true);
    engine.Play();
    int64_t frames = 0;
    while (polledState(engine) == 2 && frames < 10 * kRate) {
        device->advance(441);
        frames += 441;
    }
    EXPECT_EQ(polledState(engine), 0);
    const auto &h = device->heard();
    const double tail = rms(h, 0, kRate + kRate / 20, kRate + kRate / 5);
    std::printf("after the last event: RMS %.5f; played %.2f s\n", tail, double(frames) / kRate);
    EXPECT_GT(tail, 1e-3) << "the release was cut off";
    EXPECT_GT(frames, kRate * 11 / 10);
    EXPECT_LT(frames, kRate * 6) << "the release is bounded at a few seconds";
}

// ---- no click where the sound is cut ----------------------------------------------------

struct CutCase
{
    const char *name;
    std::function<void(MediaPlayer &, const QString &other)> cut;
};

class CutTest : public ::testing::TestWithParam<std::tuple<OutputKind, CutCase>>
{ };

// A loud low tone is cut mid-wave; around the cut the largest step between
// two samples stays below the tone's own.
TEST_P(CutTest, TheCutIsNoLargerAStepThanTheToneItself)
{
    const auto &[kind, c] = GetParam();
    QTemporaryDir dir;
    const QString tone = writeTone(dir, "tone.wav", 3.0, sine(97, 0.9, kRate));
    // The same tone from its start: a cut without a fade jumps from one phase to another.
    const QString other = writeTone(dir, "other.wav", 3.0, sine(97, 0.9, kRate));
    auto out = std::make_unique<ManualClockOutput>(kind.queue, 512, kRate, kind.serverLike);
    ManualClockOutput *device = out.get();
    MediaPlayer engine(std::move(out));
    engine.setFileName(tone);
    engine.Play();
    device->setRecording(true);
    device->advance(kRate / 2 + 123);
    const size_t cutAt = device->heard().size() / 2;
    c.cut(engine, other);
    device->advance(kRate / 2);
    const auto &h = device->heard();
    const float own = largestStep(h, cutAt - kRate / 10, cutAt);
    const float atCut = largestStep(h, cutAt - 1, h.size() / 2);
    EXPECT_LE(atCut, own * 1.05f) << "a click: a step of " << atCut << " against the tone's " << own;
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutTest,
    ::testing::Combine(
        ::testing::Values(OutputKind{"sound_card", kCardQueue, false}, OutputKind{"sound_server", kServerQueue, true}),
        ::testing::
            Values(CutCase{"stop", [](MediaPlayer &e, const QString &) { e.Stop(); }},
                   CutCase{"pause", [](MediaPlayer &e, const QString &) { e.Pause(); }},
                   CutCase{"seek", [](MediaPlayer &e, const QString &) { e.setCurrentPosition(2.0); }},
                   CutCase{
                       "next_file",
                       [](MediaPlayer &e, const QString &other) {
                           e.setFileName(other);
                           e.Play();
                       }})),
    [](const auto &info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

} // namespace
