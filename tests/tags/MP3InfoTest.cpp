/*
 * Checks how MP3Info reads an MPEG stream header and what it estimates from it, on files built in
 * a temporary folder. The StreamInfo fixture writes byte chunks at given offsets into a file of a
 * set size, and each test points its MP3Info object at those files with setFilename(). The tests
 * cover the decoded fields and texts, frame size, frame count and length, and the sync search.
 * They also cover what a rejected candidate leaves behind, the 4096-byte window and size limits,
 * ID3v1 text cutting, a refused path and the ReadComplete signal.
 */
#include "TagFixtures.h"
#include "MP3Info.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>

namespace {

class StreamInfo : public testing::Test
{
protected:
    // A file of `size` bytes (zeros beyond what is written, sparse when large)
    // with `bytes` placed at `offset`.
    QString make(const QString &name, qint64 size, const QList<QPair<int, QByteArray>> &chunks)
    {
        // resize comes after the writes, so it also cuts off any chunk that lies past size.
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const auto &[offset, bytes] : chunks) {
            f.seek(offset);
            f.write(bytes);
        }
        EXPECT_TRUE(f.resize(size));
        return p;
    }
    // Shorthand for a single chunk at offset 0.
    QString make(const QString &name, qint64 size, const QByteArray &head) { return make(name, size, {{0, head}}); }

    QTemporaryDir dir;
    // One object is reused within a test, so later setFilename() calls show which values carry
    // over and which are reset.
    MP3Info info;
};

TEST_F(StreamInfo, Mpeg1Layer3JointStereoExample)
{
    info.setFilename(make("a.mp3", 4180000, QByteArray::fromHex("FFFB9044")));
    EXPECT_EQ(info.Version(), 3);
    EXPECT_EQ(info.VersionText(), QStringLiteral("MPEG-1.0"));
    EXPECT_EQ(info.Layer(), 1);
    EXPECT_EQ(info.LayerText(), QStringLiteral("Layer III"));
    EXPECT_FALSE(info.CRCProtected());
    EXPECT_EQ(info.BitRate(), 128000);
    EXPECT_EQ(info.Frequency(), 44100);
    EXPECT_EQ(info.ChannelMode(), 1);
    EXPECT_EQ(info.ChannelModeText(), QStringLiteral("Joint Stereo (Stereo)"));
    EXPECT_TRUE(info.Original());
    EXPECT_FALSE(info.Copyright());
    EXPECT_EQ(info.Emphasis(), 0);
    EXPECT_EQ(info.EmphasisText(), QStringLiteral("None"));
    // The frame length works out to 417.96 bytes and is kept as 417; the count divides the file
    // size by it, 4,180,000 / 417 = 10,023.98, which gives 10,024.
    EXPECT_EQ(info.FrameSize(), 417);
    EXPECT_EQ(info.Frames(), 10024);
    EXPECT_EQ(info.seconds(), 260);
    EXPECT_EQ(info.FileSize(), 4180000);
    // Time() is a fraction of a day: multiplied by 86,400,000 it gives 260,000 ms, shown as
    // 0:04:20.
    EXPECT_EQ(QTime(0, 0).addMSecs(qRound64(info.Time() * 86400000.0)).toString("H:mm:ss"), QStringLiteral("0:04:20"));
}

struct HeaderCase
{
    // The header bytes, written at offset 0 of a file of size bytes.
    const char *hex;
    qint64 size;
    int version, layer, bitRate, frequency, channelMode, frameSize, frames, seconds;
    const char *layerText, *modeText;
};

// Lets GoogleTest name each row by its header and file size.
void PrintTo(const HeaderCase &c, std::ostream *os) { *os << c.hex << " x " << c.size; }

// Combines the file-making fixture with the row parameter.
class HeaderTable : public StreamInfo, public testing::WithParamInterface<HeaderCase>
{ };

TEST_P(HeaderTable, DecodesAndEstimates)
{
    const HeaderCase c = GetParam();
    info.setFilename(make("h.mp3", c.size, QByteArray::fromHex(c.hex)));
    EXPECT_EQ(info.Version(), c.version);
    EXPECT_EQ(info.Layer(), c.layer);
    EXPECT_EQ(info.BitRate(), c.bitRate);
    EXPECT_EQ(info.Frequency(), c.frequency);
    EXPECT_EQ(info.ChannelMode(), c.channelMode);
    EXPECT_EQ(info.FrameSize(), c.frameSize);
    EXPECT_EQ(info.Frames(), c.frames);
    EXPECT_EQ(info.seconds(), c.seconds);
    EXPECT_EQ(info.LayerText(), QString::fromLatin1(c.layerText));
    EXPECT_EQ(info.ChannelModeText(), QString::fromLatin1(c.modeText));
    // refresh() is true for every row, since each row's header decodes.
    EXPECT_TRUE(info.refresh());
}

// Frames are the file size over the frame size: 2,000,000 / 208 = 9,615.4 gives 9,615, and the
// other rows divide evenly, for example 421,000 / 421 = 1,000.
INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderTable,
    testing::Values(
        // MPEG-2 joint stereo: 417.96 halved once to 208.5.
        HeaderCase{"FFF38044", 2000000, 2, 1, 64000, 22050, 1, 208, 9615, 250, "Layer III", "Joint Stereo (Stereo)"},
        // MPEG-2.5 joint stereo is halved twice: 835 -> 417.5 -> 208.5.
        HeaderCase{"FFE38040", 208 * 1000, 0, 1, 64000, 11025, 1, 208, 1000, 26, "Layer III", "Joint Stereo (Stereo)"},
        // Layer I adds its padding slot; 421.96 bytes.
        HeaderCase{"FFFFC200", 421000, 3, 3, 384000, 44100, 0, 421, 1000, 26, "Layer I", "Stereo"},
        // MPEG-2 mono Layer II is halved; frames per second by rate index (32.5).
        HeaderCase{"FFF4E4C9", 48000, 2, 2, 160000, 24000, 3, 480, 100, 3, "Layer II", "Single Channel (Mono)"}));

TEST_F(StreamInfo, HalfFramesRoundToEven)
{
    // 4472 / 208 = 21.5 -> 22; 4264 / 208 = 20.5 -> 20 (files must reach 4096 bytes).
    info.setFilename(make("odd.mp3", 4472, QByteArray::fromHex("FFF38044")));
    EXPECT_EQ(info.Frames(), 22);
    // 208 × 40 + 104 = 8,424 bytes, exactly half a frame over 40, which rounds down to the even
    // 40.
    info.setFilename(make("even.mp3", 208 * 40 + 104, QByteArray::fromHex("FFF38044")));
    EXPECT_EQ(info.Frames(), 40); // 40.5
}

TEST_F(StreamInfo, FlagsAndTexts)
{
    // The same header as the table's last row, read here for its flag bits and texts.
    info.setFilename(make("m.mp3", 48000, QByteArray::fromHex("FFF4E4C9")));
    EXPECT_TRUE(info.CRCProtected());
    EXPECT_TRUE(info.Copyright());
    EXPECT_FALSE(info.Original());
    EXPECT_EQ(info.Emphasis(), 1);
    EXPECT_EQ(info.EmphasisText(), QStringLiteral("50/15 ms"));
    EXPECT_EQ(info.VersionText(), QStringLiteral("MPEG-2.0"));
    EXPECT_FALSE(info.Padding());
}

TEST_F(StreamInfo, SyncFourBitsLateIsFound)
{
    // 0F FF: the sync pattern starts in the middle of byte 0; the header bytes
    // after it are taken as they stand.
    info.setFilename(make("shift.mp3", 4180000, QByteArray::fromHex("0FFFFB9044")));
    // These are the same values as the aligned header gives in Mpeg1Layer3JointStereoExample, so
    // the shifted sync changes nothing that follows from it.
    EXPECT_EQ(info.BitRate(), 128000);
    EXPECT_EQ(info.Frames(), 10024);
}

TEST_F(StreamInfo, RejectedCandidateSkipsFiveBytesAndLeavesItsTraces)
{
    // Rate index 3 at 0 is rejected; the search resumes at 5, so the header at
    // 3 is never seen and the one at 100 (160 kbit/s) is taken.
    info.setFilename(
        make("r.mp3", 100000, {{0, QByteArray::fromHex("FFFB9CFFFB9044")}, {100, QByteArray::fromHex("FFFBA044")}}));
    EXPECT_EQ(info.BitRate(), 160000);

    // Only rejected candidates: their decoded values stay, the rest is reset.
    const struct
    {
        const char *hex;
        int version, layer, bitRate, frequency;
    } candidates[] = {
        {"FFFB9C44", 3, 1, 128000, 99999}, // reserved rate
        {"FFFBF044", 3, 1, 0, 44100}, // bit-rate index 15
        {"FFFB0044", 3, 1, 0, 44100}, // bit-rate index 0
        {"FFF99044", 3, 0, 0, 44100}, // layer 0
        {"FFEB9044", 1, 1, 128000, 44100}, // reserved version reads as MPEG-1 at 44100: accepted
    };
    // Each row rewrites t.mp3 with one candidate; the file size is kept even when the candidate is
    // refused.
    for (const auto &c : candidates) {
        info.setFilename(make("t.mp3", 5000, QByteArray::fromHex(c.hex)));
        EXPECT_EQ(info.Version(), c.version) << c.hex;
        EXPECT_EQ(info.Layer(), c.layer) << c.hex;
        EXPECT_EQ(info.BitRate(), c.bitRate) << c.hex;
        EXPECT_EQ(info.Frequency(), c.frequency) << c.hex;
        EXPECT_EQ(info.FileSize(), 5000) << c.hex;
    }
    // Rewritten with the first candidate to show which texts a rejected header leaves empty, and
    // that refresh() then reports failure.
    info.setFilename(make("t.mp3", 5000, QByteArray::fromHex("FFFB9C44")));
    EXPECT_TRUE(info.ChannelModeText().isEmpty());
    EXPECT_TRUE(info.VersionText().isEmpty());
    EXPECT_EQ(info.FrameSize(), 0);
    EXPECT_FALSE(info.refresh());
}

TEST_F(StreamInfo, HeaderAtTheWindowsEdgeStopsQuietly)
{
    // The third header byte would lie past the 4096-byte window.
    info.setFilename(make("edge.mp3", 10000, {{4093, QByteArray::fromHex("FFFB90")}}));
    // Only what the bytes inside the window give is set: the bit rate is decoded, while the
    // channel-mode text and the frame size stay at their reset values.
    EXPECT_EQ(info.BitRate(), 128000);
    EXPECT_TRUE(info.Padding() == false);
    EXPECT_TRUE(info.ChannelModeText().isEmpty());
    EXPECT_EQ(info.FrameSize(), 0);
}

TEST_F(StreamInfo, ShortOrSynclessFilesKeepResetValues)
{
    // The header is not read and the size stays 0, yet the name rules still supply the title.
    info.setFilename(make("Band - 01 - Short.mp3", 4095, QByteArray::fromHex("FFFB9044")));
    // 12,800 is the bit rate the reset leaves, unlike the 0 of an object that has never been
    // reset.
    EXPECT_EQ(info.BitRate(), 12800);
    EXPECT_EQ(info.FileSize(), 0);
    EXPECT_TRUE(info.VersionText().isEmpty());
    EXPECT_EQ(info.Title(), QStringLiteral("Short")); // tag fields still come
    EXPECT_FALSE(info.refresh());

    // A full window with no sync pattern keeps the file size but leaves every header field reset.
    info.setFilename(make("nosync.mp3", 8000, QByteArray(4096, '\x12')));
    EXPECT_EQ(info.BitRate(), 12800);
    EXPECT_EQ(info.FileSize(), 8000);
    EXPECT_EQ(info.Version(), 0);
    EXPECT_FALSE(info.refresh());
}

TEST_F(StreamInfo, FileOver2GiBEndsBeforeItsSizeIsKept)
{
    // 3 GiB, sparse on disk.
    const QString p = make("huge.mp3", 3LL << 30, QByteArray::fromHex("FFFB9044"));
    info.setFilename(p);
    EXPECT_EQ(info.FileSize(), 0);
    EXPECT_EQ(info.BitRate(), 12800);
    EXPECT_FALSE(info.refresh());
}

TEST_F(StreamInfo, TagTextsEndAtTheFirstNul)
{
    QByteArray file(5000, '\0');
    // The ID3v1 block starts at byte 5,000; its artist field begins 33 bytes in, after TAG and the
    // 30-byte title.
    file += fixtures::id3v1("Yesterday", "  Spaced  ", {}, "1965", {}, 0, '\0');
    // Bytes 10 to 29 of the artist field become spaces, so the field holds no NUL; the expected
    // Spaced shows that the record is trimmed as well.
    file.replace(5000 + 33 + 10, 20, QByteArray(20, ' ')); // artist: spaces, no NUL
    const QString p = dir.filePath("y.mp3");
    ASSERT_TRUE(fixtures::writeFile(p, file));
    info.setFilename(p);
    EXPECT_EQ(info.record().Title, QStringLiteral("Yesterday"));
    EXPECT_EQ(info.record().Artist, QStringLiteral("Spaced"));
    // A genre byte of 0 reads as Blues.
    EXPECT_EQ(info.Genre(), QStringLiteral("Blues"));
}

TEST_F(StreamInfo, RejectedPathEmptiesTagAndResetsHeader)
{
    info.setFilename(make("ok.mp3", 4180000, QByteArray::fromHex("FFFB9044")));
    // A .wav name is refused: the record goes back to empty and the header fields to their reset
    // values, not to those of ok.mp3.
    info.setFilename(make("x.wav", 4180000, QByteArray::fromHex("FFFB9044")));
    EXPECT_TRUE(info.record() == TagInfo{});
    EXPECT_EQ(info.BitRate(), 12800);
    EXPECT_EQ(info.FileSize(), 0);
}

TEST_F(StreamInfo, RefreshReportsThroughReadComplete)
{
    QSignalSpy spy(&info, &MP3Info::ReadComplete);
    EXPECT_EQ(MP3Info().BitRate(), 0); // a new object, not yet reset
    info.setFilename(make("ok.mp3", 4180000, QByteArray::fromHex("FFFB9044")));
    // setFilename() reads the file but emits nothing; only refresh() raises ReadComplete, with its
    // result as the argument.
    EXPECT_EQ(spy.count(), 0); // setting the name raises nothing
    EXPECT_TRUE(info.refresh());
    EXPECT_EQ(info.seconds(), 260);
    info.setFilename(dir.filePath("missing.mp3"));
    // A missing file makes refresh() return false, which arrives as the second signal.
    EXPECT_FALSE(info.refresh());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

TEST(StreamInfoTime, ConvertSecondsIsAFractionOfADay)
{
    // 1.15740740740741e-5 is one second as a fraction of a day, 1 / 86,400; 90 s become 90,000 ms,
    // shown as 0:01:30.
    EXPECT_DOUBLE_EQ(MP3Info::ConvertSeconds(90), 90 * 1.15740740740741e-5);
    EXPECT_EQ(QTime(0, 0).addMSecs(qRound64(MP3Info::ConvertSeconds(90) * 86400000.0)).toString("H:mm:ss"),
              QStringLiteral("0:01:30"));
}

} // namespace
