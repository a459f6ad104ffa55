// The engine and its output: one output at one rate for files of any rate
// and channel count, a silent clock standing in for a missing or lost
// device, the output closed when idle, fades where playback starts or halts
// in the middle of a file. Manual clocks only: time passes when the test says.

#include "Fixtures.h"
#include "ManualClockOutput.h"
#include "MediaPlayer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

using namespace velmora::playback;
using namespace fixtures;

namespace {

// Every file these tests open is open when setFileName returns, however loaded the machine.
[[maybe_unused]] const bool kOpensOnReturn = (MediaPlayer::setDefaultOpenWait(std::chrono::seconds(30)), true);

constexpr int kQueue = 2048;

struct FileCase
{
    const char *name;
    int rate;
    int channels;
};

class EngineConversionTest : public ::testing::TestWithParam<int>
{ };

// Files of every rate and channel count in a row through one output at its
// own rate: it is opened once, and each file keeps its pitch, its length, its
// level, and the position follows what is heard.
TEST_P(EngineConversionTest, EveryFilePlaysThroughTheOneOutputAtItsOwnPitchAndLength)
{
    const int outRate = GetParam();
    QTemporaryDir dir;
    auto out = std::make_unique<ManualClockOutput>(kQueue, 512, outRate);
    ManualClockOutput *device = out.get();
    MediaPlayer engine(std::move(out));
    const FileCase files[] = {{"cd", 44100, 2},        {"dat", 48000, 2},   {"half_mono", 22050, 1},
                              {"phone_mono", 8000, 1}, {"hires", 96000, 2}, {"cd_again", 44100, 2}};
    const double seconds = 1.0, hz = 1000.0, amplitude = 0.5;
    device->setRecording(true);
    for (const FileCase &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(QString(f.name) + ".wav");
        ASSERT_TRUE(writeWav(path, f.rate, f.channels, SF_FORMAT_FLOAT, int64_t(seconds * f.rate),
                             sine(hz, amplitude, f.rate)));
        engine.setFileName(path);
        ASSERT_EQ(polledState(engine), 0);
        EXPECT_DOUBLE_EQ(engine.Duration(), seconds);
        device->clearHeard();
        engine.Play();
        // Step until the engine reports the end, checking the position on the way.
        const int step = 64;
        int64_t heard = 0;
        while (polledState(engine) == 2 && heard < 3 * outRate) {
            device->advance(step);
            heard += step;
            if (heard % (outRate / 4 / step * step) == 0 && polledState(engine) == 2) {
                EXPECT_NEAR(engine.CurrentPosition(), double(heard) / outRate, 0.0005) << "at " << heard;
            }
        }
        EXPECT_NEAR(double(heard) / outRate, seconds, 0.002) << "sounded for another length";
        const auto &h = device->heard();
        const size_t n = size_t(outRate * seconds);
        ASSERT_GE(h.size() / 2, n);
        EXPECT_NEAR(crossingHz(h, n / 10, n * 9 / 10, outRate), hz, 2.0);
        for (int channel : {0, 1})
            EXPECT_NEAR(20 * std::log10(rms(h, channel, n / 10, n * 9 / 10) / (amplitude / std::sqrt(2.0))), 0.0, 0.05);
    }
    EXPECT_EQ(device->openCount(), 1) << "a change of file reopened the output";
    EXPECT_EQ(device->sampleRate(), outRate);
}

INSTANTIATE_TEST_SUITE_P(OutputRates, EngineConversionTest, ::testing::Values(44100, 48000),
                         [](const auto &info) { return "out_" + std::to_string(info.param); });

// What the engine says is heard is what is heard, also with the converter's
// filter in between: a file whose left channel is a ramp tells its own position.
TEST(EngineConversion, PositionIsTheFrameBeingHeardThroughTheConverter)
{
    QTemporaryDir dir;
    const int rate = 22050;
    const int64_t frames = 2 * rate;
    const QString path = dir.filePath("ramp.wav");
    ASSERT_TRUE(
        writeWav(path, rate, 1, SF_FORMAT_FLOAT, frames, [&](int64_t f, int) { return double(f) / frames - 0.5; }));
    auto out = std::make_unique<ManualClockOutput>(kQueue, 512, 44100);
    ManualClockOutput *device = out.get();
    MediaPlayer engine(std::move(out));
    engine.setFileName(path);
    engine.Play();
    device->setRecording(true);
    const double tolerance = 2.0 / frames; // two frames of the file
    for (double seekTo : {-1.0, 1.3, 0.2}) {
        if (seekTo >= 0)
            engine.setCurrentPosition(seekTo);
        for (int i = 0; i < 4; ++i) {
            device->advance(441 * 8 + 17); // ~80 ms: past what the device held, the fades and the filter's onset
            device->clearHeard();
            const double position = engine.CurrentPosition();
            device->advance(1);
            EXPECT_NEAR(device->heard()[0], position * rate / frames - 0.5, tolerance)
                << "seek " << seekTo << " step " << i;
        }
    }
}

// ---- a device that is missing, lost, back ------------------------------------------

class EngineOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto d = std::make_unique<ManualClockOutput>(kQueue, 512, 44100);
        auto c = std::make_unique<ManualClockOutput>(kQueue, 512, 48000);
        device = d.get();
        silentClock = c.get();
        engine = std::make_unique<MediaPlayer>(std::move(d), std::move(c));
        engine->setClock([this] { return now; });
    }

    QString dc(double seconds, double level = 0.5)
    {
        const QString path = dir.filePath(QStringLiteral("dc%1.wav").arg(++files));
        EXPECT_TRUE(writeWav(path, 44100, 2, SF_FORMAT_FLOAT, int64_t(seconds * 44100), constant(level)));
        return path;
    }

    void later(double seconds)
    {
        now += std::chrono::milliseconds(int64_t(seconds * 1000));
        engine->maintainOutput();
    }

    QTemporaryDir dir;
    int files = 0;
    MediaPlayer::Clock::time_point now{};
    ManualClockOutput *device = nullptr;
    ManualClockOutput *silentClock = nullptr;
    std::unique_ptr<MediaPlayer> engine;
};

TEST_F(EngineOutputTest, NoDeviceAtStartPlaysSilentlyOnTheClockUntilTheDeviceComesBack)
{
    device->setAvailable(false);
    engine->setFileName(dc(10.0));
    engine->Play();
    EXPECT_EQ(polledState(*engine), 2);
    EXPECT_EQ(&engine->output(), silentClock);
    EXPECT_EQ(silentClock->sampleRate(), 48000) << "the clock runs at its default rate when no device rate is known";
    EXPECT_EQ(engine->takeNotice(), "No sound output: playing silently");
    EXPECT_EQ(engine->takeNotice(), QString());

    silentClock->advanceSeconds(1.0);
    EXPECT_NEAR(engine->CurrentPosition(), 1.0, 1e-4);
    // Tried again every few seconds while playing, and told only once.
    for (int i = 0; i < 3; ++i) {
        later(MediaPlayer::kRetryDevice.count() / 1000.0);
        EXPECT_EQ(&engine->output(), silentClock);
    }
    EXPECT_EQ(engine->takeNotice(), QString());
    EXPECT_EQ(device->openCount(), 0);

    device->setAvailable(true);
    later(MediaPlayer::kRetryDevice.count() / 1000.0);
    ASSERT_EQ(&engine->output(), device);
    EXPECT_FALSE(silentClock->isOpen());
    EXPECT_EQ(engine->takeNotice(), "Sound output is back");
    EXPECT_EQ(polledState(*engine), 2);
    // On from the same place, now with sound, at the device's own rate.
    EXPECT_NEAR(engine->CurrentPosition(), 1.0, 1e-4);
    device->setRecording(true);
    device->advanceSeconds(0.5);
    EXPECT_NEAR(engine->CurrentPosition(), 1.5, 1e-4);
    EXPECT_NEAR(device->heard()[2 * 1000], 0.5, 1e-3);
}

TEST_F(EngineOutputTest, LostDeviceCarriesOnSilentlyAtTheSamePositionAndEndsTheTrack)
{
    engine->setFileName(dc(3.0));
    engine->Play();
    ASSERT_EQ(&engine->output(), device);
    device->advanceSeconds(1.0);
    device->setAvailable(false); // the server goes away: a lost device keeps taking audio that nobody hears
    device->advanceSeconds(0.4);
    const double position = engine->CurrentPosition();
    EXPECT_NEAR(position, 1.4, 1e-4);
    later(1.0);
    ASSERT_EQ(&engine->output(), silentClock);
    EXPECT_EQ(engine->takeNotice(), "No sound output: playing silently");
    EXPECT_EQ(silentClock->sampleRate(), 44100) << "the clock goes on at the rate the device had";
    EXPECT_NEAR(engine->CurrentPosition(), position, 1e-4);
    EXPECT_EQ(polledState(*engine), 2);

    // Stop and Play again while the server is still away: silent, and no second notice.
    engine->Stop();
    engine->Play();
    EXPECT_EQ(&engine->output(), silentClock);
    EXPECT_EQ(engine->takeNotice(), QString());
    engine->setCurrentPosition(2.5);
    silentClock->advanceSeconds(0.6); // what the clock held, the fades, and the last half second
    EXPECT_EQ(polledState(*engine), 0) << "the end of the track still comes on the silent clock";
    EXPECT_EQ(engine->CurrentPosition(), 0.0);

    // The next Play finds the device back.
    device->setAvailable(true);
    engine->Play();
    EXPECT_EQ(&engine->output(), device);
    EXPECT_EQ(engine->takeNotice(), "Sound output is back");
}

// ---- idle -------------------------------------------------------------------------

TEST_F(EngineOutputTest, IdleOutputIsClosedAndPlayReopensItWhereItPausedWithoutAClick)
{
    engine->setFileName(dc(5.0));
    engine->Play();
    device->setRecording(true);
    device->advanceSeconds(1.0);
    engine->Pause();
    device->advanceSeconds(0.2);
    const double paused = engine->CurrentPosition();

    // The fade-out: the sound goes down to nothing over a few ms, then silence.
    const auto &h = device->heard();
    size_t last = h.size() / 2;
    while (last > 0 && h[2 * (last - 1)] == 0.f)
        --last;
    const int fade = MediaPlayer::fadeFrames(44100);
    ASSERT_GT(last, size_t(fade));
    EXPECT_LT(h[2 * (last - 1)], 0.01);
    EXPECT_NEAR(h[2 * (last - fade - 1)], 0.5, 1e-3);
    for (size_t i = last - fade; i < last; ++i)
        ASSERT_LE(h[2 * i], h[2 * (i - 1)]) << "not a fade at frame " << i;

    later(MediaPlayer::kIdleClose.count() / 1000.0 - 1.0);
    EXPECT_TRUE(device->isOpen()) << "closed before the idle delay";
    later(1.5);
    EXPECT_FALSE(device->isOpen()) << "still open while paused";
    EXPECT_EQ(polledState(*engine), 1);
    EXPECT_DOUBLE_EQ(engine->CurrentPosition(), paused);

    device->clearHeard();
    engine->Play();
    EXPECT_EQ(device->openCount(), 2);
    device->advance(kQueue);
    // Sound again at once, fading in from nothing.
    EXPECT_LT(std::abs(device->heard()[0]), 0.01);
    for (int i = 1; i < fade; ++i)
        ASSERT_GE(device->heard()[2 * i], device->heard()[2 * (i - 1)]) << "not a fade at frame " << i;
    EXPECT_NEAR(device->heard()[2 * fade], 0.5, 1e-3);
    EXPECT_NEAR(engine->CurrentPosition(), paused + double(kQueue) / 44100, 1e-9);

    // Stopped: closed too; playing again starts from the beginning, untouched by any fade.
    engine->Stop();
    later(MediaPlayer::kIdleClose.count() / 1000.0 + 0.5);
    EXPECT_FALSE(device->isOpen());
    device->clearHeard();
    engine->Play();
    device->advance(16);
    EXPECT_NEAR(device->heard()[0], 0.5, 1e-6);
}

} // namespace
