// Real sound: the engine plays a generated 440 Hz tone through SDL into a
// private PulseAudio server's null sink; parec records the sink's monitor and
// sox measures the recording. Skips (with the reason) when no server can be
// started here.

#include "Fixtures.h"
#include "MediaPlayer.h"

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

#include <cmath>
#include <cstdio>

using namespace fixtures;

namespace {

constexpr char kSink[] = "velmora_test_sink";

// A process that is terminated (and, if need be, killed) when it goes out of scope.
struct Child {
    QProcess process;
    ~Child()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

class PulseSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"pulseaudio", "parec", "pacat", "pactl", "sox"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << "real-sound check skipped: " << tool << " is not installed";
        ASSERT_TRUE(runtime.isValid());
        socket = runtime.filePath("native");
        env = QProcessEnvironment::systemEnvironment();
        for (const char* var : {"PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "HOME"})
            env.insert(var, runtime.path());
        env.insert("PULSE_SERVER", "unix:" + socket);

        // -n: no default configuration; only a null sink and a private socket.
        server.process.setProcessEnvironment(env);
        server.process.setProcessChannelMode(QProcess::MergedChannels);
        server.process.start("pulseaudio",
            {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
             "--log-target=stderr", "--log-level=error",
             "-L", QStringLiteral("module-null-sink sink_name=%1 rate=44100 channels=2").arg(kSink),
             "-L", QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket)});
        if (!server.process.waitForStarted(5000))
            GTEST_SKIP() << "real-sound check skipped: cannot start pulseaudio";
        QElapsedTimer t;
        t.start();
        while (!serverAnswers()) {
            if (server.process.state() == QProcess::NotRunning || t.elapsed() > 10000)
                GTEST_SKIP() << "real-sound check skipped: pulseaudio did not come up: "
                             << server.process.readAll().trimmed().toStdString();
            QThread::msleep(100);
        }
    }

    bool serverAnswers()
    {
        if (!QFileInfo::exists(socket))
            return false;
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("pactl", {"info"});
        return p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Rough frequency and RMS of one channel of the recorded tone, from sox.
    bool measure(const QString& recording, int channel, double& hz, double& rms)
    {
        QByteArray out;
        // Drop the silence before the tone, then measure 1.5 s well inside it.
        const int rc = run("sox", {recording, "-n", "remix", QString::number(channel), "silence", "1", "0.01", "1%",
                                   "trim", "0.2", "1.5", "stat"},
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
    QProcessEnvironment env;
    Child server;
};

TEST_F(PulseSoundTest, EnginePlaysTheToneIntoTheSink)
{
    const QString tone = runtime.filePath("tone.wav");
    const double amplitude = 0.5;
    ASSERT_TRUE(writeWav(tone, 44100, 2, SF_FORMAT_PCM_16, 44100 * 5 / 2, sine(440, amplitude, 44100)));

    // A keep-alive stream of silence, so the sink runs before and after the tone.
    Child keepAlive;
    keepAlive.process.setProcessEnvironment(env);
    keepAlive.process.setStandardInputFile("/dev/zero");
    keepAlive.process.start("pacat", {"--playback", QStringLiteral("--device=%1").arg(kSink), "--raw",
                                      "--format=s16le", "--rate=44100", "--channels=2"});
    ASSERT_TRUE(keepAlive.process.waitForStarted(5000));

    const QString recording = runtime.filePath("recorded.wav");
    Child recorder;
    recorder.process.setProcessEnvironment(env);
    recorder.process.start("parec", {QStringLiteral("--device=%1.monitor").arg(kSink), "--rate=44100", "--channels=2",
                                     "--format=s16le", "--file-format=wav", recording});
    ASSERT_TRUE(recorder.process.waitForStarted(5000));
    QThread::msleep(300);

    // The engine reaches the server through SDL's PulseAudio driver.
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    const int volume = -600; // -6 dB
    {
        MediaPlayer engine;
        engine.setFileName(tone);
        ASSERT_EQ(engine.PlayState(), 0) << engine.lastErrorDetail().toStdString();
        engine.setVolume(volume);
        engine.Play();
        ASSERT_STREQ(engine.output().name(), "sdl") << "SDL could not reach the PulseAudio server";
        QElapsedTimer t;
        t.start();
        while (engine.PlayState() == 2 && t.elapsed() < 15000)
            QThread::msleep(20);
        ASSERT_EQ(engine.PlayState(), 0) << "the tone did not play to its end in time";
        EXPECT_GE(t.elapsed(), 2300) << "played faster than real time";
    }
    QThread::msleep(300);
    recorder.process.terminate(); // parec finishes the WAV header on SIGTERM
    ASSERT_TRUE(recorder.process.waitForFinished(5000));

    const double expectedRms = amplitude / std::sqrt(2.0) * std::pow(10.0, volume / 2000.0);
    for (int channel : {1, 2}) {
        double hz = 0, rms = 0;
        ASSERT_TRUE(measure(recording, channel, hz, rms));
        std::printf("channel %d: %.1f Hz, RMS %.4f (expected %.4f)\n", channel, hz, rms, expectedRms);
        EXPECT_NEAR(hz, 440.0, 440.0 * 0.02) << "channel " << channel;
        EXPECT_NEAR(20 * std::log10(rms / expectedRms), 0.0, 1.0) << "channel " << channel << " rms " << rms;
    }
}

} // namespace
