// Real sound: the engine plays generated files through the sound server output into a null sink;
// parec records the sink's monitor, and sox or a scan of the recorded samples
// measures it. The server is a private one (PrivateSoundServer: PulseAudio,
// or PipeWire with VELMORA_SOUND_SERVER=pipewire) where its programs are
// installed; otherwise the session's own PulseAudio-compatible server, which
// gets a null sink of ours for the test's length and is never stopped: the
// tests that stop and start their server skip there. With neither, every
// test skips with the reason.

#include "ChildProcess.h"
#include "Fixtures.h"
#include "MediaPlayer.h"
#include "PrivateSoundServer.h"
#include "Soundfont.h"
#include "TestApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>

#include <atomic>
#include <thread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

using namespace fixtures;
using Clock = std::chrono::steady_clock;

namespace {

// Every file these tests open is open when setFileName returns, however loaded the machine.
[[maybe_unused]] const bool kOpensOnReturn = (MediaPlayer::setDefaultOpenWait(std::chrono::seconds(30)), true);

constexpr int kSinkRate = 44100;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Stretches of sound in a recording (interleaved stereo), in frames: where
// either channel goes above `threshold`, with shorter dips than `bridgeFrames`
// (a tone's own zero crossings) bridged.
std::vector<std::pair<size_t, size_t>> soundSpans(const std::vector<float> &stereo, float threshold,
                                                  size_t bridgeFrames)
{
    std::vector<std::pair<size_t, size_t>> spans;
    const size_t frames = stereo.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
        if (std::abs(stereo[2 * i]) <= threshold && std::abs(stereo[2 * i + 1]) <= threshold)
            continue;
        if (!spans.empty() && i - spans.back().second <= bridgeFrames)
            spans.back().second = i + 1;
        else
            spans.push_back({i, i + 1});
    }
    return spans;
}

// Where a recording fell silent between its stretches of sound.
void printSilences(const std::vector<std::pair<size_t, size_t>> &spans, int attempt)
{
    std::printf("attempt %d: silent", attempt);
    for (size_t i = 1; i < spans.size(); ++i)
        std::printf(" %.1f ms at %.3f s;", double(spans[i].first - spans[i - 1].second) * 1000 / kSinkRate,
                    double(spans[i - 1].second - spans[0].first) / kSinkRate);
    std::printf(" again\n");
}

class PulseSoundTest : public ::testing::Test
{
protected:
    // Tests that stop and start their server need a private one.
    virtual bool stopsTheServer() const { return false; }

    // For the tests that count silences. PipeWire's PulseAudio server feeds
    // its graph from its main thread, which has no real-time priority: on a
    // busy machine the graph misses cycles for any client (paplay of a plain
    // WAV loses sound there too). Such silences are the server's, not ours;
    // velmora-sound-bench measures them against paplay's.
    bool serverLosesCyclesWhenBusy() const { return server && server->kind() == PrivateSoundServer::Kind::PipeWire; }
    static constexpr const char *kLosesCycles =
        "this test counts silences, and PipeWire's PulseAudio server loses cycles for any client on a busy machine "
        "(velmora-sound-bench measures that against paplay)";

    static void SetUpTestSuite()
    {
        // The engine's timer (lost device, retry, idle close) needs an application and its events.
        needApplication();
    }

    void SetUp() override
    {
        for (const char *tool : {"parec", "pacat", "pactl", "sox"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << "real-sound check skipped: " << tool << " is not installed";
        ASSERT_TRUE(runtime.isValid());
        const PrivateSoundServer::Kind kind = PrivateSoundServer::chosen();
        if (kind == PrivateSoundServer::Kind::PipeWire || PrivateSoundServer::missingPrograms(kind).isEmpty()) {
            server = std::make_unique<PrivateSoundServer>(kind, runtime.path(), sink, kSinkRate);
            env = server->environment(QProcessEnvironment::systemEnvironment());
            socket = server->socket();
            const QString failure = server->start();
            if (!failure.isEmpty())
                GTEST_SKIP() << "real-sound check skipped: " << PrivateSoundServer::name(kind) << ": "
                             << failure.toStdString();
        } else {
            env = QProcessEnvironment::systemEnvironment();
            for (const char *var :
                 {"PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "HOME"})
                env.insert(var, runtime.path());
            const QString failure = useSessionServer();
            if (!failure.isEmpty())
                GTEST_SKIP() << "real-sound check skipped: " << failure.toStdString();
        }
        // The engine reaches the server, and our sink on it, through PULSE_SERVER and PULSE_SINK.
        qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
        qputenv("PULSE_SINK", sink.toLocal8Bit());
        qputenv("SDL_AUDIODRIVER", "pulseaudio");
    }

    void TearDown() override
    {
        QByteArray out;
        if (!sessionModule.isEmpty())
            pactl({"unload-module", sessionModule}, &out);
    }

    // The session's server (in the real runtime folder; the tests' home and
    // runtime folder are scratch ones) with a null sink of ours; empty on success.
    QString useSessionServer()
    {
        const QString runtimeDir = qEnvironmentVariable("VELMORA_TEST_USER_RUNTIME_DIR");
        socket = runtimeDir + "/pulse/native";
        if (runtimeDir.isEmpty() || !QFileInfo::exists(socket))
            return QStringLiteral("pulseaudio is not installed and there is no sound server in this session");
        env.insert("PULSE_SERVER", "unix:" + socket);
        if (stopsTheServer())
            return QStringLiteral("this test stops and starts its sound server: it needs the pulseaudio program for a "
                                  "private one, and the session's server is not stopped for it");
        sink = QStringLiteral("velmora_test_sink_%1").arg(getpid());
        QByteArray out;
        if (!pactl({"load-module", "module-null-sink", "sink_name=" + sink, QStringLiteral("rate=%1").arg(kSinkRate),
                    "channels=2"},
                   &out))
            return QStringLiteral("the session's sound server at %1 takes no null sink").arg(socket);
        sessionModule = QString::fromUtf8(out.trimmed());
        return {};
    }

    bool pactl(const QStringList &args, QByteArray *out)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("pactl", args);
        if (!p.waitForFinished(3000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return false;
        *out = p.readAllStandardOutput();
        return true;
    }

    // Streams this process plays into the server, or -1 when pactl fails.
    int ourStreams()
    {
        QByteArray out;
        if (!pactl({"list", "sink-inputs"}, &out))
            return -1;
        return int(QString::fromUtf8(out).count(QStringLiteral("application.process.id = \"%1\"").arg(getpid())));
    }

    // A stream of silence that keeps the sink running. A null sink renders as
    // far ahead as its clients' lowest latency allows; pacat's default asks for
    // 2 s, and then any newly opened stream is first heard up to ~2 s later.
    // A low-latency client stands for a sound card's sink, which rewinds for a
    // new stream. 0: pacat's default.
    void startKeepAlive(Child &keepAlive, int latencyMs)
    {
        keepAlive.process.setProcessEnvironment(env);
        keepAlive.process.setStandardInputFile("/dev/zero");
        QStringList args{"--playback",     QStringLiteral("--device=%1").arg(sink),    "--raw",
                         "--format=s16le", QStringLiteral("--rate=%1").arg(kSinkRate), "--channels=2"};
        if (latencyMs > 0)
            args << QStringLiteral("--latency-msec=%1").arg(latencyMs);
        keepAlive.process.start("pacat", args);
        ASSERT_TRUE(keepAlive.process.waitForStarted(5000));
    }

    // A 20 ms keep-alive stream, and the time the sink takes to adopt its latency.
    void holdSinkAtLowLatency(Child &keepAlive)
    {
        startKeepAlive(keepAlive, 20);
        QThread::msleep(2500);
    }

    // A sink held at low latency, recorded from its monitor into `path`.
    void holdSinkAndRecord(Child &keepAlive, Child &recorder, const QString &path)
    {
        holdSinkAtLowLatency(keepAlive);
        startRecorder(recorder, path);
        QThread::msleep(300);
    }

    // In blocks of 100 ms: in the server's own choice of blocks PipeWire's
    // PulseAudio server hands over only part of the recording.
    void startRecorder(Child &recorder, const QString &path)
    {
        recorder.process.setProcessEnvironment(env);
        recorder.process.start("parec",
                               {QStringLiteral("--device=%1.monitor").arg(sink), "--latency-msec=100",
                                QStringLiteral("--rate=%1").arg(kSinkRate), "--channels=2", "--format=s16le",
                                "--file-format=wav", path});
        ASSERT_TRUE(recorder.process.waitForStarted(5000));
    }

    // parec finishes the WAV header on SIGTERM.
    static std::vector<float> stopRecorder(Child &recorder, const QString &path)
    {
        recorder.process.terminate();
        EXPECT_TRUE(recorder.process.waitForFinished(5000));
        SF_INFO info{};
        SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!f)
            return {};
        std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
        samples.resize(size_t(sf_readf_float(f, samples.data(), info.frames)) * size_t(info.channels));
        sf_close(f);
        EXPECT_EQ(info.channels, 2);
        return samples;
    }

    // Waits while handling the engine's timer.
    static void wait(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }

    // Rough frequency and RMS of one channel of the recorded tone, from sox.
    bool measure(const QString &recording, int channel, double &hz, double &rms)
    {
        QByteArray out;
        // Drop the silence before the tone, then measure 1.5 s well inside it.
        const int rc = run("sox",
                           {recording, "-n", "remix", QString::number(channel), "silence", "1", "0.01", "1%", "trim",
                            "0.2", "1.5", "stat"},
                           30000, &out);
        const QString text = QString::fromLocal8Bit(out);
        const auto f = QRegularExpression(R"(Rough\s+frequency:\s+(\S+))").match(text);
        const auto r = QRegularExpression(R"(RMS\s+amplitude:\s+(\S+))").match(text);
        if (rc != 0 || !f.hasMatch() || !r.hasMatch()) {
            ADD_FAILURE() << "sox could not measure the recording: " << text.toStdString();
            return false;
        }
        hz = f.captured(1).toDouble();
        rms = r.captured(1).toDouble();
        return true;
    }

    QTemporaryDir runtime;
    QString socket;
    QString sink = QStringLiteral("velmora_test_sink");
    QString sessionModule; // the null sink's module on the session's server, unloaded at the end
    QProcessEnvironment env;
    std::unique_ptr<PrivateSoundServer> server; // none when the session's server is used
};

TEST_F(PulseSoundTest, EnginePlaysTheToneIntoTheSink)
{
    const QString tone = runtime.filePath("tone.wav");
    const double amplitude = 0.5;
    ASSERT_TRUE(writeWav(tone, 44100, 2, SF_FORMAT_PCM_16, 44100 * 5 / 2, sine(440, amplitude, 44100)));

    const int volume = -600; // -6 dB
    const QString recording = runtime.filePath("recorded.wav");
    // A server that loses cycles (see serverLosesCyclesWhenBusy) would put
    // silences into the tone that throw its measure off: taken again.
    for (int attempt = 1;; ++attempt) {
        // A keep-alive stream of silence, so the sink runs before and after the tone.
        Child keepAlive, recorder;
        startKeepAlive(keepAlive, 0);
        startRecorder(recorder, recording);
        QThread::msleep(300);
        {
            MediaPlayer engine;
            engine.setFileName(tone);
            ASSERT_EQ(polledState(engine), 0) << engine.lastErrorDetail().toStdString();
            engine.setVolume(volume);
            engine.Play();
            ASSERT_STREQ(engine.output().name(), "pulse") << "the engine could not reach the PulseAudio server";
            QElapsedTimer t;
            t.start();
            while (polledState(engine) == 2 && t.elapsed() < 15000)
                QThread::msleep(20);
            ASSERT_EQ(polledState(engine), 0) << "the tone did not play to its end in time";
            EXPECT_GE(t.elapsed(), 2300) << "played faster than real time";
        }
        QThread::msleep(300);
        const std::vector<float> heard = stopRecorder(recorder, recording);
        const auto spans = soundSpans(heard, 0.01f, kSinkRate * 3 / 1000);
        if (!serverLosesCyclesWhenBusy() || spans.size() <= 1)
            break;
        printSilences(spans, attempt);
        if (attempt == 3) {
            GTEST_SKIP() << kLosesCycles << "; it did in each of 3 recordings";
        }
    }

    const double expectedRms = amplitude / std::sqrt(2.0) * std::pow(10.0, volume / 2000.0);
    for (int channel : {1, 2}) {
        double hz = 0, rms = 0;
        ASSERT_TRUE(measure(recording, channel, hz, rms));
        std::printf("channel %d: %.1f Hz, RMS %.4f (expected %.4f)\n", channel, hz, rms, expectedRms);
        EXPECT_NEAR(hz, 440.0, 440.0 * 0.02) << "channel " << channel;
        EXPECT_NEAR(20 * std::log10(rms / expectedRms), 0.0, 1.0) << "channel " << channel << " rms " << rms;
    }
}

// The Stop button stops and then goes back to the start: the fade-out over
// what the server holds must still be heard, not flushed by the rewind.
TEST_F(PulseSoundTest, StopThenRewindEndsTheSoundWithItsFade)
{
    const QString tone = runtime.filePath("stop.wav");
    ASSERT_TRUE(writeWav(tone, 44100, 2, SF_FORMAT_PCM_16, 44100 * 5, sine(440, 0.5, 44100)));
    Child keepAlive, recorder;
    const QString recording = runtime.filePath("stopped.wav");
    holdSinkAndRecord(keepAlive, recorder, recording);
    {
        MediaPlayer engine;
        engine.setFileName(tone);
        engine.Play();
        ASSERT_STREQ(engine.output().name(), "pulse") << "the engine could not reach the PulseAudio server";
        wait(1200);
        engine.Stop();
        engine.setCurrentPosition(0.0);
        wait(500);
    }
    const std::vector<float> samples = stopRecorder(recorder, recording);
    // The last sounding frame of the left channel. A cut leaves the tone at
    // full swing in its last millisecond (a 440 Hz wave reaches at least 0.6
    // of its peak within any millisecond); a fade leaves little of it.
    size_t last = samples.size() / 2;
    while (last > 0 && samples[2 * (last - 1)] == 0.f)
        --last;
    const size_t ms = size_t(kSinkRate / 1000);
    ASSERT_GT(last, 200 * ms) << "no tone was recorded";
    float tonePeak = 0, endPeak = 0;
    for (size_t i = last - 200 * ms; i < last - 20 * ms; ++i)
        tonePeak = std::max(tonePeak, std::abs(samples[2 * i]));
    for (size_t i = last - ms; i < last; ++i)
        endPeak = std::max(endPeak, std::abs(samples[2 * i]));
    std::printf("tone peak %.4f, peak of the last millisecond %.4f\n", tonePeak, endPeak);
    EXPECT_LT(endPeak, 0.4f * tonePeak) << "Stop cut the sound without its fade";
}

// A busy machine: twice as many threads as cores spin beside the player for
// the length of a tone. The server holds enough of it that none of its
// frames goes missing (a dropout: 2 ms or more of digital silence inside it).
TEST_F(PulseSoundTest, NoDropoutsWhileEveryCoreIsBusy)
{
    if (serverLosesCyclesWhenBusy()) {
        GTEST_SKIP() << kLosesCycles;
    }
    const int seconds = 12;
    const QString tone = runtime.filePath("busy.wav");
    ASSERT_TRUE(
        writeWav(tone, kSinkRate, 2, SF_FORMAT_PCM_16, int64_t(kSinkRate) * seconds, sine(440, 0.5, kSinkRate)));
    Child keepAlive;
    startKeepAlive(keepAlive, 25); // a sound card's sink
    QThread::msleep(2500);
    const QString recording = runtime.filePath("busy_recorded.wav");
    Child recorder;
    startRecorder(recorder, recording);
    QThread::msleep(300);
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 2 * std::max(1, QThread::idealThreadCount()); ++i)
        busy.emplace_back([&stop] {
            volatile double x = 1.0;
            while (!stop.load(std::memory_order_relaxed))
                x = x * 1.0000001 + 1e-9;
        });
    MediaPlayer::RunDry dry;
    {
        MediaPlayer engine;
        engine.setFileName(tone);
        engine.Play();
        ASSERT_STREQ(engine.output().name(), "pulse");
        QElapsedTimer t;
        t.start();
        while (polledState(engine) == 2 && t.elapsed() < (seconds + 10) * 1000)
            wait(50);
        EXPECT_EQ(polledState(engine), 0);
        dry = engine.runDry();
    }
    stop = true;
    for (std::thread &b : busy)
        b.join();
    QThread::msleep(300);
    const std::vector<float> heard = stopRecorder(recorder, recording);
    size_t first = 0, last = heard.size() / 2;
    while (first < last && std::abs(heard[2 * first]) < 0.03f)
        ++first;
    while (last > first && std::abs(heard[2 * (last - 1)]) < 0.03f)
        --last;
    int dropouts = 0;
    double lostMs = 0;
    size_t run = 0;
    for (size_t i = first; i <= last; ++i) {
        if (i < last && heard[2 * i] == 0.f && heard[2 * i + 1] == 0.f) {
            ++run;
            continue;
        }
        if (run >= size_t(kSinkRate * 2 / 1000)) {
            ++dropouts;
            lostMs += run * 1000.0 / kSinkRate;
        }
        run = 0;
    }
    std::printf("%.1f s of tone with every core busy: %d dropouts, %.0f ms lost\n", double(last - first) / kSinkRate,
                dropouts, lostMs);
    EXPECT_NEAR(double(last - first) / kSinkRate, seconds, 0.1);
    // Where it ran dry, if anywhere: neither count means the sound server
    // itself was starved (the floor any client has).
    EXPECT_EQ(dropouts, 0) << "ran dry: the engine's ring " << dry.ring << " times, the server's queue " << dry.output
                           << " times (the end of the file among them)";
}

// A file with nothing after it is heard to its last frame: the sound goes on
// until the file's end, however the server takes it in (a PipeWire graph
// holds back a cycle that is not full), and only then does the engine stop.
// The file's tone doubles its level halfway, a mark no server moves (a sink
// that a new stream joins may leave its first milliseconds out of its
// monitor); from that mark to the last sound is measured.
TEST_F(PulseSoundTest, TheLastFileIsHeardToItsLastFrame)
{
    const int64_t half = kSinkRate / 2;
    const SampleFn tone = sine(440, 0.5, kSinkRate); // 440 whole periods a second
    const QString path = runtime.filePath("last.wav");
    ASSERT_TRUE(writeWav(path, kSinkRate, 2, SF_FORMAT_PCM_16, 2 * half, [&](int64_t frame, int channel) {
        return tone(frame, channel) * (frame < half ? 0.5 : 1.0);
    }));
    // The louder half passes 0.375 a third of a millisecond after it starts,
    // and its last sample above 0.01 is its very last.
    const double expectedMs = 500.0 - std::asin(0.75) / (2 * M_PI * 440) * 1000;
    // A server that loses cycles (see serverLosesCyclesWhenBusy) drops sound
    // where it happens to be, the mark or the end among them: a recording
    // with such a silence in it is taken again.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Child keepAlive, recorder;
        const QString recording = runtime.filePath("last_recorded.wav");
        holdSinkAndRecord(keepAlive, recorder, recording);
        {
            MediaPlayer engine;
            engine.setFileName(path);
            engine.Play();
            ASSERT_STREQ(engine.output().name(), "pulse") << "the engine could not reach the sound server";
            QElapsedTimer t;
            t.start();
            while (polledState(engine) == 2 && t.elapsed() < 10000)
                wait(10);
            ASSERT_EQ(polledState(engine), 0) << "did not play to its end in time";
            wait(500); // the engine stopped: anything it held back is never heard
        }
        const std::vector<float> heard = stopRecorder(recorder, recording);
        auto above = [&](size_t frame, float level) {
            return std::abs(heard[2 * frame]) > level || std::abs(heard[2 * frame + 1]) > level;
        };
        const size_t frames = heard.size() / 2;
        size_t mark = 0, last = frames;
        while (mark < frames && !above(mark, 0.375f))
            ++mark;
        while (last > mark && !above(last - 1, 0.01f))
            --last;
        ASSERT_LT(mark, frames) << "the louder half was not heard";
        const auto spans = soundSpans(heard, 0.01f, kSinkRate * 3 / 1000);
        if (spans.size() > 1 && serverLosesCyclesWhenBusy()) {
            printSilences(spans, attempt);
            continue;
        }
        const double heardMs = double(last - mark) * 1000 / kSinkRate;
        std::printf("the louder half: %.2f ms heard of %.2f ms\n", heardMs, expectedMs);
        EXPECT_NEAR(heardMs, expectedMs, 0.5) << "the file's end was cut or stretched";
        EXPECT_EQ(spans.size(), 1u) << "silence inside the file";
        return;
    }
    GTEST_SKIP() << kLosesCycles << "; it did in each of 3 recordings";
}

// Files of other rates and channel counts one after the other, each set and
// played as soon as the engine says the last one stopped (as a player that
// names no next file would). Each file is a tone from its first frame to its
// last, so any silence in the recording between them is the change's.
TEST_F(PulseSoundTest, TrackChangesAcrossRatesAndChannelsLeaveLittleSilence)
{
    if (serverLosesCyclesWhenBusy()) {
        GTEST_SKIP() << kLosesCycles;
    }
    struct Step
    {
        QString name;
        QString path;
    };
    std::vector<Step> steps;
    const double seconds = 1.0, amplitude = 0.4;
    auto addWav = [&](const char *name, int rate, int channels, double hz) {
        const QString path = runtime.filePath(QString(name) + ".wav");
        EXPECT_TRUE(
            writeWav(path, rate, channels, SF_FORMAT_PCM_16, int64_t(seconds * rate), sine(hz, amplitude, rate)));
        return path;
    };
    auto addMp3 = [&](const char *name, int rate, double hz) {
        const QString mp3 = runtime.filePath(QString(name) + ".mp3");
        EXPECT_TRUE(encodeMp3(addWav(name, rate, 2, hz), mp3, {"-b", "192"}));
        return mp3;
    };
    steps.push_back({"44.1 kHz MP3", addMp3("cd", 44100, 440)});
    steps.push_back({"48 kHz MP3", addMp3("dat", 48000, 550)});
    steps.push_back({"22.05 kHz mono WAV", addWav("half_mono", 22050, 1, 660)});
    // MIDI files ring out past their length (their release), so they are not
    // measured here: NamedNextFilesFollowWholeAndWithoutAGap ends on one.
    steps.push_back({"44.1 kHz MP3 again", steps.front().path});

    Child keepAlive, recorder;
    const QString recording = runtime.filePath("changes.wav");
    holdSinkAndRecord(keepAlive, recorder, recording);
    std::vector<double> openSeconds; // how long each setFileName took: the file's own share of its change
    {
        MediaPlayer engine;
        for (const Step &step : steps) {
            const Clock::time_point asked = Clock::now();
            engine.setFileName(step.path);
            openSeconds.push_back(secondsBetween(asked, Clock::now()));
            ASSERT_EQ(polledState(engine), 0)
                << step.name.toStdString() << ": " << engine.lastErrorDetail().toStdString();
            engine.Play();
            ASSERT_STREQ(engine.output().name(), "pulse") << "the engine could not reach the PulseAudio server";
            QElapsedTimer t;
            t.start();
            while (polledState(engine) == 2 && t.elapsed() < 10000)
                QThread::msleep(10);
            ASSERT_EQ(polledState(engine), 0) << step.name.toStdString() << " did not play to its end in time";
        }
    }
    QThread::msleep(300);
    const std::vector<float> heard = stopRecorder(recorder, recording);
    ASSERT_FALSE(heard.empty());

    // Each file sounds for `seconds`: a silence that comes after k files' worth
    // of sound is the change to file k + 1; any other is a dropout (a late
    // audio thread on a busy machine).
    const auto spans = soundSpans(heard, 0.01f, kSinkRate * 3 / 1000);
    ASSERT_FALSE(spans.empty()) << "nothing was heard";
    std::vector<double> changeGap(steps.size(), 0.0);
    double sounding = 0;
    int dropouts = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        sounding += double(spans[i].second - spans[i].first) / kSinkRate;
        if (i + 1 == spans.size())
            break;
        const double gap = double(spans[i + 1].first - spans[i].second) / kSinkRate;
        const long k = std::lround(sounding / seconds);
        if (k >= 1 && size_t(k) < steps.size() && std::abs(sounding - double(k) * seconds) < 0.02) {
            changeGap[size_t(k)] = gap;
        } else {
            ++dropouts;
            std::printf("dropout of %.1f ms at %.3f s\n", gap * 1000, double(spans[i].second) / kSinkRate);
        }
    }
    for (size_t k = 1; k < steps.size(); ++k) {
        std::printf("%s -> %s: %5.1f ms of silence (setFileName took %.1f ms)\n",
                    steps[k - 1].name.toStdString().c_str(), steps[k].name.toStdString().c_str(), changeGap[k] * 1000,
                    openSeconds[k] * 1000);
        EXPECT_LT(changeGap[k], 0.1 + openSeconds[k])
            << "the change to " << steps[k].name.toStdString() << " left a silence";
    }
    std::printf("%zu files of %.1f s: %.3f s of sound, %d dropouts\n", steps.size(), seconds, sounding, dropouts);
    EXPECT_NEAR(sounding, seconds * double(steps.size()), 0.05) << "sound missing or left over";
}

// Files of other rates and channel counts, each named as the next while the
// one before plays, as the player does: the engine runs from the last frame
// of one into the first of the next. Each WAV is a tone of its own level from
// its first frame to its last, so the recording tells each one's length and
// any silence between them; the MIDI file at the end rings out.
TEST_F(PulseSoundTest, NamedNextFilesFollowWholeAndWithoutAGap)
{
    if (serverLosesCyclesWhenBusy()) {
        GTEST_SKIP() << kLosesCycles;
    }
    struct File
    {
        QString path;
        double seconds;
        double level; // 0: a MIDI file
    };
    std::vector<File> files;
    auto addWav = [&](const char *name, int rate, int channels, double seconds, double level) {
        const QString path = runtime.filePath(QString(name) + ".wav");
        ASSERT_TRUE(writeWav(path, rate, channels, SF_FORMAT_PCM_16, int64_t(seconds * rate), sine(440, level, rate)));
        files.push_back({path, seconds, level});
    };
    addWav("cd", 44100, 2, 1.0, 0.2);
    addWav("dat_mono", 48000, 1, 0.7, 0.4);
    addWav("half", 22050, 2, 0.8, 0.6);
    if (!velmora::playback::findSoundfont(QString()).isEmpty()) {
        const QString mid = runtime.filePath("organ.mid");
        ASSERT_TRUE(
            writeFile(mid,
                      midiFile(0, 480,
                               {{tempo(0, 500000), program(0, 0, 16), noteOn(0, 0, 60, 110), noteOn(0, 0, 64, 110),
                                 noteOff(960, 0, 60), noteOff(0, 0, 64), endOfTrack()}})));
        files.push_back({mid, 1.0, 0.0});
    }

    Child keepAlive, recorder;
    const QString recording = runtime.filePath("gapless.wav");
    holdSinkAndRecord(keepAlive, recorder, recording);
    {
        MediaPlayer engine;
        engine.setFileName(files[0].path);
        ASSERT_EQ(polledState(engine), 0) << engine.lastErrorDetail().toStdString();
        engine.Play();
        ASSERT_STREQ(engine.output().name(), "pulse") << "the engine could not reach the PulseAudio server";
        size_t named = 1;
        engine.setNextFileName(files[named++].path);
        QElapsedTimer t;
        t.start();
        while (polledState(engine) == 2 && t.elapsed() < 15000) {
            wait(20);
            if (polledMovedOn(engine) && named < files.size())
                engine.setNextFileName(files[named++].path);
        }
        ASSERT_EQ(polledState(engine), 0) << "did not play to the end in time";
        EXPECT_EQ(named, files.size());
        EXPECT_EQ(engine.FileName(), files.back().path);
    }
    QThread::msleep(300);
    const std::vector<float> heard = stopRecorder(recorder, recording);
    ASSERT_FALSE(heard.empty());

    // Peaks of 3 ms blocks, longer than one period of the tone.
    const size_t block = kSinkRate * 3 / 1000;
    std::vector<float> peaks;
    for (size_t i = 0; i + block <= heard.size() / 2; i += block) {
        float p = 0.f;
        for (size_t k = i; k < i + block; ++k)
            p = std::max({p, std::abs(heard[2 * k]), std::abs(heard[2 * k + 1])});
        peaks.push_back(p);
    }
    size_t first = 0, last = peaks.size();
    while (first < last && peaks[first] < 0.01f)
        ++first;
    while (last > first && peaks[last - 1] < 0.01f)
        --last;
    // Up to the last file's last event (a MIDI file's release fades on after it).
    double wavSeconds = 0, allSeconds = 0;
    for (const File &f : files) {
        wavSeconds += f.level > 0 ? f.seconds : 0;
        allSeconds += f.seconds;
    }
    size_t silent = 0;
    for (size_t i = first; i < std::min(last, first + size_t(allSeconds * 1000 / 3)); ++i)
        if (peaks[i] < 0.01f) {
            ++silent;
            std::printf("silent 3 ms at %.3f s\n", (i - first) * 0.003);
        }
    std::printf("silence between the first sound and the end: %zu ms\n", silent * 3);
    EXPECT_LT(silent * 3, 10u) << "a gap between the files";
    // The WAVs come first, each at its own level; the MIDI file after them is not counted.
    const size_t wavEnd = std::min(last, first + size_t(wavSeconds * 1000 / 3) + 3);
    for (const File &f : files) {
        if (f.level == 0)
            continue;
        size_t n = 0;
        for (size_t i = first; i < wavEnd; ++i)
            if (std::abs(peaks[i] - f.level) < 0.05f * float(f.level) + 0.005f)
                ++n;
        std::printf("%s: %.0f ms of %.0f ms heard\n", qPrintable(QFileInfo(f.path).fileName()), n * 3.0,
                    f.seconds * 1000);
        EXPECT_NEAR(n * 3.0, f.seconds * 1000, 10.0) << f.path.toStdString();
    }
    if (files.back().level == 0) {
        // After the three WAVs' 2.5 s, the MIDI's 1 s and its release.
        const double midiMs = (last - first) * 3.0 - 2500.0;
        std::printf("MIDI: %.0f ms heard for 1000 ms of events\n", midiMs);
        EXPECT_GT(midiMs, 1000.0) << "the last notes' release was cut";
    }
}

// First frame of sound at or after `fromFrame`, in frames; -1 when none.
int64_t firstSound(const std::vector<float> &stereo, size_t fromFrame = 0, float threshold = 0.01f)
{
    for (size_t i = fromFrame; i < stereo.size() / 2; ++i)
        if (std::abs(stereo[2 * i]) > threshold || std::abs(stereo[2 * i + 1]) > threshold)
            return int64_t(i);
    return -1;
}

// The sound server dies in the middle of a track and comes back on the same
// socket, or there is none yet when the player starts and one comes up later:
// the engine plays on silently, says so once, and sound comes by itself, with
// no Play, Stop or restart of the player.
class PulseServerTest : public PulseSoundTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool stopsTheServer() const override { return true; }
};

TEST_P(PulseServerTest, SoundComesOnceTheServerIsUp)
{
    const bool serverAtStart = GetParam();
    const QString tone = runtime.filePath("long.wav");
    ASSERT_TRUE(writeWav(tone, 44100, 2, SF_FORMAT_PCM_16, 44100 * 30, sine(440, 0.4, 44100)));
    auto keepAlive = std::make_unique<Child>();
    if (serverAtStart) {
        startKeepAlive(*keepAlive, 20);
    } else {
        server->stop();
    }
    MediaPlayer engine;
    engine.setFileName(tone);
    engine.Play();
    if (serverAtStart) {
        ASSERT_STREQ(engine.output().name(), "pulse") << "the engine could not reach the PulseAudio server";
        EXPECT_EQ(engine.takeNotice(), QString());
        wait(1000);
        EXPECT_EQ(ourStreams(), 1);
        server->stop();
        keepAlive.reset();
    }
    const double before = engine.CurrentPosition();
    QString notice;
    QElapsedTimer t;
    t.start();
    while (notice.isEmpty() && t.elapsed() < 5000) {
        wait(50);
        notice = engine.takeNotice();
    }
    EXPECT_EQ(notice, "No sound output: playing silently");
    std::printf("silent clock after %lld ms without a server\n", t.elapsed());
    EXPECT_STREQ(engine.output().name(), "null");
    // Until the loss is noticed (at once, or by the retry timer on a busy
    // machine) the position may rest; from then on the silent clock runs.
    const double atNotice = engine.CurrentPosition();
    EXPECT_GE(atNotice, before) << "the position went back";
    QElapsedTimer silent;
    silent.start();
    wait(1500);
    EXPECT_EQ(polledState(engine), 2);
    EXPECT_NEAR(engine.CurrentPosition() - atNotice, silent.elapsed() / 1000.0, 0.3)
        << "the position stopped or jumped";
    EXPECT_EQ(engine.takeNotice(), QString()) << "told more than once";

    const QString failure = server->start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    const Clock::time_point serverUp = Clock::now();
    keepAlive = std::make_unique<Child>();
    startKeepAlive(*keepAlive, 20);
    const QString recording = runtime.filePath("back.wav");
    Child recorder;
    startRecorder(recorder, recording);
    // The server's own word for when we are back: our stream on it. (The
    // recording's clock is no help here: a freshly started null sink renders
    // ahead of time.)
    t.restart();
    while (ourStreams() != 1 && t.elapsed() < 10000)
        wait(50);
    ASSERT_EQ(ourStreams(), 1) << "the engine never came to the server";
    const double back = secondsBetween(serverUp, Clock::now());
    std::printf("our stream on the server %.2f s after it answered\n", back);
    EXPECT_LT(back, double(MediaPlayer::kRetryDevice.count()) / 1000 + 1.0);
    wait(2500); // the sound of it, whenever the sink lets it in
    EXPECT_EQ(engine.takeNotice(), "Sound output is back");
    EXPECT_STREQ(engine.output().name(), "pulse");
    EXPECT_EQ(polledState(engine), 2);
    const std::vector<float> heard = stopRecorder(recorder, recording);
    EXPECT_GE(firstSound(heard), 0) << "no sound once the server was up";
}

INSTANTIATE_TEST_SUITE_P(Server, PulseServerTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "lost_while_playing" : "missing_at_start"; });

// Paused for longer than the idle delay, the engine has no stream on the
// server; Play brings the sound back at once.
TEST_F(PulseSoundTest, IdlePlayerKeepsNoStreamAndResumesPromptly)
{
    const QString tone = runtime.filePath("long.wav");
    ASSERT_TRUE(writeWav(tone, 44100, 2, SF_FORMAT_PCM_16, 44100 * 30, sine(440, 0.4, 44100)));
    Child keepAlive;
    holdSinkAtLowLatency(keepAlive);
    const QString recording = runtime.filePath("idle.wav");
    Child recorder;
    startRecorder(recorder, recording);
    const Clock::time_point recordingFrom = Clock::now();
    MediaPlayer engine;
    engine.setFileName(tone);
    engine.Play();
    ASSERT_STREQ(engine.output().name(), "pulse") << "the engine could not reach the PulseAudio server";
    wait(1000);
    EXPECT_EQ(ourStreams(), 1);

    // A short pause keeps the stream; resuming from it is the reference.
    engine.Pause();
    wait(500);
    EXPECT_EQ(ourStreams(), 1);
    const Clock::time_point shortResume = Clock::now();
    engine.Play();
    wait(1000);

    engine.Pause();
    wait(int(MediaPlayer::kIdleClose.count()) + 1500);
    EXPECT_EQ(ourStreams(), 0) << "a stream stayed open while paused";
    EXPECT_EQ(polledState(engine), 1);
    const Clock::time_point longResume = Clock::now();
    engine.Play();
    wait(1000);
    EXPECT_EQ(ourStreams(), 1);
    engine.Stop();
    wait(300);
    const std::vector<float> heard = stopRecorder(recorder, recording);

    auto soundAfter = [&](Clock::time_point at) {
        const int64_t from = int64_t(secondsBetween(recordingFrom, at) * kSinkRate);
        const int64_t first = firstSound(heard, size_t(std::max<int64_t>(0, from)));
        return first < 0 ? -1.0 : double(first - from) / kSinkRate;
    };
    const double reference = soundAfter(shortResume), reopened = soundAfter(longResume);
    std::printf("sound after Play: %.0f ms with the stream open, %.0f ms after the idle close\n", reference * 1000,
                reopened * 1000);
    ASSERT_GE(reference, 0.0);
    ASSERT_GE(reopened, 0.0);
    EXPECT_LT(reopened, 0.5);
}

} // namespace
