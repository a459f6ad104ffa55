/*
 * Tests clsMP3Info's ID3v1 reading. A tag is taken from the last 128 bytes only when they start
 * with exactly "TAG". Fields are decoded as Windows-1252 and stored untrimmed, and only the
 * getters trim spaces. The genre byte maps through a 148-name table. A name must hold an MPEG
 * extension, and an untagged or unreadable file falls back to the "Artist - NN - Title" file name.
 * Every setFilename replaces the whole record, and each test gets a fresh temporary folder and
 * reader.
 */
#include "TagFixtures.h"
#include "GenreTable.h"
#include "Windows1252.h"
#include "clsMP3Info.h"
#include "Unprivileged.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using fixtures::id3v1;
using fixtures::writeFile;

namespace {

class TagReader : public testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // A failed write fails the test but still returns the path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString p = path(name);
        EXPECT_TRUE(writeFile(p, bytes));
        return p;
    }
    QTemporaryDir dir;
    clsMP3Info info;
};

TEST_F(TagReader, ReadsAllFieldsOfATagAfterAudio)
{
    // The tag follows 5000 bytes of other data, so it is found at the end, not the start. Genre 17
    // maps to Rock.
    info.setFilename(write(
        "song.mp3", QByteArray(5000, '\x55') + id3v1("  Yesterday", "The Beatles", "Help!", "1965", "remastered", 17)));
    EXPECT_EQ(info.Title(), QStringLiteral("Yesterday"));
    EXPECT_EQ(info.Artist(), QStringLiteral("The Beatles"));
    EXPECT_EQ(info.Album(), QStringLiteral("Help!"));
    EXPECT_EQ(info.Year(), QStringLiteral("1965"));
    EXPECT_EQ(info.Comment(), QStringLiteral("remastered"));
    EXPECT_EQ(info.Genre(), QStringLiteral("Rock"));
    // Stored untrimmed; only the getters trim.
    EXPECT_EQ(info.record().Title, QStringLiteral("  Yesterday") + QString(19, u' '));
}

TEST_F(TagReader, TrimsOnlySpacesAndKeepsNuls)
{
    // NUL padding is kept: 9 letters plus 21 NULs make 30 characters.
    info.setFilename(write("nul.mp3", id3v1("Yesterday", "", "", "", "", 0, '\0')));
    EXPECT_EQ(info.Title(), QStringLiteral("Yesterday") + QString(21, QChar(u'\0')));
    EXPECT_EQ(info.Artist(), QString(30, QChar(u'\0')));

    // Only spaces are trimmed; the leading tab stays.
    info.setFilename(write("spaces.mp3", id3v1(QByteArray(30, ' '), "\tTabbed")));
    EXPECT_TRUE(info.Title().isEmpty());
    EXPECT_EQ(info.Artist(), QStringLiteral("\tTabbed"));
}

TEST_F(TagReader, DecodesBytesAsWindows1252)
{
    // 0x80 becomes € and 0x9F becomes Ÿ. The bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the
    // control characters with the same numbers.
    info.setFilename(write("cp.mp3", id3v1("Caf\xE9 \x80 \x81\x8D\x8F\x90\x9D \x9F", "")));
    EXPECT_EQ(info.Title(), QString::fromUtf8("Café € \u0081\u008D\u008F\u0090\u009D Ÿ"));
}

TEST_F(TagReader, TagNeedsTheExactMarkerAndAFullBlock)
{
    // Exactly 128 bytes is read whole as the tag.
    info.setFilename(write("exact.mp3", id3v1("Whole", "File")));
    EXPECT_EQ(info.Title(), QStringLiteral("Whole"));
    // 127 bytes: untagged even though it begins with TAG; the name decides.
    info.setFilename(write("Band - 01 - Short.mp3", id3v1("Whole", "File").left(127)));
    EXPECT_EQ(info.Title(), QStringLiteral("Short"));
    EXPECT_EQ(info.Artist(), QStringLiteral("Band"));
    // The marker is case-sensitive.
    QByteArray lower = id3v1("Whole", "File");
    lower.replace(0, 3, "tag");
    info.setFilename(write("Lower - 03 - Marker.mp3", lower));
    EXPECT_EQ(info.Title(), QStringLiteral("Marker"));
    EXPECT_EQ(info.Artist(), QStringLiteral("Lower"));
    EXPECT_TRUE(info.Genre().isEmpty());
}

TEST_F(TagReader, GenreByteBounds)
{
    const struct
    {
        unsigned char byte;
        const char *name;
    } cases[] = {{0, "Blues"}, {12, "Other"}, {67, "Phychedelic"}, {117, "power Ballad"}, {147, "Synth Pop"},
                 {148, ""},    {255, ""}};
    for (const auto &c : cases) {
        info.setFilename(write("g.mp3", id3v1("T", "A", {}, {}, {}, c.byte)));
        EXPECT_EQ(info.Genre(), QString::fromLatin1(c.name)) << int(c.byte);
    }
    // 148 names, for bytes 0 to 147.
    EXPECT_EQ(genreNames().size(), 148);
}

TEST_F(TagReader, AcceptanceLooksForAnMpegExtensionAnywhereInTheName)
{
    const QByteArray tagged = id3v1("Title", "Artist");
    const struct
    {
        const char *name;
        bool accepted;
    } cases[] = {{"track.MP2", true},  {"track.Mp1", true}, {"a.mp3s.wav", true},
                 {"track.wav", false}, {"trackmp3", false}, {"track.mp4", false},
                 {"track.mp0", false}, {"x.mP3.txt", true}, {"a.m.p3", false}};
    for (const auto &c : cases) {
        info.setFilename(write(QString::fromLatin1(c.name), tagged));
        EXPECT_EQ(info.Title(), c.accepted ? QStringLiteral("Title") : QString()) << c.name;
        EXPECT_EQ(info.Filename(), path(QString::fromLatin1(c.name)));
    }
    // A folder is not a file, even with a fitting name.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3"));
    info.setFilename(path("folder.mp3"));
    // A folder leaves the record empty, even with an MPEG name.
    EXPECT_TRUE(info.record() == TagInfo{});
}

TEST_F(TagReader, EachFileReplacesTheWholeRecord)
{
    info.setFilename(write("full.mp3", id3v1("T", "A", "Al", "1999", "C", 3)));
    ASSERT_EQ(info.Genre(), QStringLiteral("Dance"));
    const QString missing = path("Gone - 01 - Away.mp3");
    // A missing file clears every field, but Filename still reports the path given.
    info.setFilename(missing);
    EXPECT_TRUE(info.record() == TagInfo{});
    EXPECT_EQ(info.Filename(), missing);
}

TEST_F(TagReader, UnreadableFileCountsAsUntagged)
{
    const QString p = write("Locked - 02 - Out.mp3", QByteArray(200, 'x') + id3v1("Hidden", "Tag"));
    // Mode 0 makes the file unreadable. The read then runs through runUnprivileged, since a
    // process with root rights could still open it.
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0), 0);
    runUnprivileged(dir.path(), [&] {
        info.setFilename(p);
        EXPECT_EQ(info.Title(), QStringLiteral("Out"));
        EXPECT_EQ(info.Artist(), QStringLiteral("Locked"));
    });
}

TEST_F(TagReader, FifoIsNotReadAndDoesNotBlock)
{
    const QString p = path("pipe.mp3");
    // Opening a FIFO for reading would wait for a writer, so this test would hang unless the
    // reader refuses it before opening.
    ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
    info.setFilename(p);
    EXPECT_TRUE(info.record() == TagInfo{});
}

} // namespace
