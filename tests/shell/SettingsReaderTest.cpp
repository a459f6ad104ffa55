#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

SkinSettings sample()
{
    SkinSettings s;
    s.playlistFontColor = qint32(0x80000008); // a system colour
    s.playlistFontName = QStringLiteral("Liberation Serif");
    s.playlistBackColor = 255;
    s.otherBackColor = 16711680;
    s.bConfirmDelete = true;
    s.bSavePlaylist = true;
    s.bSaveSettings = true;
    s.bScrollTitle = false;
    s.balance = -700;
    s.sPlayerName = QStringLiteral("  Kitchen / radio //x"); // spaces, slashes and a key-like end are kept
    return s;
}

// Every value of `s`, as the reader gives it.
StoredSkinSettings allOf(const SkinSettings &s)
{
    StoredSkinSettings r;
    r.playlistFontColor = s.playlistFontColor;
    r.playlistFontName = s.playlistFontName;
    r.playlistBackColor = s.playlistBackColor;
    r.otherBackColor = s.otherBackColor;
    r.bConfirmDelete = s.bConfirmDelete;
    r.bSavePlaylist = s.bSavePlaylist;
    r.bSaveSettings = s.bSaveSettings;
    r.bScrollTitle = s.bScrollTitle;
    r.balance = s.balance;
    r.sPlayerName = s.sPlayerName;
    return r;
}

QByteArray written() { return formatSettings(sample()); }

QByteArray withoutLine(int n)
{
    QList<QByteArray> lines = written().split('\n');
    lines.removeAt(n - 1);
    return lines.join('\n');
}

struct ReaderCase
{
    friend void PrintTo(const ReaderCase &c, std::ostream *os) { *os << c.name; }
    const char *name;
    std::function<QByteArray()> bytes;
    std::function<StoredSkinSettings()> expected;
};

const ReaderCase kReaderCases[] = {
    {"the writer's own output", written, [] { return allOf(sample()); }},
    {"a missing line", [] { return withoutLine(3); },
     [] {
         auto r = allOf(sample());
         r.playlistBackColor.reset();
         return r;
     }},
    {"CR-only line ends", [] { return written().replace("\r\n", "\r"); }, [] { return allOf(sample()); }},
    {"LF-only line ends", [] { return written().replace("\r\n", "\n"); }, [] { return allOf(sample()); }},
    {"no line end after the last line", [] { return written().chopped(2); }, [] { return allOf(sample()); }},
    {"garbage",
     [] {
         static const char bytes[] = "\x7f" "ELF\0\0\x01 // //Volume\xff\xfe\r\n\0\0 //Volume\r\nhello\r\n";
         return QByteArray(bytes, sizeof bytes - 1);
     },
     [] { return StoredSkinSettings(); }},
    {"an empty file", [] { return QByteArray(); }, [] { return StoredSkinSettings(); }},
    {"values that are no values",
     [] {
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
         StoredSkinSettings r;
         r.otherBackColor = 12;
         r.bSavePlaylist = true; // any letter case
         r.bSaveSettings = true; // a number other than 0
         r.bScrollTitle = false;
         return r;
     }},
    {"lines in another order, and the first of a key counts",
     [] {
         return QByteArray("-3000 //Volume\r\nFalse //Save Settings\r\n1 //Volume\r\nTrue //Save Settings\r\n");
     },
     [] {
         StoredSkinSettings r;
         r.balance = -3000;
         r.bSaveSettings = false;
         return r;
     }},
    {"lines past the first 8 KiB",
     [] { return QByteArray(kMaxSettingsFileBytes, 'x') + "\r\n" + written(); }, [] { return StoredSkinSettings(); }},
    {"a line cut by the limit",
     [] {
         // Whole, the last line would be read; the limit falls inside it.
         return QByteArray(kMaxSettingsFileBytes - 6, ' ') + "\r\n-5 //Volume\r\n";
     },
     [] { return StoredSkinSettings(); }},
};

class SettingsReader : public testing::TestWithParam<ReaderCase>
{
};

TEST_P(SettingsReader, ReadsWhatItCanAndLeavesTheRest)
{
    EXPECT_EQ(parseSettings(GetParam().bytes()), GetParam().expected());
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsReader, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase> &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(SettingsRoundTrip, WriteReadWriteGivesTheSameBytes)
{
    SkinSettings defaults;
    defaults.playlistFontColor = qint32(0x80000008);
    defaults.playlistFontName = QStringLiteral("MS Sans Serif");
    defaults.playlistBackColor = qint32(0x80000005);
    defaults.bSaveSettings = true;
    SkinSettings unicode = sample();
    unicode.sPlayerName = QStringLiteral("Küche \u266b ");
    unicode.playlistFontName = QStringLiteral("DejaVu Sans");
    for (const SkinSettings &s : {defaults, sample(), unicode}) {
        const QByteArray first = formatSettings(s);
        const QByteArray second = formatSettings(parseSettings(first).over(SkinSettings()));
        EXPECT_EQ(second, first);
    }
}

TEST(SettingsRoundTrip, TheFileOnDiskReadsBackAndOddFilesReadAsNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    EXPECT_EQ(ReadINIFile(folder), StoredSkinSettings()); // missing
    ASSERT_FALSE(SaveINIFile(folder, sample()).has_value());
    EXPECT_EQ(ReadINIFile(folder), allOf(sample()));

    // A 2 GiB sparse file that starts with the settings: its start is read, and only that.
    QFile huge(folder + kSettingsFileName);
    ASSERT_TRUE(huge.open(QIODevice::ReadWrite));
    ASSERT_TRUE(huge.resize(qint64(2) << 30));
    huge.close();
    EXPECT_EQ(ReadINIFile(folder), allOf(sample()));
    // A 2 GiB file of nothing but NULs holds nothing.
    ASSERT_TRUE(QFile::remove(folder + kSettingsFileName));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64(2) << 30));
    huge.close();
    EXPECT_EQ(ReadINIFile(folder), StoredSkinSettings());
    ASSERT_TRUE(QFile::remove(folder + kSettingsFileName));

    // A folder by that name is no settings file.
    ASSERT_TRUE(QDir(folder).mkdir(kSettingsFileName));
    EXPECT_EQ(ReadINIFile(folder), StoredSkinSettings());
}

} // namespace
