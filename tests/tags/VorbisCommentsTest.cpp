// The Vorbis comment reader: title, artist and album and the exact length of
// FLAC, Ogg FLAC, Ogg Vorbis and Opus files made by their reference encoders,
// and hostile headers that must end quickly with what could be read.

#include "EncodedFiles.h"
#include "TagFile.h"
#include "TagFixtures.h"
#include "VorbisComments.h"
#include "clsMP3Info.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using encoded::Codec;
using fixtures::littleEndian;

namespace {

// The result of open is not checked, so a file that fails to open is left for readVorbisStream to
// handle.
VorbisStream readPath(const QString &path)
{
    TagFile file;
    file.open(path);
    return readVorbisStream(file);
}

// Reads through the QByteArray's own pointer and size, so the hostile cases need no file on disk.
// The array must outlive the call.
VorbisStream readBytes(const QByteArray &bytes)
{
    const MemoryBytes source(reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()));
    return readVorbisStream(source);
}

// ---- files from the encoders ----------------------------------------------

struct EncodedCase
{
    const char *name;
    Codec codec;
    int rate;
    int channels;
    // Samples per channel fed to the encoder.
    qint64 frames;
    int expectedRate; // what the length is counted in: Opus always counts at 48 kHz
};

class EncodedFiles : public ::testing::TestWithParam<EncodedCase>
{ };

TEST_P(EncodedFiles, GiveTheirCommentsAndExactLength)
{
    const EncodedCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.") + QString::fromLatin1(encoded::codecName(c.codec)));
    // Non-ASCII letters and a snowman check that UTF-8 survives from the encoder to the reader.
    const encoded::Tags tags{QStringLiteral("Título ☃"), QStringLiteral("Bänd"), QStringLiteral("Album")};
    // make reports success with an empty message; any other text is its error.
    ASSERT_EQ(encoded::make(path, c.codec, c.rate, c.channels, c.frames, tags), QString());

    const VorbisStream s = readPath(path);
    EXPECT_EQ(s.texts.title, tags.title);
    EXPECT_EQ(s.texts.artist, tags.artist);
    EXPECT_EQ(s.texts.album, tags.album);
    EXPECT_EQ(s.sampleRate, c.expectedRate);
    // The encoder resamples 44.1 kHz input, so the input frame count is not the stream's length.
    if (c.codec == Codec::Opus && c.rate != 48000) {
        // Resampled by the encoder: the reference decoder's count at 48 kHz is the truth.
        const QString decoded = dir.filePath("ref.wav");
        ASSERT_EQ(encoded::run("opusdec", {"--quiet", "--rate", "48000", path, decoded}), QString());
        // Assumes a 44-byte WAV header and 16-bit samples, so frames = (size − 44) / (2 ×
        // channels). For example, 100044 bytes in mono give 50000 frames.
        EXPECT_EQ(s.frames, (QFileInfo(decoded).size() - 44) / (2 * c.channels));
    } else {
        EXPECT_EQ(s.frames, c.frames);
    }
    // Integer division rounds down: 56445 frames at 44100 Hz give 1279 ms.
    EXPECT_EQ(s.milliseconds(), s.frames * 1000 / s.sampleRate);
}

// Each case is named after its name field. Frame counts such as 44100 + 12345 and 9601 check that
// the length is exact rather than rounded to a block.
INSTANTIATE_TEST_SUITE_P(Kinds, EncodedFiles,
                         ::testing::Values(EncodedCase{"flac", Codec::Flac, 44100, 2, 44100 + 12345, 44100},
                                           EncodedCase{"flac_96k_mono", Codec::Flac, 96000, 1, 9601, 96000},
                                           EncodedCase{"ogg_flac", Codec::OggFlac, 22050, 1, 22050 * 2 + 7, 22050},
                                           EncodedCase{"vorbis", Codec::Vorbis, 44100, 2, 44100 + 12345, 44100},
                                           EncodedCase{"vorbis_22k_mono", Codec::Vorbis, 22050, 1, 16979, 22050},
                                           EncodedCase{"opus_48k", Codec::Opus, 48000, 2, 48000 + 1234, 48000},
                                           EncodedCase{"opus_from_44k", Codec::Opus, 44100, 1, 44100 + 12345, 48000}),
                         [](const auto &info) { return std::string(info.param.name); });

// The player's tag reader gives them, and fills what they lack from the name.
TEST(VorbisTags, TheTagReaderFallsBackOnTheFileNameForWhatIsMissing)
{
    QTemporaryDir dir;
    const QString both = dir.filePath("Other - Name.flac");
    const QString noTitle = dir.filePath("Folk - 01 - Song.ogg");
    const QString none = dir.filePath("Solo - 02 - Tune.OPUS");
    ASSERT_EQ(encoded::make(both, Codec::Flac, 8000, 1, 800, {"Title", "Artist", {}}), QString());
    ASSERT_EQ(encoded::make(noTitle, Codec::Vorbis, 8000, 1, 800, {{}, "Band", {}}), QString());
    ASSERT_EQ(encoded::make(none, Codec::Opus, 8000, 1, 800), QString());
    // One reader is reused; each setFilename replaces what the last one read.
    clsMP3Info reader;
    reader.setFilename(both);
    EXPECT_EQ(reader.Title(), "Title");
    EXPECT_EQ(reader.Artist(), "Artist");
    reader.setFilename(noTitle);
    EXPECT_EQ(reader.Title(), "Song");
    EXPECT_EQ(reader.Artist(), "Band");
    reader.setFilename(none);
    EXPECT_EQ(reader.Title(), "Tune");
    EXPECT_EQ(reader.Artist(), "Solo");
    reader.setFilename(dir.filePath("missing.flac"));
    EXPECT_EQ(reader.Title(), "") << "a missing file gives nothing, as for MP3 files";
}

// ---- hostile headers, built byte by byte ------------------------------------

QByteArray comment(const QByteArray &text) { return littleEndian(quint32(text.size())) + text; }

// By default the count written is the real number of comments. Passing a count writes that value
// instead, so a header can claim more comments than follow.
QByteArray commentBlock(const QList<QByteArray> &comments, quint32 count = 0xFFFFFFFF)
{
    QByteArray b = comment("vendor") + littleEndian(count == 0xFFFFFFFF ? quint32(comments.size()) : count);
    for (const QByteArray &c : comments)
        b += comment(c);
    return b;
}

// Builds the 34-byte FLAC STREAMINFO. The sample rate is a 20-bit field across bytes 10–12: 44100
// gives 0x0A, 0xC4 and a high nibble of 4. Bit 1 of byte 12 sets channels − 1 to 1. The total is
// 36 bits: the low nibble of byte 13 plus bytes 14–17.
QByteArray streamInfo(int rate, qint64 total)
{
    QByteArray b(34, '\0');
    b[10] = char(rate >> 12);
    b[11] = char(rate >> 4);
    b[12] = char(((rate & 0x0F) << 4) | (1 << 1)); // two channels
    b[13] = char((total >> 32) & 0x0F);
    for (int i = 0; i < 4; ++i)
        b[14 + i] = char(total >> (24 - 8 * i));
    return b;
}

// The header byte holds the last-block flag 0x80 and the block type, followed by a 24-bit
// big-endian body length.
QByteArray flacBlock(int type, const QByteArray &body, bool last = false)
{
    return char((last ? 0x80 : 0) | type) + fixtures::bigEndian(quint32(body.size()), 3) + body;
}

// STREAMINFO first, then the comment block marked as the last, then 64 bytes of 0xFF after the
// metadata.
QByteArray flac(const QByteArray &comments, int rate = 44100, qint64 total = 441000)
{
    return "fLaC" + flacBlock(0, streamInfo(rate, total)) + flacBlock(4, comments, true) + QByteArray(64, '\xFF');
}

// Ogg pages of one stream: each packet laced, pages cut at `maxSegments`.
QByteArray oggPages(const QList<QByteArray> &packets, qint64 lastGranule, quint32 serial = 7, int maxSegments = 255)
{
    // Lacing values per packet are 255s and then one value below 255. A 300-byte packet gives 255,
    // 45; a 255-byte packet gives 255, 0; an empty packet gives 0.
    QList<int> lacing;
    QByteArray body;
    for (const QByteArray &p : packets) {
        qsizetype left = p.size();
        do {
            const int l = int(std::min<qsizetype>(left, 255));
            lacing << l;
            left -= l;
            if (l < 255)
                break;
        } while (true);
        body += p;
    }
    QByteArray out;
    qsizetype at = 0;
    int sequence = 0;
    // Each page takes up to maxSegments lacing values. The first page is flagged 2 and the last 4.
    // Only the last page carries lastGranule; the others write −1, which is all 0xFF bytes. The
    // checksum is left zero, so these cases pass only if the reader does not reject a page on it.
    for (qsizetype first = 0; first < lacing.size(); first += maxSegments) {
        const qsizetype count = std::min<qsizetype>(maxSegments, lacing.size() - first);
        const bool last = first + count >= lacing.size();
        QByteArray page = "OggS";
        page += char(0);
        page += char(first == 0 ? 2 : (last ? 4 : 0));
        const qint64 granule = last ? lastGranule : -1;
        for (int i = 0; i < 8; ++i)
            page += char((quint64(granule) >> (8 * i)) & 0xFF);
        page += littleEndian(serial) + littleEndian(quint32(sequence++)) + littleEndian(0);
        page += char(count);
        qsizetype bytes = 0;
        for (qsizetype i = first; i < first + count; ++i) {
            page += char(lacing[i]);
            bytes += lacing[i];
        }
        page += body.mid(at, bytes);
        at += bytes;
        out += page;
    }
    return out;
}

// Version 1, two channels, a 16-bit little-endian pre-skip, an input rate of 44100, then three
// zero bytes for gain and mapping. The opus case expects granule 48312 minus pre-skip 312, which
// is 48000 frames.
QByteArray opusHead(int preSkip)
{
    QByteArray h = "OpusHead";
    h += char(1);
    h += char(2);
    h += char(preSkip & 0xFF);
    h += char(preSkip >> 8);
    h += littleEndian(44100) + QByteArray(3, '\0');
    return h;
}

TEST(VorbisHostile, CommentsAreFoundWhereverTheyLieAndBoundedHowever)
{
    const QByteArray title = "TITLE=Song", artist = "artist=Band";
    // A comment of about 100 KB. With 3 segments per page it spreads over many Ogg pages.
    const QByteArray big(100000, 'x');
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString title, artist;
        qint64 frames;
    };
    // The ID3v2 case is skipped by its syncsafe size of 20. Keys match in any case: the first
    // TITLE wins and its text ends at the NUL, while TITLEX is ignored. Oversized counts and
    // lengths stop the read, keeping what came before it, and frames still come from STREAMINFO. A
    // total of 0 gives −1. In the Vorbis case the packet is cut to 30 bytes: vendor 10, count 4
    // and title 14 fill 28, leaving 2 bytes, too few for artist.
    const Case cases[] = {
        {"flac", flac(commentBlock({title, artist})), "Song", "Band", 441000},
        {"flac behind an ID3v2 tag",
         "ID3\x03" + QByteArray(2, '\0') + fixtures::syncsafe(20) + QByteArray(20, '\0')
             + flac(commentBlock({artist, title})),
         "Song", "Band", 441000},
        {"first of two titles, key in any case, NUL ends a text",
         flac(commentBlock({QByteArray("tItLe=One\0Two", 13), "TITLE=Other", "TITLEX=No", artist})), "One", "Band",
         441000},
        {"count far beyond the comments", flac(commentBlock({title}, 0xFFFFFFF0)), "Song", "", 441000},
        {"a comment claiming 4 GB", flac(commentBlock({}, 2) + littleEndian(0xFFFFFFFF) + title), "", "", 441000},
        {"vendor claiming 4 GB", flac(littleEndian(0xFFFFFFFF) + commentBlock({title})), "", "", 441000},
        {"block running past the end",
         "fLaC" + flacBlock(0, streamInfo(8000, 80)) + char(4) + QByteArray("\xFF\xFF\xFF") + commentBlock({title}),
         "Song", "", 80},
        {"unknown length", flac(commentBlock({title}), 44100, 0), "Song", "", -1},
        {"not FLAC", "fLaX" + flacBlock(4, commentBlock({title}), true), "", "", -1},
        {"opus", oggPages({opusHead(312), "OpusTags" + commentBlock({title, artist}), "audio"}, 48312), "Song", "Band",
         48000},
        {"opus comments over many pages",
         oggPages({opusHead(0), "OpusTags" + commentBlock({"COVER=" + big, title, artist}), "audio"}, 960, 7, 3),
         "Song", "Band", 960},
        {"vorbis comment packet cut short",
         oggPages({"\x01vorbis" + QByteArray(4, '\0') + char(2) + littleEndian(44100) + QByteArray(14, '\0'),
                   "\x03vorbis" + commentBlock({title, artist}).left(30)},
                  44100),
         "Song", "", 44100},
        {"ogg of no codec known", oggPages({"\x01whatever", "\x03vorbis" + commentBlock({title})}, 100), "", "", -1},
        {"empty", {}, "", "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must finish and give exactly the expected texts and length, nothing more.
        const VorbisStream s = readBytes(c.bytes);
        EXPECT_EQ(s.texts.title, c.title);
        EXPECT_EQ(s.texts.artist, c.artist);
        EXPECT_EQ(s.frames, c.frames);
    }
}

// A text is cut at the longest a tag text may be.
TEST(VorbisHostile, ALongTextIsCut)
{
    // 100000 'a's must come back cut to kMaxTagTextBytes, not dropped.
    const VorbisStream s = readBytes(flac(commentBlock({"TITLE=" + QByteArray(100000, 'a')})));
    EXPECT_EQ(s.texts.title.size(), qsizetype(kMaxTagTextBytes));
}

// Every prefix of real headers: whatever is cut off, the reader ends with at
// most what the whole file gives.
TEST(VorbisHostile, EveryTruncationEndsCleanly)
{
    QTemporaryDir dir;
    for (Codec codec : {Codec::Flac, Codec::Vorbis, Codec::Opus}) {
        SCOPED_TRACE(encoded::codecName(codec));
        const QString path = dir.filePath(QStringLiteral("t.") + QString::fromLatin1(encoded::codecName(codec)));
        ASSERT_EQ(encoded::make(path, codec, 8000, 1, 4000, {"Song", "Band", {}}), QString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        // Tries every prefix of the first 6000 bytes. A text must be either absent or whole, so a
        // partly read text fails the test.
        for (qsizetype n = 0; n < std::min<qsizetype>(whole.size(), 6000); ++n) {
            const VorbisStream s = readBytes(whole.left(n));
            ASSERT_TRUE(s.texts.title.isEmpty() || s.texts.title == "Song") << n;
            ASSERT_TRUE(s.texts.artist.isEmpty() || s.texts.artist == "Band") << n;
        }
    }
}

TEST(VorbisKinds, TheEndingTellsTheKindInAnyLetterCase)
{
    // The last suffix decides, in any letter case. A dot inside a folder name, no dot, a further
    // suffix or a trailing space give None.
    const std::pair<const char *, VorbisKind> cases[] = {
        {"/m/a.flac", VorbisKind::Flac}, {"/m/a.FLAC", VorbisKind::Flac},     {"/m/a.ogg", VorbisKind::Ogg},
        {"/m/a.Oga", VorbisKind::Ogg},   {"/m/a.opus", VorbisKind::Opus},     {"/m/a.mp3", VorbisKind::None},
        {"/m/aflac", VorbisKind::None},  {"/m/a.flac.mp3", VorbisKind::None}, {"/m.flac/a", VorbisKind::None},
        {"/m/a.ogg ", VorbisKind::None},
    };
    for (const auto &[path, kind] : cases)
        EXPECT_EQ(vorbisKindOf(QString::fromUtf8(path)), kind) << path;
}

} // namespace
