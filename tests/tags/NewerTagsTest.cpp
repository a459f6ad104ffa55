// The "Prefer ID3v2 tags" reading: ID3v2 (2.2, 2.3, 2.4), then APE, then
// what the ID3v1 reader and the file-name rules give, field by field; and,
// with the option off, exactly the ID3v1 reader's texts on the same files.
#include "TagFixtures.h"

#include "Id3v2Tag.h"
#include "NewerTags.h"
#include "clsMP3Info.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace fixtures;

namespace {

// The file name every row uses: the name rules give title Name, artist Band.
const QString kFileName = QStringLiteral("Band - 01 - Name.mp3");
// Bytes laid between the tags in every row, so a tag at the front and tags at the end never touch.
const QByteArray kAudio(3000, '\x55');

// Compared as a whole, so a row fails if any one of the three fields differs.
struct Texts
{
    QString title, artist, album;
    bool operator==(const Texts &) const = default;
};

// Lets GoogleTest print a Texts value when a comparison fails.
std::ostream &operator<<(std::ostream &os, const Texts &t)
{
    return os << '{' << t.title.toStdString() << " | " << t.artist.toStdString() << " | " << t.album.toStdString()
              << '}';
}

// What the file-name rules give for kFileName; the album stays empty.
const Texts kFromName{"Name", "Band", ""};
const Texts kFromV1{"V1 Title", "V1 Artist", "V1 Album"};
// Its title, artist and album are the texts in kFromV1; a year, a comment and genre 17 fill the
// other fields.
QByteArray v1() { return id3v1("V1 Title", "V1 Artist", "V1 Album", "1999", "comment", 17); }

// Title, artist and album frames of one version in one encoding.
QByteArray threeFrames(int major, const std::function<QByteArray(const QString &)> &encode, quint16 flags = 0)
{
    // ID3v2.2 uses three-letter frame IDs, while the later versions use four.
    const bool v22 = major == 2;
    return frame(major, v22 ? "TT2" : "TIT2", encode(QStringLiteral("Title")), flags)
        + frame(major, v22 ? "TP1" : "TPE1", encode(QStringLiteral("Artist")), flags)
        + frame(major, v22 ? "TAL" : "TALB", encode(QStringLiteral("Album")), flags);
}
// Wraps latin1Text in the signature that threeFrames takes for its encoder.
QByteArray latin1(const QString &s) { return latin1Text(s.toLatin1()); }
const Texts kThree{"Title", "Artist", "Album"};

// One file layout, with the texts expected when the option is on and when it is off.
struct Row
{
    const char *name;
    std::function<QByteArray()> bytes;
    Texts preferred; // with the option on
    Texts today; // with it off
};

std::vector<Row> rows()
{
    // Longer than the 30 bytes of an ID3v1 field and outside Latin-1, so only an ID3v2 reading can
    // return it whole.
    const QString longTitle = QString::fromUtf8("Ñandú — 日本語, a title well past thirty characters");
    return {
        {"2.2 Latin-1 (TT2, TP1, TAL)",
         [] {
             // The expected Café € shows the bytes 0xE9 and 0x80 read back as é and €.
             return id3v2Tag(2,
                             frame(2, "TT2", latin1Text("Caf\xE9 \x80")) + frame(2, "TP1", latin1Text("Art"))
                                 + frame(2, "TAL", latin1Text("Alb")))
                 + kAudio;
         },
         {QString::fromUtf8("Café €"), "Art", "Alb"},
         kFromName},
        {"2.3 UTF-16 little-endian with BOM, longer than an ID3v1 field",
         [=] {
             // There are two TIT2 frames; the long title comes first and is the one expected, so
             // the later duplicate does not replace it.
             return id3v2Tag(3, frame(3, "TIT2", utf16BomText(longTitle, true)) + threeFrames(3, latin1)) + kAudio
                 + v1();
         },
         {longTitle, "Artist", "Album"},
         kFromV1},
        {"2.3 UTF-16 big-endian with BOM",
         [] { return id3v2Tag(3, threeFrames(3, [](const QString &s) { return utf16BomText(s, false); })) + kAudio; },
         kThree, kFromName},
        {"2.3 UTF-16 without BOM is read little-endian",
         [] {
             // Encoding byte 1 followed by UTF-16 with no byte-order mark.
             return id3v2Tag(3, threeFrames(3, [](const QString &s) { return char(1) + utf16Bytes(s, true); }))
                 + kAudio;
         },
         kThree, kFromName},
        {"2.4 UTF-16 big-endian (encoding 2)", [] { return id3v2Tag(4, threeFrames(4, utf16BeText)) + kAudio; }, kThree,
         kFromName},
        {"2.4 UTF-8, the first value of a list, text cut at its NUL",
         [=] {
             // The title holds a NUL followed by Second, and the artist has a NUL inside; both are
             // expected to be cut at the NUL. Art\0ist is built with an explicit length so that
             // the NUL stays in the string.
             return id3v2Tag(4,
                             frame(4, "TIT2", utf8Text(longTitle + QChar(0) + "Second"))
                                 + frame(4, "TPE1", utf8Text(QString::fromUtf8("Art\0ist", 7)))
                                 + frame(4, "TALB", utf8Text("Alb")),
                             0, 200)
                 + kAudio;
         },
         {longTitle, "Art", "Alb"},
         kFromName},
        {"2.3 unsynchronised tag (UTF-16 BOM and 0xFF bytes restored)",
         [] {
             // The 0xFF bytes in both frames make unsynchronise() insert bytes that the reader
             // must take out again; there is no album frame, so the album comes from ID3v1.
             const QByteArray frames = frame(3, "TIT2", utf16BomText(QString::fromUtf8("ÿà Title"), true))
                 + frame(3, "TPE1", latin1Text("\xFF\xE0\xFF"));
             return id3v2Tag(3, unsynchronise(frames), 0x80) + kAudio + v1();
         },
         {QString::fromUtf8("ÿà Title"), QString::fromUtf8("ÿàÿ"), "V1 Album"},
         kFromV1},
        {"2.2 unsynchronised tag",
         [] { return id3v2Tag(2, unsynchronise(frame(2, "TT2", utf16BomText("T\u00FF", true))), 0x80) + kAudio; },
         {QString::fromUtf8("Tÿ"), "Band", ""},
         kFromName},
        {"2.4 frames unsynchronised one by one, with group byte and data length",
         [] {
             const QByteArray text = utf16BomText(QString::fromUtf8("ÿ Title"), true);
             // Laid out as the frame flags call for: a group byte, a four-byte syncsafe length of
             // the text before unsynchronisation, then the unsynchronised text.
             const QByteArray body = QByteArray(1, char(7)) + syncsafe(quint32(text.size())) + unsynchronise(text);
             return id3v2Tag(4, frame(4, "TIT2", body, 0x0043) + frame(4, "TPE1", latin1Text("Artist"))) + kAudio;
         },
         {QString::fromUtf8("ÿ Title"), "Artist", ""},
         kFromName},
        {"2.4 unsynchronisation flagged in the header only",
         [] { return id3v2Tag(4, frame(4, "TIT2", unsynchronise(utf16BomText("Title", true))), 0x80) + kAudio; },
         {"Title", "Band", ""},
         kFromName},
        {"2.3 extended header",
         [] { return id3v2Tag(3, bigEndian(10, 4) + QByteArray(10, '\x01') + threeFrames(3, latin1), 0x40) + kAudio; },
         kThree, kFromName},
        {"2.4 extended header",
         [] { return id3v2Tag(4, syncsafe(6) + QByteArray("\x01\x00", 2) + threeFrames(4, latin1), 0x40) + kAudio; },
         kThree, kFromName},
        {"2.4 tag at the end with a footer, before an ID3v1 tag",
         [] { return kAudio + id3v2Tag(4, threeFrames(4, utf8Text), 0x10) + v1(); }, kThree, kFromV1},
        {"2.4 tag at the very end with a footer",
         [] { return kAudio + id3v2Tag(4, threeFrames(4, utf8Text), 0x10, 64); }, kThree, kFromName},
        {"ID3v2 and ID3v1 disagree", [] { return id3v2Tag(3, threeFrames(3, latin1)) + kAudio + v1(); }, kThree,
         kFromV1},
        {"empty ID3v2 title: the ID3v1 title wins",
         [] {
             // The empty ID3v2 title is passed over for the ID3v1 one, while the ID3v2 artist
             // still wins over the ID3v1 artist.
             return id3v2Tag(3, frame(3, "TIT2", latin1Text("")) + frame(3, "TPE1", latin1Text("Artist"))) + kAudio
                 + v1();
         },
         {"V1 Title", "Artist", "V1 Album"},
         kFromV1},
        {"ID3v2 title of spaces, no ID3v1: the file name wins",
         [] {
             // Three spaces count as empty, and with no ID3v1 tag the title comes from the file
             // name.
             return id3v2Tag(4, frame(4, "TIT2", latin1Text("   ")) + frame(4, "TPE1", latin1Text("Artist"))) + kAudio;
         },
         {"Name", "Artist", ""},
         kFromName},
        {"a frame size past the end of the file",
         [] {
             // The tag claims 9,000 bytes; the artist frame claims 5,000 of which 40 are there.
             const QByteArray body = frame(3, "TIT2", latin1Text("Title"))
                 + frame(3, "TPE1", latin1Text("Artist")).left(10).replace(4, 4, bigEndian(5000, 4))
                 + QByteArray(40, 'x');
             // left(10) keeps only the artist frame's 10-byte header, whose bytes 4 to 7, its
             // size, are set to 5,000; the 40 bytes after it are all the frame has. The title
             // before it is still expected.
             return id3v2Tag(3, body, 0, 0, 9000);
         },
         {"Title", "Band", ""},
         kFromName},
        {"a frame past the tag's own end is not read",
         [] {
             // A 30-byte tag size covers the title frame but cuts through the artist frame, so the
             // artist and album come from ID3v1.
             return id3v2Tag(3, frame(3, "TIT2", latin1Text("Title")) + frame(3, "TPE1", latin1Text("Artist")), 0, 0,
                             30)
                 + kAudio + v1();
         },
         {"Title", "V1 Artist", "V1 Album"},
         kFromV1},
        {"APEv2 tag only, before ID3v1",
         [] {
             // Item keys in three different letter cases are all expected to match.
             return kAudio + apeTag({{"Title", "Ape Title"}, {"ARTIST", "Ape Artist"}, {"album", "Ape Album"}}) + v1();
         },
         {"Ape Title", "Ape Artist", "Ape Album"},
         kFromV1},
        {"APEv2 at the very end: first value only, binary items skipped",
         [] {
             // The 5,000-byte binary cover and the binary Title are skipped, the text Title after
             // them is taken, and of One\0Two only One is kept.
             return kAudio
                 + apeTag({{"Cover Art (Front)", QByteArray(5000, '\xFF'), 2},
                           {"Artist", QByteArray("One\0Two", 7)},
                           {"Title", "Binary", 2},
                           {"Title", QString::fromUtf8("Grüße").toUtf8()}});
         },
         {QString::fromUtf8("Grüße"), "One", ""},
         kFromName},
        {"field by field: ID3v2 title, APE artist, ID3v1 album",
         [] {
             // Each field comes from the first source that has it: the title from ID3v2, the
             // artist from APE and the album from ID3v1.
             return id3v2Tag(4, frame(4, "TIT2", utf8Text("V2 Title"))) + kAudio + apeTag({{"Artist", "Ape Artist"}})
                 + v1();
         },
         {"V2 Title", "Ape Artist", "V1 Album"},
         kFromV1},
        {"2.4 plain frame sizes as some writers store them",
         [] {
             // The sizes are written plainly, not syncsafe; read as syncsafe, the 300 would give
             // 172 and land inside the picture.
             return id3v2Tag(4,
                             frame(4, "APIC", QByteArray(300, '\x01'), 0, true)
                                 + frame(4, "TIT2", latin1Text("Title"), 0, true))
                 + kAudio;
         },
         {"Title", "Band", ""},
         kFromName},
        {"2.3 compressed and encrypted frames are skipped",
         [] {
             // The title frame is flagged compressed and the artist frame encrypted, so both fall
             // back to ID3v1 while the album frame is read.
             return id3v2Tag(3,
                             frame(3, "TIT2", QByteArray("\x00\x00\x00\x10xx", 6), 0x0080)
                                 + frame(3, "TPE1", latin1Text("Secret"), 0x0040)
                                 + frame(3, "TALB", latin1Text("Album")))
                 + kAudio + v1();
         },
         {"V1 Title", "V1 Artist", "Album"},
         kFromV1},
        {"version 2.5 is not read",
         [] {
             // Byte 3 of the ID3v2 header is the major version; 5 is refused, so both readings
             // give the ID3v1 texts.
             QByteArray t = id3v2Tag(4, threeFrames(4, latin1));
             t[3] = 5;
             return t + kAudio + v1();
         },
         kFromV1, kFromV1},
        {"a title longer than the limit is cut there",
         [] { return id3v2Tag(3, frame(3, "TIT2", latin1Text(QByteArray(20000, 'a')))) + kAudio; },
         {QString(int(kMaxTagTextBytes) - 1, u'a'), "Band", ""},
         kFromName},
    };
}

Texts read(clsMP3Info &info, const QString &path)
{
    // setFilename() does the reading, and the getters then return the texts it chose.
    info.setFilename(path);
    return {info.Title(), info.Artist(), info.Album()};
}

} // namespace

TEST(NewerTags, EachVersionEncodingAndPlaceThenFieldByFieldFallback)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(kFileName);
    // preferred and today are reused across rows, so each row is also read over whatever the
    // previous row left behind.
    clsMP3Info preferred, today;
    preferred.setPreferId3v2(true);
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(writeFile(path, row.bytes()));
        EXPECT_EQ(read(preferred, path), row.preferred);
        EXPECT_EQ(read(today, path), row.today);
        // Off, the fields the option never touches are today's too.
        clsMP3Info off;
        off.setFilename(path);
        EXPECT_EQ(preferred.Year(), off.Year());
        EXPECT_EQ(preferred.Genre(), off.Genre());
        EXPECT_EQ(preferred.Comment(), off.Comment());
    }
}

TEST(NewerTags, OptionOffKeepsTodaysRecordWhole)
{
    // Today's record keeps NUL padding and untrimmed fields; the option,
    // when off, must not touch them even with an ID3v2 tag in the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(kFileName);
    ASSERT_TRUE(
        writeFile(path, id3v2Tag(3, threeFrames(3, latin1)) + kAudio + id3v1("Padded", "", "", "", "", 0, '\0')));
    clsMP3Info info;
    info.setFilename(path);
    // The record keeps the 30-byte ID3v1 fields as stored: Padded plus 24 NULs, and an artist of
    // 30 NULs.
    EXPECT_EQ(info.record().Title, QStringLiteral("Padded") + QString(24, QChar(0)));
    EXPECT_EQ(info.record().Artist, QString(30, QChar(0)));
    info.setPreferId3v2(true);
    // The option takes effect only at the next setFilename(), so the file is read again.
    info.setFilename(path);
    EXPECT_EQ(info.Title(), QStringLiteral("Title"));
    // Refused paths stay empty with the option on.
    info.setFilename(dir.filePath("missing.mp3"));
    // Equal to a default TagInfo, so no field carries over from the previous file.
    EXPECT_EQ(info.record(), TagInfo{});
}

namespace {
// Counts the bytes a reader asks for.
class CountingBytes final : public TagBytes
{
public:
    // m_bytes is declared before m_memory, so it is built first and m_memory views its data;
    // holding the copy keeps that data alive as long as the object.
    explicit CountingBytes(const QByteArray &bytes) : m_bytes(bytes), m_memory(data(), std::size_t(bytes.size())) { }
    qint64 size() const override { return m_memory.size(); }
    bool readAt(qint64 offset, void *buffer, std::size_t count) const override
    {
        // Counts every request, including any that fail, before passing it on.
        bytesRead += count;
        ++reads;
        return m_memory.readAt(offset, buffer, count);
    }
    // mutable because readAt() is const, as TagBytes declares it.
    mutable std::size_t bytesRead = 0;
    mutable int reads = 0;

private:
    const unsigned char *data() const { return reinterpret_cast<const unsigned char *>(m_bytes.constData()); }
    QByteArray m_bytes;
    MemoryBytes m_memory;
};
} // namespace

TEST(NewerTags, FramesNotShownAreSkippedUnread)
{
    // A 2 MB picture in front of the text frames, and one behind them: the
    // reader jumps over the first and stops before the second.
    const QByteArray picture(2 << 20, '\x01');
    const QByteArray tag = id3v2Tag(4, frame(4, "APIC", picture) + threeFrames(4, latin1) + frame(4, "APIC", picture));
    for (bool withAudioAndV1 : {false, true}) {
        // Checked with the tag alone and with audio and an ID3v1 tag after it, so the reads must
        // stay bounded even when tags at the end are also looked for.
        const CountingBytes source(withAudioAndV1 ? tag + kAudio + v1() : tag);
        const TagTexts texts = readNewerTags(source);
        EXPECT_EQ(texts, (TagTexts{"Title", "Artist", "Album"}));
        // At most two reads and two blocks in all, so neither picture is read through.
        EXPECT_LE(source.reads, 2);
        EXPECT_LE(source.bytesRead, 2 * ByteWindow::kBlock);
    }
}

TEST(NewerTags, FrameTextEncodings)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        QString text;
    };
    // An empty body, a body with only its encoding byte and an encoding byte of 4 all give empty
    // text. A trailing odd byte of UTF-16 is dropped and a UTF-8 byte-order mark is removed. A NUL
    // pair that straddles two code units does not end the text, and encoding 2 follows a
    // little-endian mark.
    const Case cases[] = {
        {"empty body", {}, {}},
        {"encoding byte only", QByteArray(1, '\0'), {}},
        {"unknown encoding", QByteArray("\x04Title"), {}},
        {"Latin-1 without terminator", latin1Text("Abc"), "Abc"},
        {"UTF-8 byte-order mark dropped", QByteArray("\x03") + "\xEF\xBB\xBFx", "x"},
        {"UTF-16 odd last byte dropped", utf16BomText("Ab", true) + 'c', "Ab"},
        {"UTF-16 terminator at an even offset only",
         char(1) + QByteArray("\xFF\xFE\x00\x01\x41\x00\x00\x00\x42\x00", 10), QString(QChar(0x0100)) + "A"},
        {"encoding 2 honours a BOM", char(2) + QByteArray("\xFF\xFE\x41\x00", 4), "A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // id3v2FrameText takes the frame body as a pointer and a length, so each QByteArray is
        // passed through constData() and size().
        EXPECT_EQ(
            id3v2FrameText(reinterpret_cast<const unsigned char *>(c.body.constData()), std::size_t(c.body.size())),
            c.text);
    }
}
