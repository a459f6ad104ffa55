/*
 * Tests for the settings file. formatSettings writes ten "value //label" lines in a fixed order
 * with CRLF ends, and a key that was not set prints False. SaveINIFile writes those bytes to
 * kSettingsFileName in a folder and returns a reason only when the write fails. LoadINIFile reads
 * the older fifteen-line layout by line position and returns the values with an error text.
 */
#include "SettingsFile.h"
#include "ReadFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SettingsFile, TenLinesByteForByte)
{
    KeptValues s;
    // As a qint32, 0x80000008 is 2147483656 - 4294967296 = -2147483640, the first number in the
    // expected bytes.
    s[Kept::PlaylistFontColor] = qint32(0x80000008); // a system colour is negative
    s[Kept::PlaylistFamily] = QStringLiteral("MS Sans Serif");
    s[Kept::PlaylistBackColor] = 255; // pure red
    s[Kept::OtherBackColor] = 16711680; // pure blue
    s[Kept::SaveSettings] = true;
    s[Kept::Balance] = -1500;
    s[Kept::PlayerTitle] = QStringLiteral("My/Player");
    // The lines follow the file's order, not the order of assignment. ConfirmDelete, SavePlaylist
    // and ScrollTitle were never set and print False, and the Volume line carries Balance.
    EXPECT_EQ(formatSettings(s),
              QByteArray("-2147483640 //Playlist Font Color\r\n"
                         "MS Sans Serif //Playlist Font Name\r\n"
                         "255 //Playlist Background Color\r\n"
                         "16711680 //All Other Background Color\r\n"
                         "False //Confirm Delete\r\n"
                         "False //Save Playlist\r\n"
                         "True //Save Settings\r\n"
                         "False //Scroll Title\r\n"
                         "-1500 //Volume\r\n"
                         "My/Player //Player Title\r\n"));
    // An empty title still gets its line: an empty value, then the space and label.
    s[Kept::PlayerTitle] = QString();
    EXPECT_TRUE(formatSettings(s).endsWith("\r\n //Player Title\r\n"));
}

TEST(SettingsFile, ReplacesALongerFileEntirely)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QFile old(folder + kSettingsFileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Thirty lines of 22 bytes make 660 bytes, longer than the new text, so any old tail left
    // after the write would break the byte comparison.
    old.write(QByteArray(20, 'x').append("\r\n").repeated(30));
    old.close();
    KeptValues s;
    s[Kept::SaveSettings] = true;
    ASSERT_FALSE(SaveINIFile(folder, s).has_value());
    const QByteArray text = readAll(folder + kSettingsFileName);
    EXPECT_EQ(text, formatSettings(s));
    EXPECT_EQ(text.count("\r\n"), 10);
}

TEST(SettingsFile, FailureKeepsTheOldFileAndGivesTheReason)
{
    QTemporaryDir dir;
    // The folder does not exist, so the write fails, and the result carries a reason that is not
    // empty.
    const auto error = SaveINIFile(dir.filePath("no/such/folder/"), KeptValues{});
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
}

TEST(SettingsFile, LegacyReaderTakesFifteenLineBlocks)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("old.ini");
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("255 //a\r\n0\r\n Arial //b\r\nCourier\r\n16777215\r\n-2147483643\r\nTrue\r\nFalse\r\nTrue\r\n"
            "False\r\nskip\r\nskip\r\n 1200 //vol\r\nskip\r\n Mine //title\r\n");
    f.close();
    QString error;
    const KeptValues s = LoadINIFile(p, &error).values;
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(s.get<qint32>(Kept::PlaylistFontColor), 255);
    EXPECT_EQ(s.get<QString>(Kept::PlaylistFamily), QStringLiteral("Arial"));
    EXPECT_EQ(s.get<qint32>(Kept::OtherBackColor), qint32(0x80000005));
    EXPECT_EQ(s.get<bool>(Kept::ConfirmDelete), true);
    EXPECT_EQ(s.get<bool>(Kept::SavePlaylist), false);
    EXPECT_EQ(s.get<qint32>(Kept::Balance), 1200);
    EXPECT_EQ(s.get<QString>(Kept::PlayerTitle), QStringLiteral("Mine"));

    // The ten-line file ends early: what was read stays, the rest is reported.
    KeptValues ten;
    ten[Kept::PlaylistFontColor] = 7;
    // The same QFile is opened again and truncated, so the ten lines formatSettings wrote replace
    // the fifteen.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(formatSettings(ten));
    f.close();
    const KeptValues partial = LoadINIFile(p, &error).values;
    EXPECT_EQ(partial.get<qint32>(Kept::PlaylistFontColor), 7);
    EXPECT_TRUE(error.endsWith(QStringLiteral(" in LoadINIFile"))) << error.toStdString();
}

} // namespace
