/*
 * Tests for parseSettings, the reader of the ten-line settings file, through a table of inputs.
 * Each input pairs a byte producer with the values it should give. The cases show that lines are
 * matched by their "//" label, not by position. Values that do not parse are dropped, and the
 * first line for a key wins. Nothing past kMaxSettingsFileBytes is read. Round-trip tests check
 * that writing, reading and writing again gives the same bytes. ReadINIFile on disk reads a
 * missing file, a 2 GiB file or a folder without failing.
 */
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A value for every line of the file.
KeptValues sample()
{
    KeptValues s;
    s[Kept::PlaylistFontColor] = qint32(0x80000008); // a system colour
    s[Kept::PlaylistFamily] = QStringLiteral("Liberation Serif");
    s[Kept::PlaylistBackColor] = 255;
    s[Kept::OtherBackColor] = 16711680;
    s[Kept::ConfirmDelete] = true;
    s[Kept::SavePlaylist] = true;
    s[Kept::SaveSettings] = true;
    s[Kept::ScrollTitle] = false;
    s[Kept::Balance] = -700;
    s[Kept::PlayerTitle] = QStringLiteral("  Kitchen / radio //x"); // spaces, slashes and a key-like end are kept
    return s;
}

// The writer's own output for sample(), the base that most table cases alter.
QByteArray written() { return formatSettings(sample()); }

QByteArray withoutLine(int n)
{
    // The split is at LF alone, so each piece keeps its CR, and joining with LF restores the CRLF
    // ends. n counts from 1: withoutLine(3) drops the third line, Playlist Background Color.
    QList<QByteArray> lines = written().split('\n');
    lines.removeAt(n - 1);
    return lines.join('\n');
}

// PrintTo makes gtest print a case by its name, not by its two functions.
struct ReaderCase
{
    friend void PrintTo(const ReaderCase &c, std::ostream *os) { *os << c.name; }
    const char *name;
    std::function<QByteArray()> bytes;
    std::function<KeptValues()> expected;
};

const ReaderCase kReaderCases[] = {
    {"the writer's own output", written, [] { return sample(); }},
    {"a missing line", [] { return withoutLine(3); },
     [] {
         auto r = sample();
         // The one change from sample(): the key of the dropped line holds an empty KeptValue.
         r[Kept::PlaylistBackColor] = KeptValue();
         return r;
     }},
    {"CR-only line ends", [] { return written().replace("\r\n", "\r"); }, [] { return sample(); }},
    {"LF-only line ends", [] { return written().replace("\r\n", "\n"); }, [] { return sample(); }},
    {"no line end after the last line", [] { return written().chopped(2); }, [] { return sample(); }},
    {"garbage",
     [] {
         // The string holds NUL bytes, so its length is given from sizeof, minus the terminating
         // NUL. A constructor from a bare C string would stop at the first NUL.
         static const char bytes[] = "\x7f"
                                     "ELF\0\0\x01 // //Volume\xff\xfe\r\n\0\0 //Volume\r\nhello\r\n";
         return QByteArray(bytes, sizeof bytes - 1);
     },
     [] { return KeptValues(); }},
    {"an empty file", [] { return QByteArray(); }, [] { return KeptValues(); }},
    {"values that are no values",
     [] {
         // Each line has a known label but a doubtful value: a word for a colour, a blank family,
         // 4294967296 just past the qint32 range, "maybe" for a flag, and 3001 for Volume.
         return QByteArray("red //Playlist Font Color\r\n"
                           "   //Playlist Font Name\r\n"
                           "4294967296 //Playlist Background Color\r\n"
                           "12 //All Other Background Color\r\n"
                           "maybe //Confirm Delete\r\n"
                           "true //Save Playlist\r\n"
                           "-1 //Save Settings\r\n"
                           "0 //Scroll Title\r\n"
                           "3001 //Volume\r\n");
     },
     [] {
         // Only these four survive: the colour 12, and the flags "true", "-1" and "0".
         KeptValues r;
         r[Kept::OtherBackColor] = 12;
         r[Kept::SavePlaylist] = true; // any letter case
         r[Kept::SaveSettings] = true; // a number other than 0
         r[Kept::ScrollTitle] = false;
         return r;
     }},
    {"lines in another order, and the first of a key counts",
     [] { return QByteArray("-3000 //Volume\r\nFalse //Save Settings\r\n1 //Volume\r\nTrue //Save Settings\r\n"); },
     [] {
         // The first Volume (-3000) and the first Save Settings (False) are kept. The later
         // duplicates are ignored.
         KeptValues r;
         r[Kept::Balance] = -3000;
         r[Kept::SaveSettings] = false;
         return r;
     }},
    {"lines past the first 8 KiB", [] { return QByteArray(kMaxSettingsFileBytes, 'x') + "\r\n" + written(); },
     [] { return KeptValues(); }},
    {"a line cut by the limit",
     [] {
         // Whole, the last line would be read; the limit falls inside it.
         return QByteArray(kMaxSettingsFileBytes - 6, ' ') + "\r\n-5 //Volume\r\n";
     },
     [] { return KeptValues(); }},
};

class SettingsReader : public testing::TestWithParam<ReaderCase>
{ };

TEST_P(SettingsReader, ReadsWhatItCanAndLeavesTheRest)
{
    // Both functions are called here, so each case builds its bytes and expected values only when
    // it runs.
    EXPECT_EQ(parseSettings(GetParam().bytes()), GetParam().expected());
}

// gtest parameter names accept only letters, digits and underscores. Every other character becomes
// '_', so "an empty file" becomes "an_empty_file".
INSTANTIATE_TEST_SUITE_P(Files, SettingsReader, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase> &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Bytes are compared, not values, so any change the reader makes to a value shows as a difference.
TEST(SettingsRoundTrip, WriteReadWriteGivesTheSameBytes)
{
    KeptValues defaults;
    defaults[Kept::PlaylistFontColor] = qint32(0x80000008);
    defaults[Kept::PlaylistFamily] = QStringLiteral("MS Sans Serif");
    defaults[Kept::PlaylistBackColor] = qint32(0x80000005);
    defaults[Kept::SaveSettings] = true;
    KeptValues unicode = sample();
    // Non-ASCII characters and a trailing space in the title must come through the write and the
    // read unchanged.
    unicode[Kept::PlayerTitle] = QStringLiteral("Küche \u266b ");
    unicode[Kept::PlaylistFamily] = QStringLiteral("DejaVu Sans");
    for (const KeptValues &s : {defaults, sample(), unicode}) {
        const QByteArray first = formatSettings(s);
        const QByteArray second = formatSettings(parseSettings(first));
        EXPECT_EQ(second, first);
    }
}

TEST(SettingsRoundTrip, TheFileOnDiskReadsBackAndOddFilesReadAsNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // A missing file reads as empty values.
    EXPECT_EQ(ReadINIFile(folder), KeptValues()); // missing
    ASSERT_FALSE(SaveINIFile(folder, sample()).has_value());
    EXPECT_EQ(ReadINIFile(folder), sample());

    // A 2 GiB sparse file that starts with the settings: its start is read, and only that.
    QFile huge(folder + kSettingsFileName);
    ASSERT_TRUE(huge.open(QIODevice::ReadWrite));
    // qint64(2) << 30 is 2147483648 bytes. The file keeps the settings at its start and gains a
    // zero-filled tail, and the start is still read as sample().
    ASSERT_TRUE(huge.resize(qint64(2) << 30));
    huge.close();
    EXPECT_EQ(ReadINIFile(folder), sample());
    // A 2 GiB file of nothing but NULs holds nothing.
    ASSERT_TRUE(QFile::remove(folder + kSettingsFileName));
    // After the remove, WriteOnly creates a new empty file, so the resize leaves only NUL bytes.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64(2) << 30));
    huge.close();
    EXPECT_EQ(ReadINIFile(folder), KeptValues());
    ASSERT_TRUE(QFile::remove(folder + kSettingsFileName));

    // A folder by that name is no settings file.
    ASSERT_TRUE(QDir(folder).mkdir(kSettingsFileName));
    EXPECT_EQ(ReadINIFile(folder), KeptValues());
}

} // namespace
