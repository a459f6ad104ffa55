// Find missing files: entries whose files are gone pointed at the file under
// a folder whose path ends most like theirs.
#include "MissingFiles.h"
#include "NativeName.h"
#include "PlaylistModel.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PathComponents, SplitOnBothSeparatorsWithoutTheDrive)
{
    // The leading "C:" is dropped, and a UNC start keeps the server and share names as components;
    // a doubled separator yields no empty part.
    EXPECT_EQ(pathComponents(u"C:\\Music\\Band/03 - Song.mp3"), QStringList({"Music", "Band", "03 - Song.mp3"}));
    EXPECT_EQ(pathComponents(u"\\\\server\\share\\a.mp3"), QStringList({"server", "share", "a.mp3"}));
    EXPECT_EQ(pathComponents(u"/home/me//a.mp3"), QStringList({"home", "me", "a.mp3"}));
    EXPECT_EQ(pathComponents(u"Music/C:/a.mp3"), QStringList({"Music", "C:", "a.mp3"})) << "only a leading drive";
}

class MissingFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Five files under new/, each tagged "Title of" plus its file name, with artist "Band".
        // Two files named 01 - Intro.mp3 lie in different albums.
        for (const char *name :
             {"Music/Band/03 - Song.mp3", "Music/Other/Album A/01 - Intro.mp3", "Music/Other/Album B/01 - Intro.mp3",
              "Music/Mot\xC3\xB6rhead/Ace.mp3", "Music/Band/cover.jpg"})
            writeTaggedMp3(tree(name), QByteArray("Title of ") + QByteArray(name).split('/').last(), "Band");
    }
    // Maps a relative path into the new/ tree that the finder searches.
    QString tree(const QString &relative) const { return dir.filePath("new/" + relative); }

    QTemporaryDir dir;
};

TEST_F(MissingFiles, FoundByTheLongestTailAmbiguousOnesLeftAlone)
{
    const struct
    {
        const char *why;
        QByteArray entry;
        QString found; // empty: none; "?": ambiguous
    } cases[] = {
        {"a Windows path", "C:\\Music\\Band\\03 - Song.mp3", "Music/Band/03 - Song.mp3"},
        {"another drive letter", "E:\\Music\\Band\\03 - Song.mp3", "Music/Band/03 - Song.mp3"},
        {"changed case", "c:\\MUSIC\\band\\03 - SONG.MP3", "Music/Band/03 - Song.mp3"},
        {"a moved root", "/home/old/Music/Band/03 - Song.mp3", "Music/Band/03 - Song.mp3"},
        {"a file URI's drive", "/C:/Music/Band/03 - Song.mp3", "Music/Band/03 - Song.mp3"},
        {"one name in two albums", "C:\\Music\\Intro\\01 - Intro.mp3", "?"},
        {"the album tells them apart", "C:\\Other\\Album B\\01 - Intro.mp3", "Music/Other/Album B/01 - Intro.mp3"},
        {"a Windows-1252 name", "C:\\Music\\Mot\xF6rhead\\Ace.mp3", "Music/Mot\xC3\xB6rhead/Ace.mp3"},
        {"nothing to find", "C:\\Music\\Band\\04 - Gone.mp3", ""},
    };
    // Entries are made from raw bytes, in case order, so entry index i is case i.
    QStringList paths;
    for (const auto &c : cases)
        paths << fileNameFromBytes(c.entry);
    const QString present = tree("Music/Band/03 - Song.mp3");
    paths << present; // not missing: not looked for

    const FoundFiles found = findMissingFiles(paths, dir.filePath("new"));
    // missing counts the nine cases but not the present file.
    EXPECT_EQ(found.missing, int(std::size(cases)));
    // Only "one name in two albums" is ambiguous: its tail fits both albums equally. Adding "Album
    // B" to the tail makes the next case unique.
    EXPECT_EQ(found.ambiguous, 1);
    EXPECT_TRUE(found.scan.complete());
    // entries and paths run in step: entries[i] is an index into the input list, and paths[i] is
    // the file found for it.
    ASSERT_EQ(found.entries.size(), std::size_t(found.paths.size()));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].why);
        const auto at = std::find(found.entries.begin(), found.entries.end(), i);
        const QString got = at == found.entries.end() ? QString() : found.paths[at - found.entries.begin()];
        const QString want = cases[i].found;
        // The expected name goes through fileNameBytes and back, the same conversion the entries
        // went through.
        EXPECT_EQ(got, want.isEmpty() || want == "?" ? QString() : fileNameFromBytes(fileNameBytes(tree(want))));
    }
}

TEST_F(MissingFiles, NothingMissingOrNothingThere)
{
    // An entry whose file exists is not missing, so nothing is looked for.
    const FoundFiles none = findMissingFiles({tree("Music/Band/03 - Song.mp3")}, dir.filePath("new"));
    EXPECT_EQ(none.missing, 0);
    EXPECT_TRUE(none.entries.empty());
    // A search folder that does not exist still counts the entry as missing, but finds nothing and
    // marks nothing ambiguous.
    const FoundFiles empty = findMissingFiles({"C:\\Music\\a.mp3"}, dir.filePath("nothing here"));
    EXPECT_EQ(empty.missing, 1);
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_EQ(empty.ambiguous, 0);
}

// A playlist made on Windows, pointed at the folder its files now lie in:
// the entries show the found files' tags, and Save writes the new paths.
TEST_F(MissingFiles, RelocatedEntriesShowTheirFilesAndSaveTheirPaths)
{
    const QString list = dir.filePath("windows.mpl");
    // One line has a single match, one matches two albums, and one has nothing under new/.
    writeBytes(list, "C:\\Music\\Band\\03 - Song.mp3\r\nC:\\Music\\Intro\\01 - Intro.mp3\r\nD:\\Sounds\\ding.wav\r\n");
    PlaylistModel model;
    const auto tester = checkModel(model);
    ASSERT_TRUE(model.LoadPlaylist(list).ok());
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.title(1), QStringLiteral("C:\\Music\\Band\\03 - Song")) << "today's title of such an entry";
    model.setFailure(1, QStringLiteral("file not found"));
    // Bold is set as well, to show that a relocation keeps it while dropping the failure.
    model.setBold(1, PlaylistModel::TitleColumn, true);

    const FoundFiles found = findMissingFiles(model.paths(), dir.filePath("new"));
    std::vector<int> entries;
    // found.entries are indexes counted from 0 into paths(); relocateEntries takes row numbers
    // counted from 1, hence the + 1.
    for (const int i : found.entries)
        entries.push_back(i + 1);
    model.relocateEntries(entries, found.paths);

    const QString song = tree("Music/Band/03 - Song.mp3");
    // Row 1 now shows the found file's tags and path. Rows 2 and 3 are unchanged; the untagged
    // .wav row shows "Unknown" where the .mp3 row shows an empty artist.
    EXPECT_EQ(allRows(model),
              QStringList({"1|Title of 03 - Song.mp3|Band|" + song,
                           "2|C:\\Music\\Intro\\01 - Intro||C:\\Music\\Intro\\01 - Intro.mp3",
                           "3|D:\\Sounds\\ding|Unknown|D:\\Sounds\\ding.wav"}));
    EXPECT_FALSE(model.hasFailure(1)) << "the old file's failure went with it";
    EXPECT_TRUE(model.isBold(1, PlaylistModel::TitleColumn));
    ASSERT_TRUE(model.SavePlaylist(list).ok());
    // Save writes the new path as bytes, then CR LF, then row 2's old line.
    EXPECT_TRUE(readBytes(list).startsWith(fileNameBytes(song) + "\r\nC:\\Music\\Intro"));
}

} // namespace
