// FLAC, Ogg Vorbis and Opus files made by their reference encoders:
// decoded as their reference decoders decode them, sought to the exact frame,
// played through the engine at their own rate to their last frame and one
// after another without a gap; damaged and cut-short files end cleanly.

#include "Decoder.h"
#include "EncodedFiles.h"
#include "Fixtures.h"
#include "ManualClockOutput.h"
#include "MediaPlayer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

using namespace velmora::playback;
using encoded::Codec;

namespace {

[[maybe_unused]] const bool kOpensOnReturn = (MediaPlayer::setDefaultOpenWait(std::chrono::seconds(30)), true);

constexpr int kOutRate = 44100;

std::vector<float> decodeAll(Decoder &d)
{
    std::vector<float> all;
    std::vector<float> block(size_t(1000) * size_t(d.format().channels));
    while (const long n = d.read(block.data(), 1000))
        all.insert(all.end(), block.begin(), block.begin() + n * d.format().channels);
    return all;
}

// The frames of a WAV the reference decoder wrote, as floats.
std::vector<float> readWav(const QString &path, int *channels)
{
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return {};
    std::vector<float> all(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    *channels = info.channels;
    return all;
}

struct KindCase
{
    const char *name;
    Codec codec;
    int rate, channels;
    qint64 frames;
    int decodedRate;
    double tolerance; // against the reference decoder's 16-bit output
};

const KindCase kKinds[] = {
    {"flac", Codec::Flac, 44100, 2, 44100 + 12345, 44100, 1.0 / 32768},
    {"vorbis", Codec::Vorbis, 44100, 2, 44100 + 12345, 44100, 2.0 / 32768},
    {"vorbis_22k_mono", Codec::Vorbis, 22050, 1, 16979, 22050, 2.0 / 32768},
    {"opus", Codec::Opus, 48000, 2, 48000 + 1234, 48000, 0.002},
};

QString encodedPath(const QTemporaryDir &dir, const KindCase &c)
{
    const char *ending = c.codec == Codec::Flac ? "flac" : (c.codec == Codec::Opus ? "opus" : "ogg");
    return dir.filePath(QStringLiteral("%1.%2").arg(QLatin1String(c.name), QLatin1String(ending)));
}

// The tone file of a kind; empty (the failure told) when it could not be made.
QString makeKind(const QTemporaryDir &dir, const KindCase &c)
{
    const QString path = encodedPath(dir, c);
    const QString error = encoded::make(path, c.codec, c.rate, c.channels, c.frames);
    EXPECT_EQ(error, QString());
    return error.isEmpty() ? path : QString();
}

// What the Debian reference decoder makes of `path`, as a WAV.
QString referenceDecode(const QTemporaryDir &dir, const KindCase &c, const QString &path)
{
    const QString wav = dir.filePath(QStringLiteral("%1.ref.wav").arg(QLatin1String(c.name)));
    switch (c.codec) {
    case Codec::Flac:
    case Codec::OggFlac: EXPECT_EQ(encoded::run("flac", {"-s", "-d", "-f", path, "-o", wav}), QString()); break;
    case Codec::Vorbis: EXPECT_EQ(encoded::run("oggdec", {"-Q", "-o", wav, path}), QString()); break;
    case Codec::Opus: EXPECT_EQ(encoded::run("opusdec", {"--quiet", "--rate", "48000", path, wav}), QString()); break;
    }
    return wav;
}

// A tone file of the parameter's kind, made for each test.
class FormatFile : public ::testing::TestWithParam<KindCase>
{
protected:
    void SetUp() override
    {
        path = makeKind(dir, c);
        ASSERT_FALSE(path.isEmpty());
    }
    const KindCase c = GetParam();
    QTemporaryDir dir;
    QString path;
};

TEST_P(FormatFile, DecodesAsTheReferenceDecoderAndSeeksToTheExactFrame)
{
    OpenResult opened = openDecoder(path, {});
    ASSERT_TRUE(opened.decoder) << opened.message.toStdString();
    Decoder &d = *opened.decoder;
    EXPECT_EQ(d.format().sampleRate, c.decodedRate);
    EXPECT_EQ(d.format().channels, c.channels);
    EXPECT_EQ(d.length(), c.frames);
    const std::vector<float> all = decodeAll(d);
    ASSERT_EQ(qint64(all.size()), c.frames * c.channels) << "decoded another length than it claims";

    int refChannels = 0;
    const std::vector<float> ref = readWav(referenceDecode(dir, c, path), &refChannels);
    ASSERT_EQ(ref.size(), all.size()) << "the reference decoder made another length";
    double worst = 0;
    for (size_t i = 0; i < all.size(); ++i)
        worst = std::max(worst, double(std::fabs(all[i] - ref[i])));
    EXPECT_LE(worst, c.tolerance);

    // Seeks land on the frame asked for: what follows is what a decode from the start gives there.
    for (const qint64 target : {c.frames / 2 + 3, c.frames / 5, c.frames - 100, qint64(1)}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(d.seek(target));
        std::vector<float> some(size_t(100) * size_t(c.channels));
        ASSERT_EQ(d.read(some.data(), 100), 100);
        for (size_t i = 0; i < some.size(); ++i)
            ASSERT_EQ(some[i], all[size_t(target) * size_t(c.channels) + i]) << i;
    }
}

// Through the one output at 44.1 kHz: the whole file at its own pitch, to its last frame.
TEST_P(FormatFile, PlaysToTheLastFrameAtItsOwnRate)
{
    auto out = std::make_unique<ManualClockOutput>(2048, 512, kOutRate);
    ManualClockOutput *device = out.get();
    MediaPlayer engine(std::move(out));
    engine.setFileName(path);
    ASSERT_EQ(fixtures::polledState(engine), 0) << "opened and stopped";
    const double seconds = double(c.frames) / c.rate;
    EXPECT_DOUBLE_EQ(engine.Duration(), double(c.frames) / c.decodedRate);
    device->setRecording(true);
    engine.Play();
    int64_t heard = 0;
    while (fixtures::polledState(engine) == 2 && heard < 3 * kOutRate) {
        device->advance(64);
        heard += 64;
    }
    EXPECT_NEAR(double(heard) / kOutRate, seconds, 0.010) << "played another length";
    const auto &h = device->heard();
    const size_t n = size_t(seconds * kOutRate);
    ASSERT_GE(h.size() / 2, n);
    EXPECT_NEAR(fixtures::crossingHz(h, n / 10, n * 9 / 10, kOutRate), 1000.0, 2.0) << "played at another rate";
}

INSTANTIATE_TEST_SUITE_P(Kinds, FormatFile, ::testing::ValuesIn(kKinds),
                         [](const auto &info) { return std::string(info.param.name); });

// FLAC, Vorbis, Opus and a WAV named one after the other while the previous
// plays: each heard whole, in order, and nothing falls silent between them.
TEST(FormatGapless, FilesOfEveryKindFollowOneAnotherWithoutAGap)
{
    QTemporaryDir dir;
    struct File
    {
        QString path;
        double seconds;
    };
    std::vector<File> files;
    for (const KindCase &c : {kKinds[0], kKinds[2], kKinds[3]}) {
        files.push_back({makeKind(dir, c), double(c.frames) / c.rate});
        ASSERT_FALSE(files.back().path.isEmpty());
    }
    files.push_back({dir.filePath("last.wav"), 0.5});
    ASSERT_TRUE(
        fixtures::writeWav(files.back().path, 32000, 2, SF_FORMAT_PCM_16, 16000, fixtures::sine(1000, 0.5, 32000)));

    auto out = std::make_unique<ManualClockOutput>(2048, 512, kOutRate);
    ManualClockOutput *device = out.get();
    MediaPlayer engine(std::move(out));
    device->setRecording(true);
    QStringList all;
    double total = 0;
    for (const File &f : files) {
        all << f.path;
        total += f.seconds;
    }
    EXPECT_EQ(fixtures::playInTurn(engine, *device, all, 10 * kOutRate), all);
    ASSERT_EQ(fixtures::polledState(engine), 0);

    // A 1 kHz tone at half scale is near zero for a frame or two at a time; a
    // gap is a longer quiet run.
    const auto &h = device->heard();
    const auto [first, last] = fixtures::soundingSpan(h, 0.05f);
    size_t run = 0, longest = 0;
    for (size_t i = first; i < last; ++i) {
        run = std::fabs(h[2 * i]) < 0.05f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, size_t(kOutRate / 1000)) << "a quiet run of " << longest << " frames";
    EXPECT_NEAR(double(last - first) / kOutRate, total, 0.010);
}

// Opening and closing many files leaves no file open behind.
TEST(FormatFiles, ClosingADecoderClosesItsFile)
{
    QTemporaryDir dir;
    QStringList paths;
    for (const KindCase &c : kKinds)
        paths << makeKind(dir, c);
    const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
    const uint before = openFiles();
    for (int round = 0; round < 20; ++round)
        for (const QString &path : paths)
            ASSERT_TRUE(openDecoder(path, {}).decoder) << path.toStdString();
    EXPECT_EQ(openFiles(), before);
}

// A FLAC file that does not say its length (written as a stream) is counted
// at open: its length is exact, not "unknown".
TEST(FormatLength, AFlacStreamOfUnknownLengthIsCounted)
{
    QTemporaryDir dir;
    const QString path = makeKind(dir, kKinds[0]);
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray head = f.read(4 + 4 + 18);
    ASSERT_TRUE(head.startsWith("fLaC"));
    // STREAMINFO's total samples (the low 36 bits of bytes 13 to 17 of its body) to 0.
    head[8 + 13] = char(head[8 + 13] & 0xF0);
    for (int i = 14; i < 18; ++i)
        head[8 + i] = 0;
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(head), head.size());
    f.close();
    OpenResult opened = openDecoder(path, {});
    ASSERT_TRUE(opened.decoder) << opened.message.toStdString();
    EXPECT_EQ(opened.decoder->length(), kKinds[0].frames);
    EXPECT_EQ(qint64(decodeAll(*opened.decoder).size()), kKinds[0].frames * kKinds[0].channels);
}

// Files cut short or damaged: the decoder refuses them with a reason, or the
// engine plays what can be played and ends, never past what they claim.
TEST(FormatDamage, CutAndDamagedFilesEndCleanly)
{
    QTemporaryDir dir;
    for (const KindCase &c : kKinds) {
        const QString path = makeKind(dir, c);
        ASSERT_FALSE(path.isEmpty());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        f.close();
        const qsizetype mid = whole.size() / 2;
        const std::pair<const char *, QByteArray> damages[] = {
            {"cut in half", whole.left(mid)},
            {"cut after the headers", whole.left(std::min<qsizetype>(whole.size(), 600))},
            {"a run of garbage in the middle", whole.left(mid) + QByteArray(2000, '\xA5') + whole.mid(mid + 2000)},
            {"the first bytes only", whole.left(40)},
        };
        for (const auto &[name, bytes] : damages) {
            SCOPED_TRACE(std::string(c.name) + ", " + name);
            const QString damaged = dir.filePath(QStringLiteral("damaged.") + QFileInfo(path).suffix());
            ASSERT_TRUE(fixtures::writeFile(damaged, bytes));
            OpenResult opened = openDecoder(damaged, {});
            if (!opened.decoder) {
                EXPECT_NE(opened.error, OpenError::None);
                EXPECT_FALSE(opened.message.isEmpty());
                continue;
            }
            const int64_t claimed = opened.decoder->length();
            EXPECT_LE(int64_t(decodeAll(*opened.decoder).size()) / c.channels, claimed);
            opened.decoder.reset();

            auto out = std::make_unique<ManualClockOutput>(2048, 512, kOutRate);
            ManualClockOutput *device = out.get();
            MediaPlayer engine(std::move(out));
            engine.setFileName(damaged);
            engine.Play();
            int64_t heard = 0;
            while (fixtures::polledState(engine) == 2 && heard < 10 * kOutRate) {
                device->advance(256);
                heard += 256;
            }
            EXPECT_EQ(fixtures::polledState(engine), 0) << "it did not end";
            EXPECT_LE(double(heard) / kOutRate, double(c.frames) / c.rate + 0.05);
        }
    }
}

} // namespace
