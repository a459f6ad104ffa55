// The decoders on their own: exact length, sample values, seeking.

#include "Decoder.h"
#include "Fixtures.h"
#include "MidiDecoder.h"
#include "MidiSynthPool.h"
#include "MidiTempoMap.h"
#include "Mp3Decoder.h"
#include "Soundfont.h"
#include "SndfileDecoder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

using namespace velmora::playback;
using namespace fixtures;

namespace {

std::vector<float> decodeAll(Decoder &d)
{
    std::vector<float> all;
    std::vector<float> block(size_t(1000) * d.format().channels);
    for (;;) {
        const long n = d.read(block.data(), 1000);
        if (n <= 0)
            break;
        all.insert(all.end(), block.begin(), block.begin() + n * d.format().channels);
    }
    return all;
}

struct WavCase
{
    const char *name;
    int sfFormat;
    int rate;
    int channels;
    double tolerance; // quantisation of the format
};

class WavDecoderTest : public ::testing::TestWithParam<WavCase>
{ };

TEST_P(WavDecoderTest, LengthIsExactAndSamplesMatch)
{
    const WavCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("t.wav");
    const int64_t frames = c.rate / 3 + 17; // not a round number
    // Left and right differ so that a swapped channel is caught.
    auto fn = [&](int64_t f, int ch) {
        return (ch == 0 ? 0.5 : -0.25) * std::sin(2 * M_PI * 440 * double(f) / c.rate);
    };
    ASSERT_TRUE(writeWav(path, c.rate, c.channels, c.sfFormat, frames, fn));

    QString error;
    auto d = SndfileDecoder::open(path, &error);
    ASSERT_TRUE(d) << error.toStdString();
    EXPECT_EQ(d->length(), frames);
    EXPECT_EQ(d->format().sampleRate, c.rate);
    EXPECT_EQ(d->format().channels, c.channels);

    const std::vector<float> all = decodeAll(*d);
    ASSERT_EQ(int64_t(all.size()), frames * c.channels);
    double worst = 0;
    for (int64_t f = 0; f < frames; ++f)
        for (int ch = 0; ch < c.channels; ++ch)
            worst = std::max(worst, std::abs(all[size_t(f * c.channels + ch)] - fn(f, ch)));
    EXPECT_LE(worst, c.tolerance);

    // Seek lands on the exact frame.
    const int64_t target = frames / 2 + 3;
    ASSERT_TRUE(d->seek(target));
    std::vector<float> one(size_t(c.channels));
    ASSERT_EQ(d->read(one.data(), 1), 1);
    EXPECT_NEAR(one[0], fn(target, 0), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavDecoderTest,
                         ::testing::Values(WavCase{"u8_mono_8k", SF_FORMAT_PCM_U8, 8000, 1, 1.0 / 64},
                                           WavCase{"s16_stereo_44k", SF_FORMAT_PCM_16, 44100, 2, 1.0 / 16000},
                                           WavCase{"s24_mono_48k", SF_FORMAT_PCM_24, 48000, 1, 1e-6},
                                           WavCase{"s32_stereo_96k", SF_FORMAT_PCM_32, 96000, 2, 1e-7},
                                           WavCase{"float_stereo_22k", SF_FORMAT_FLOAT, 22050, 2, 1e-7},
                                           WavCase{"double_mono_11k", SF_FORMAT_DOUBLE, 11025, 1, 1e-7}),
                         [](const auto &info) { return std::string(info.param.name); });

struct Mp3Case
{
    const char *name;
    int rate;
    int channels;
    QStringList lameArgs;
    bool hasGaplessHeader; // a Xing/LAME header tells the encoder delay and padding
};

class Mp3DecoderTest : public ::testing::TestWithParam<Mp3Case>
{ };

TEST_P(Mp3DecoderTest, LengthIsExactAndSeeksAreClean)
{
    const Mp3Case c = GetParam();
    QTemporaryDir dir;
    const QString wav = dir.filePath("t.wav");
    const QString mp3 = dir.filePath("t.mp3");
    const int64_t frames = int64_t(c.rate) * 3 + 1234;
    ASSERT_TRUE(writeWav(wav, c.rate, c.channels, SF_FORMAT_PCM_16, frames, sine(440, 0.5, c.rate)));
    ASSERT_TRUE(encodeMp3(wav, mp3, c.lameArgs));

    QString error;
    auto d = Mp3Decoder::open(mp3, &error);
    ASSERT_TRUE(d) << error.toStdString();
    EXPECT_EQ(d->format().sampleRate, c.rate);
    EXPECT_EQ(d->format().channels, c.channels);
    if (c.hasGaplessHeader)
        EXPECT_EQ(d->length(), frames); // gapless: exactly the encoded samples
    else
        EXPECT_NEAR(double(d->length()), double(frames), 2 * 1152 + 1152); // delay and padding stay in

    const std::vector<float> all = decodeAll(*d);
    // The length announced at open is what decoding really yields.
    EXPECT_EQ(int64_t(all.size()) / c.channels, d->length());

    // After a seek the samples are those of a straight decode (bit reservoir refilled).
    for (double at : {0.5, 1.7, 2.9}) {
        const int64_t target = int64_t(at * c.rate);
        ASSERT_TRUE(d->seek(target));
        std::vector<float> after(size_t(2048) * c.channels);
        ASSERT_EQ(d->read(after.data(), 2048), 2048);
        double worst = 0;
        for (size_t i = 0; i < after.size(); ++i)
            worst = std::max(worst, double(std::abs(after[i] - all[size_t(target * c.channels) + i])));
        EXPECT_LT(worst, 1e-3) << "seek to " << at << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, Mp3DecoderTest,
                         ::testing::Values(Mp3Case{"cbr128_44k_stereo", 44100, 2, {"-b", "128"}, true},
                                           Mp3Case{"vbr_xing_48k_stereo", 48000, 2, {"-V", "2"}, true},
                                           Mp3Case{"vbr_no_xing_44k_stereo", 44100, 2, {"-V", "4", "-t"}, false},
                                           Mp3Case{"cbr64_22k_mono", 22050, 1, {"-b", "64", "-m", "m"}, true},
                                           Mp3Case{
                                               "vbr_no_xing_48k_mono", 48000, 1, {"-V", "5", "-m", "m", "-t"}, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- MIDI tempo map -------------------------------------------------------

TEST(MidiTempoMapTest, DurationAndTicksFollowTempoChanges)
{
    // 480 ticks per quarter: 960 ticks at 120 bpm (1 s), 960 at 60 bpm (2 s), then
    // a change to 240 bpm, made in the other track, for the last 960 ticks (0.5 s).
    const QByteArray bytes = midiFile(1, 480,
                                      {{tempo(0, 500000), tempo(960, 1000000), endOfTrack(0)},
                                       {noteOn(0, 0, 60, 100), noteOff(1920, 0, 60), tempo(0, 250000),
                                        noteOn(0, 0, 62, 90), noteOff(960, 0, 62), endOfTrack(0)}});
    QString error;
    auto map = MidiTempoMap::parse(bytes, &error);
    ASSERT_TRUE(map) << error.toStdString();
    EXPECT_EQ(map->endTick(), 2880);
    EXPECT_DOUBLE_EQ(map->secondsAt(960), 1.0);
    EXPECT_DOUBLE_EQ(map->secondsAt(1920), 3.0);
    EXPECT_DOUBLE_EQ(map->durationSeconds(), 3.5);
    EXPECT_EQ(map->tickAt(0.5), 480);
    EXPECT_EQ(map->tickAt(1.5), 1200);
    EXPECT_EQ(map->tickAt(3.25), 2400);
    for (int64_t t : {0, 1, 959, 960, 1000, 1919, 1920, 2500, 2880})
        EXPECT_EQ(map->tickAt(map->secondsAt(t)), t) << t;
}

TEST(MidiTempoMapTest, WithoutTempoEventsUses120Bpm)
{
    const QByteArray bytes = midiFile(0, 96, {{noteOn(0, 0, 60, 100), noteOff(96 * 8, 0, 60), endOfTrack(0)}});
    auto map = MidiTempoMap::parse(bytes, nullptr);
    ASSERT_TRUE(map);
    EXPECT_DOUBLE_EQ(map->durationSeconds(), 4.0);
}

// A song with `tempoChanges` tempo events, one per tick, and `notes` short
// notes after them, in one track.
QByteArray busyMidi(int tempoChanges, int notes)
{
    std::vector<MidiEvent> track;
    track.reserve(size_t(tempoChanges + 2 * notes + 1));
    for (int i = 0; i < tempoChanges; ++i)
        track.push_back(tempo(1, 400000 + i % 200000));
    for (int i = 0; i < notes; ++i) {
        track.push_back(noteOn(1, 0, 60, 100));
        track.push_back(noteOff(1, 0, 60));
    }
    track.push_back(endOfTrack(0));
    return midiFile(0, 480, {track});
}

TEST(MidiTempoMapTest, FilesPastTheEventLimitsAreRefusedAsTooComplex)
{
    struct Row
    {
        const char *name;
        int tempoChanges;
        int notes;
        bool accepted;
    };
    const int tempoLimit = MidiTempoMap::kMaxTempoChanges;
    // One tempo change, two events a note and the end of the track: exactly the limit.
    const int notesAtEventLimit = int((MidiTempoMap::kMaxEvents - 2) / 2);
    const Row rows[] = {
        {"tempo changes at the limit", tempoLimit, 1, true}, {"one tempo change more", tempoLimit + 1, 1, false},
        {"half a million tempo changes", 500'000, 0, false}, {"events at the limit", 1, notesAtEventLimit, true},
        {"one note more", 1, notesAtEventLimit + 1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        const auto map = MidiTempoMap::parse(busyMidi(row.tempoChanges, row.notes), &error);
        EXPECT_EQ(bool(map), row.accepted) << error.toStdString();
        if (row.accepted)
            EXPECT_EQ(map->tempoChanges().size(), size_t(row.tempoChanges) + 1); // and 120 bpm at tick 0
        else
            EXPECT_TRUE(error.startsWith(QLatin1String(MidiTempoMap::kTooComplex))) << error.toStdString();
    }
}

TEST(MidiTempoMapTest, TooComplexFileTellsTheUserWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tempo.mid"));
    ASSERT_TRUE(writeFile(path, busyMidi(MidiTempoMap::kMaxTempoChanges + 1, 1)));
    // The soundfont is not read: the file is refused before a synthesizer is taken.
    const OpenResult opened = openDecoder(path, [] { return QStringLiteral("/nowhere/any.sf2"); });
    EXPECT_FALSE(opened.decoder);
    EXPECT_EQ(opened.error, OpenError::TooComplex) << opened.message.toStdString();
    EXPECT_EQ(openErrorText(opened.error), QStringLiteral("too many MIDI events"));
}

struct BadMidi
{
    const char *name;
    QByteArray bytes;
};

class MidiTempoMapBadTest : public ::testing::TestWithParam<BadMidi>
{ };

TEST_P(MidiTempoMapBadTest, IsRejected)
{
    QString error;
    EXPECT_FALSE(MidiTempoMap::parse(GetParam().bytes, &error));
    EXPECT_FALSE(error.isEmpty());
}

QByteArray goodMidi() { return midiFile(0, 480, {{noteOn(0, 0, 60, 100), noteOff(480, 0, 60), endOfTrack(0)}}); }

INSTANTIATE_TEST_SUITE_P(
    Malformed, MidiTempoMapBadTest,
    ::testing::Values(BadMidi{"empty", QByteArray()}, BadMidi{"not_midi", QByteArray("RIFF....WAVEfmt ")},
                      BadMidi{"header_only", goodMidi().left(14)},
                      BadMidi{"track_cut_short", goodMidi().left(goodMidi().size() - 3)},
                      BadMidi{"smpte_division",
                              [] {
                                  QByteArray b = goodMidi();
                                  b[12] = char(0xE7);
                                  b[13] = 40;
                                  return b;
                              }()},
                      BadMidi{"zero_division",
                              [] {
                                  QByteArray b = goodMidi();
                                  b[12] = 0;
                                  b[13] = 0;
                                  return b;
                              }()},
                      BadMidi{"format_7",
                              [] {
                                  QByteArray b = goodMidi();
                                  b[9] = 7;
                                  return b;
                              }()},
                      BadMidi{"missing_second_track",
                              [] {
                                  QByteArray b = goodMidi();
                                  b[11] = 2;
                                  return b;
                              }()},
                      BadMidi{"five_byte_delta", midiFile(0, 480, {{{0xFFFFFFFF, {}}, {0, {0x80}}, endOfTrack(0)}})},
                      BadMidi{"data_without_status", midiFile(0, 480, {{{0, {0x40, 0x40}}, endOfTrack(0)}})},
                      BadMidi{"meta_longer_than_track", midiFile(0, 480, {{{0, {0xFF, 0x01, 0x7F, 'a'}}}})}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- MIDI decoder ---------------------------------------------------------

TEST(MidiDecoderTest, RendersToTheTempoMapsDurationAndSeeksIntoANote)
{
    const QString sf = findSoundfont(QString());
    if (sf.isEmpty())
        GTEST_SKIP() << "no General MIDI soundfont installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("t.mid");
    // Silence for 1 s, then a note for 1 s at 60 bpm (480 ticks), then 0.5 s of rest.
    ASSERT_TRUE(writeFile(
        path,
        midiFile(1, 480,
                 {{tempo(0, 500000), tempo(960, 1000000), endOfTrack(0)},
                  {program(0, 0, 0), noteOn(960, 0, 69, 110), noteOff(480, 0, 69), {240, {0xFF, 0x2F, 0x00}}}})));
    QString error;
    auto d = MidiDecoder::open(path, sf, &error);
    ASSERT_TRUE(d) << error.toStdString();
    EXPECT_EQ(d->length(), int64_t(2.5 * MidiDecoder::kSampleRate));

    const std::vector<float> all = decodeAll(*d);
    EXPECT_EQ(int64_t(all.size() / 2), d->length());
    const size_t sec = MidiDecoder::kSampleRate;
    EXPECT_LT(rms(all, 0, 0, sec - 1000), 1e-4) << "silent before the note";
    EXPECT_GT(rms(all, 0, sec + 2000, 2 * sec - 2000), 0.002) << "the note sounds";

    // A seek to 0.8 s: 0.2 s of silence, then the note, on time.
    ASSERT_TRUE(d->seek(int64_t(0.8 * sec)));
    std::vector<float> block(2 * sec * 2 / 5);
    ASSERT_EQ(d->read(block.data(), long(block.size() / 2)), long(block.size() / 2));
    EXPECT_LT(rms(block, 0, 0, sec / 5 - 500), 1e-4);
    EXPECT_GT(rms(block, 0, sec / 5 + 1000, sec * 2 / 5), 0.002);
    // Rewinding while the note sounds cuts it: the silence and then the note again.
    ASSERT_TRUE(d->seek(int64_t(1.5 * sec)));
    ASSERT_TRUE(d->seek(0));
    const std::vector<float> again = decodeAll(*d);
    ASSERT_EQ(again.size(), all.size());
    EXPECT_LT(rms(again, 0, 0, sec - 1000), 1e-4);
    EXPECT_GT(rms(again, 0, sec + 2000, 2 * sec - 2000), 0.002);
}

// The decoder takes its synthesizer from a pool that refills itself when a
// decoder goes. Nothing of the last file may be heard in the next: a pooled
// synthesizer renders the same samples as the first one, after the same file
// and after one that changes programs, banks, controllers, pitch bend and its
// range, holds the pedal, turns a channel into drums and is cut off with
// notes sounding (a FluidSynth system reset falls short of that).
TEST(MidiDecoderTest, PooledSynthesizersRenderLikeANewOne)
{
    const QString sf = findSoundfont(QString());
    if (sf.isEmpty())
        GTEST_SKIP() << "no General MIDI soundfont installed";
    QTemporaryDir dir;
    // Strings with reverb and chorus sends, a held chord and a drum hit: the
    // effects' lines and the drum channel are part of what is compared.
    const QString probe = dir.filePath("probe.mid");
    ASSERT_TRUE(writeFile(probe,
                          midiFile(0, 480,
                                   {{tempo(0, 500000), program(0, 0, 48), control(0, 0, 91, 90), control(0, 0, 93, 90),
                                     noteOn(0, 0, 60, 100), noteOn(0, 0, 67, 100), noteOn(0, 9, 38, 110),
                                     noteOff(240, 9, 38), noteOn(0, 1, 72, 90), noteOff(480, 1, 72),
                                     noteOff(240, 0, 60), noteOff(0, 0, 67), endOfTrack(240)}})));
    const uint8_t gsRhythmCh2[] = {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x12, 0x15, 0x02, 0x17, 0xF7};
    const QString messy = dir.filePath("messy.mid");
    std::vector<MidiEvent> m = {tempo(0, 400000),
                                {0, std::vector<uint8_t>(std::begin(gsRhythmCh2), std::end(gsRhythmCh2))}};
    for (int ch = 0; ch < 9; ++ch) {
        m.push_back(control(0, ch, 0, 8)); // bank select
        m.push_back(program(0, ch, 80 + ch));
        m.push_back(control(0, ch, 7, 127)); // volume
        m.push_back(control(0, ch, 10, ch * 14)); // pan
        m.push_back(control(0, ch, 11, 60)); // expression
        m.push_back(control(0, ch, 1, 127)); // modulation
        m.push_back(control(0, ch, 71, 100)); // resonance
        m.push_back(control(0, ch, 74, 20)); // brightness
        m.push_back(control(0, ch, 91, 127));
        m.push_back(control(0, ch, 93, 127));
        m.push_back(control(0, ch, 101, 0)); // pitch bend range: 12 semitones
        m.push_back(control(0, ch, 100, 0));
        m.push_back(control(0, ch, 6, 12));
        m.push_back(control(0, ch, 64, 127)); // sustain, never released
        m.push_back({0, {uint8_t(0xE0 | ch), 0x00, 0x70}}); // pitch bend up
        m.push_back(noteOn(0, ch, 48 + ch * 3, 127));
    }
    m.push_back(noteOn(0, 2, 40, 127)); // a drum on channel 3 now
    m.push_back(control(1920, 0, 7, 100));
    m.push_back(endOfTrack(0));
    ASSERT_TRUE(writeFile(messy, midiFile(0, 480, {m})));

    auto render = [&](const QString &path) {
        QString error;
        auto d = MidiDecoder::open(path, sf, &error);
        EXPECT_TRUE(d) << error.toStdString();
        return d ? decodeAll(*d) : std::vector<float>();
    };
    auto expectSame = [](const std::vector<float> &got, const std::vector<float> &want, const char *after) {
        ASSERT_EQ(got.size(), want.size()) << after;
        float worst = 0;
        size_t at = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (std::fabs(got[i] - want[i]) > worst) {
                worst = std::fabs(got[i] - want[i]);
                at = i / 2;
            }
        EXPECT_LE(worst, 1e-6f) << after << ": largest difference at frame " << at;
    };

    ASSERT_TRUE(MidiSynthPool::waitForRefills(10000));
    MidiSynthPool::releaseIdle();
    const std::vector<float> fresh = render(probe);
    ASSERT_FALSE(fresh.empty());
    EXPECT_GT(rms(fresh, 0, 0, fresh.size() / 2), 0.005) << "the probe sounds";
    ASSERT_TRUE(MidiSynthPool::waitForRefills(10000));
    // A spare built while the first synthesizer was lent, and the successor of the first.
    ASSERT_EQ(MidiSynthPool::idleCount(), MidiSynthPool::kKeptPerSoundfont);

    expectSame(render(probe), fresh, "the same file again");
    ASSERT_TRUE(MidiSynthPool::waitForRefills(10000));

    {
        QString error;
        auto d = MidiDecoder::open(messy, sf, &error);
        ASSERT_TRUE(d) << error.toStdString();
        EXPECT_EQ(MidiSynthPool::idleCount(), 1) << "an idle synthesizer was taken";
        std::vector<float> part(size_t(MidiDecoder::kSampleRate) * 2);
        ASSERT_EQ(d->read(part.data(), MidiDecoder::kSampleRate), MidiDecoder::kSampleRate);
        EXPECT_GT(rms(part, 0, 0, MidiDecoder::kSampleRate), 0.01) << "the messy file sounds";
        // MIDI to MIDI: the next file opens while this one still holds its synth.
        expectSame(render(probe), fresh, "the other idle synthesizer, while the first is lent");
    }
    ASSERT_TRUE(MidiSynthPool::waitForRefills(10000));
    ASSERT_EQ(MidiSynthPool::idleCount(), MidiSynthPool::kKeptPerSoundfont) << "never more than two kept";
    expectSame(render(probe), fresh, "after the messy file was cut off");
    expectSame(render(probe), fresh, "and once more");
    ASSERT_TRUE(MidiSynthPool::waitForRefills(10000));
    MidiSynthPool::releaseIdle();
    EXPECT_EQ(MidiSynthPool::idleCount(), 0);
}

// ---- soundfont search -----------------------------------------------------

TEST(SoundfontTest, InstallFolderFirstThenSystemListInOrder)
{
    QTemporaryDir install;
    QTemporaryDir system;
    const QString a = system.filePath("a.sf2");
    const QString b = system.filePath("b.sf2");
    ASSERT_TRUE(writeFile(b, "x"));
    EXPECT_EQ(findSoundfont(install.path(), {a, b}), b); // a missing, b exists
    ASSERT_TRUE(writeFile(a, "x"));
    EXPECT_EQ(findSoundfont(install.path(), {a, b}), a); // first existing wins
    ASSERT_TRUE(writeFile(install.filePath("Zeta.SF2"), "x"));
    ASSERT_TRUE(writeFile(install.filePath("beta.sf2"), "x"));
    EXPECT_EQ(findSoundfont(install.path(), {a, b}), install.filePath("beta.sf2")); // install folder first
    EXPECT_EQ(findSoundfont(QString(), {}), QString());
}

} // namespace
