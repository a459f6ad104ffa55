/*
 * Runs the built velmora info tool as a child process and checks what it prints. With --json it
 * writes one JSON object per named file, in argument order, with the file name, a tag record, a
 * stream record and a refresh flag, and the keys in a fixed order. A missing file still gets its
 * own line, and the exit code stays 0. Without options it prints a text listing. No arguments, or
 * an unknown option, give exit code 2.
 */
#include "TagFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The exit code and the captured standard output of one run.
struct ToolRun
{
    int exitCode;
    QByteArray out;
};

// Starts the tool at the path fixed when the tests are built and waits up to 20 seconds. A timeout
// marks the test failed, but the run's exit code and output are still returned, so the checks that
// follow still report.
ToolRun velmoraInfo(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VELMORA_INFO_PATH), args);
    EXPECT_TRUE(p.waitForFinished(20000));
    return {p.exitCode(), p.readAllStandardOutput()};
}

// Collects each `"Name": ` key in the order it appears in the text, including keys of nested
// objects. Parsing into a QJsonObject sorts keys and would lose this order. The pattern needs
// letter-only keys followed by a colon and one space.
QStringList keysInOrder(const QByteArray &objectText)
{
    QStringList keys;
    static const QRegularExpression key(QStringLiteral("\"([A-Za-z]+)\": "));
    for (auto it = key.globalMatch(QString::fromUtf8(objectText)); it.hasNext();)
        keys << it.next().captured(1);
    return keys;
}

TEST(VelmoraInfo, JsonLinePerFileInOrder)
{
    QTemporaryDir dir;
    const QString tagged = dir.filePath("tagged.mp3");
    // 50000 zero bytes that begin with an MPEG frame header. The checks below on BitRate 128000
    // and Original rely on this header.
    QByteArray bytes(50000, '\0');
    bytes.replace(0, 4, QByteArray::fromHex("FFFB9044"));
    // 0xE9 is é in Windows-1252. NUL padding leaves 26 NUL bytes after the 4-character title.
    // Genre 147 is the last named genre, Synth Pop. The file is 50000 + 128 = 50128 bytes.
    bytes += fixtures::id3v1("Caf\xE9", "Band", {}, "1999", {}, 147, '\0');
    ASSERT_TRUE(fixtures::writeFile(tagged, bytes));
    const QString missing = dir.filePath("missing.mp3");

    const ToolRun r = velmoraInfo({QStringLiteral("--json"), tagged, missing});
    EXPECT_EQ(r.exitCode, 0);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);

    const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(first["file"].toString(), tagged);
    // The tag record keeps all 30 characters, NULs included, while the stream copy below drops
    // them.
    EXPECT_EQ(first["tag"]["Title"].toString(), QString::fromUtf8("Café") + QString(26, QChar(u'\0')));
    EXPECT_EQ(first["tag"]["Genre"].toString(), QStringLiteral("Synth Pop"));
    EXPECT_EQ(first["stream"]["Title"].toString(), QString::fromUtf8("Café"));
    EXPECT_EQ(first["stream"]["BitRate"].toInt(), 128000);
    EXPECT_EQ(first["stream"]["Original"].toBool(), true);
    EXPECT_EQ(first["stream"]["FileSize"].toInt(), 50128);
    EXPECT_TRUE(first["refresh"].toBool());
    EXPECT_TRUE(lines[0].contains("\\u0000"));

    // Filename through Genre appear twice: first inside tag, then again inside stream, ahead of
    // the MPEG frame fields.
    EXPECT_EQ(keysInOrder(lines[0]),
              QStringList({"file",
                           "tag",
                           "Filename",
                           "Title",
                           "Artist",
                           "Album",
                           "Year",
                           "Comment",
                           "Genre",
                           "stream",
                           "Filename",
                           "Title",
                           "Artist",
                           "Album",
                           "Year",
                           "Comment",
                           "Genre",
                           "Version",
                           "VersionText",
                           "Layer",
                           "LayerText",
                           "BitRate",
                           "Frequency",
                           "ChannelMode",
                           "ChannelModeText",
                           "ChannelModeExtention",
                           "Padding",
                           "PrivateBit",
                           "CRCProtected",
                           "Copyright",
                           "Original",
                           "Emphasis",
                           "EmphasisText",
                           "FrameSize",
                           "Frames",
                           "seconds",
                           "FileSize",
                           "refresh"}));

    const QJsonObject second = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(second["file"].toString(), missing);
    // The missing file's stream fields hold values not read from any file, here a bit rate of
    // 12800, and refresh is false.
    EXPECT_EQ(second["stream"]["BitRate"].toInt(), 12800);
    EXPECT_FALSE(second["refresh"].toBool());
}

TEST(VelmoraInfo, ListingAndUsage)
{
    QTemporaryDir dir;
    // The file is untagged, so the listing takes Artist and Title from the "Artist - NN - Title"
    // name. Labels are padded to one column width.
    const QString f = dir.filePath("Band - 02 - Song.mp3");
    ASSERT_TRUE(fixtures::writeFile(f, QByteArray(100, 'x')));
    const ToolRun listing = velmoraInfo({f});
    EXPECT_EQ(listing.exitCode, 0);
    EXPECT_TRUE(listing.out.contains("Title:    Song"));
    EXPECT_TRUE(listing.out.contains("Artist:   Band"));

    EXPECT_EQ(velmoraInfo({}).exitCode, 2);
    EXPECT_EQ(velmoraInfo({QStringLiteral("--bogus"), f}).exitCode, 2);
}

} // namespace
