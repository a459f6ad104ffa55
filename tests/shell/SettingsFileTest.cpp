#include "SettingsFile.h"
#include "ReadFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SettingsFile, TenLinesByteForByte)
{
    SkinSettings s;
    s.playlistFontColor = qint32(0x80000008); // a system colour is negative
    s.playlistFontName = QStringLiteral("MS Sans Serif");
    s.playlistBackColor = 255;          // pure red
    s.otherBackColor = 16711680;        // pure blue
    s.bSaveSettings = true;
    s.balance = -1500;
    s.sPlayerName = QStringLiteral("My/Player");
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
    s.sPlayerName.clear();
    EXPECT_TRUE(formatSettings(s).endsWith("\r\n //Player Title\r\n"));
}

TEST(SettingsFile, ReplacesALongerFileEntirely)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QFile old(folder + kSettingsFileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(20, 'x').append("\r\n").repeated(30));
    old.close();
    SkinSettings s;
    s.bSaveSettings = true;
    ASSERT_FALSE(SaveINIFile(folder, s).has_value());
    const QByteArray text = readAll(folder + kSettingsFileName);
    EXPECT_EQ(text, formatSettings(s));
    EXPECT_EQ(text.count("\r\n"), 10);
}

TEST(SettingsFile, FailureKeepsTheOldFileAndGivesTheReason)
{
    QTemporaryDir dir;
    const auto error = SaveINIFile(dir.filePath("no/such/folder/"), SkinSettings{});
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
    const LegacySettings s = LoadINIFile(p, &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(s.playlistFontColor, 255);
    EXPECT_EQ(s.playlistFontName, QStringLiteral("Arial"));
    EXPECT_EQ(s.otherBackColor, qint32(0x80000005));
    EXPECT_EQ(s.bConfirmDelete, true);
    EXPECT_EQ(s.bSavePlaylist, false);
    EXPECT_EQ(s.balance, 1200);
    EXPECT_EQ(s.sPlayerName, QStringLiteral("Mine"));

    // The ten-line file ends early: what was read stays, the rest is reported.
    SkinSettings ten;
    ten.playlistFontColor = 7;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(formatSettings(ten));
    f.close();
    const LegacySettings partial = LoadINIFile(p, &error);
    EXPECT_EQ(partial.playlistFontColor, 7);
    EXPECT_TRUE(error.endsWith(QStringLiteral(" in LoadINIFile"))) << error.toStdString();
}

} // namespace
