// How loud MIDI plays: the peak limiter on its own, then generated songs of
// different density rendered through the decoder with the player's soundfont.

#include "Fixtures.h"
#include "MidiDecoder.h"
#include "MidiSongs.h"
#include "PeakLimiter.h"
#include "Soundfont.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace velmora::playback;
using namespace fixtures;

namespace {

double dB(double x) { return 20 * std::log10(x); }

// ---- peak limiter ---------------------------------------------------------

TEST(PeakLimiterTest, TurnsDownOnlyWhatPassesTheCeilingAndComesBack)
{
    constexpr int rate = 44100;
    constexpr float ceiling = 0.891f;
    PeakLimiter limiter(rate, ceiling, 0.025, 0.4);
    // A 50 Hz tone on the right, its period shorter than the hold; the left
    // channel carries a quieter 440 Hz tone. Quiet for 0.5 s, four times too
    // loud for 1 s, then quiet again for 1.5 s.
    constexpr int bass = 1, treble = 0;
    const size_t frames = 3 * rate;
    std::vector<float> in(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double level = (t >= 0.5 && t < 1.5) ? 4.0 : 1.0;
        in[i * 2 + bass] = float(level * 0.5 * std::sin(2 * M_PI * 50 * t));
        in[i * 2 + treble] = float(level * 0.1 * std::sin(2 * M_PI * 440 * t));
    }
    std::vector<float> out = in;
    // In odd-sized blocks, as the engine asks.
    for (size_t at = 0; at < frames; at += 333)
        limiter.process(out.data() + at * 2, long(std::min<size_t>(333, frames - at)));

    auto gainAt = [&](size_t frame, int channel) { return out[frame * 2 + channel] / in[frame * 2 + channel]; };
    float peak = 0;
    for (float x : out)
        peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, ceiling) << "no sample passes the ceiling";

    for (size_t i = 0; i < rate; ++i)
        ASSERT_EQ(out[i], in[i]) << "below the ceiling nothing changes, sample " << i;

    // While the loud tone lasts the gain is steady (held across each period)
    // and just low enough: its peaks reach the ceiling.
    float loudPeak = 0, lowest = 1, highest = 0;
    for (size_t i = rate / 2 + rate / 50; i < 3 * rate / 2; ++i) {
        loudPeak = std::max(loudPeak, std::fabs(out[i * 2 + bass]));
        if (std::fabs(in[i * 2 + bass]) > 0.1f) {
            lowest = std::min(lowest, gainAt(i, bass));
            highest = std::max(highest, gainAt(i, bass));
            if (std::fabs(in[i * 2 + treble]) > 0.01f) {
                ASSERT_NEAR(gainAt(i, treble), gainAt(i, bass), 1e-4) << "both channels get one gain, frame " << i;
            }
        }
    }
    EXPECT_GT(loudPeak, ceiling * 0.99f);
    EXPECT_LT(dB(highest) - dB(lowest), 0.1) << "the gain ripples with the wave";
    EXPECT_NEAR(dB(lowest), dB(ceiling / 2.0), 0.1);

    // Once the hold and release are over, the quiet tone is untouched again.
    for (size_t i = 5 * rate; i < 2 * frames; ++i)
        ASSERT_EQ(out[i], in[i]) << "the gain came back to 1, sample " << i;

    // reset() forgets the loud past at once.
    std::vector<float> loud = {2.f, 2.f};
    limiter.process(loud.data(), 1);
    limiter.reset();
    std::vector<float> quiet = {0.5f, -0.5f};
    limiter.process(quiet.data(), 1);
    EXPECT_EQ(quiet, (std::vector<float>{0.5f, -0.5f}));
}

// ---- songs through the decoder --------------------------------------------

struct SongCase
{
    const char *name;
    QByteArray (*make)();
    // The RMS range (dBFS) the song must land in, when it has one.
    std::optional<std::pair<double, double>> rms;
};

void PrintTo(const SongCase &c, std::ostream *os) { *os << c.name; }

class MidiLoudnessTest : public ::testing::TestWithParam<SongCase>
{ };

TEST_P(MidiLoudnessTest, PlaysNearMp3LoudnessWithoutClipping)
{
    const QString sf = findSoundfont(QString());
    if (sf.isEmpty())
        GTEST_SKIP() << "no General MIDI soundfont installed (timgm6mb-soundfont or fluid-soundfont-gm)";
    QTemporaryDir dir;
    const QString path = dir.filePath("song.mid");
    ASSERT_TRUE(writeFile(path, GetParam().make()));
    QString error;
    auto d = MidiDecoder::open(path, sf, &error);
    ASSERT_TRUE(d) << error.toStdString();

    std::vector<float> all(size_t(d->length()) * 2);
    int64_t done = 0;
    while (done < d->length()) {
        const long n = d->read(all.data() + done * 2, long(std::min<int64_t>(4096, d->length() - done)));
        ASSERT_GT(n, 0);
        done += n;
    }
    double sum = 0;
    float peak = 0;
    for (float x : all) {
        sum += double(x) * x;
        peak = std::max(peak, std::fabs(x));
    }
    const double rms = dB(std::sqrt(sum / double(all.size())));
    std::printf("%s with %s: RMS %.1f dBFS, peak %.1f dBFS\n", GetParam().name, qPrintable(sf), rms, dB(peak));
    EXPECT_LE(peak, MidiDecoder::kLimiterCeiling) << "clipped: peak " << dB(peak) << " dBFS";
    if (GetParam().rms) {
        EXPECT_GE(rms, GetParam().rms->first);
        EXPECT_LE(rms, GetParam().rms->second);
    }

    // After a seek the first frames come from the block rendered ahead; they
    // are limited too.
    ASSERT_TRUE(d->seek(d->length() / 2));
    std::vector<float> block(size_t(MidiDecoder::kSampleRate) * 2);
    ASSERT_EQ(d->read(block.data(), MidiDecoder::kSampleRate), MidiDecoder::kSampleRate);
    for (float x : block)
        ASSERT_LE(std::fabs(x), MidiDecoder::kLimiterCeiling) << "clipped after a seek";
}

INSTANTIATE_TEST_SUITE_P(Songs, MidiLoudnessTest,
                         ::testing::Values(SongCase{"sparse_scale", sparseScale, std::nullopt},
                                           SongCase{"chorale", chorale, std::nullopt},
                                           SongCase{"dense_pop", densePop, std::pair{-20.0, -14.0}},
                                           // Everything at 127: only the limiter keeps it in range.
                                           SongCase{"hot_pop", hotPop, std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
