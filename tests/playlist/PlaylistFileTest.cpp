/*
 * Tests the playlist file format of PlaylistModel. SavePlaylist writes each entry's path on its
 * own CR LF line, and LoadPlaylist reads the lines back through addFile. Each result is a
 * PlaylistFileStatus carrying a code and a message. The fixture gives each test a fresh temporary
 * folder, a model watched by an item-model tester, and a record of every position sent with
 * playlistFileLoaded, so a test can check which entry a load made current. PlaylistSaveFailure
 * adds 200 entries and an old playlist file, and each failed save must leave only that old file in
 * the folder.
 */
#include "NativeName.h"
#include "PlaylistModel.h"
#include "TestFiles.h"
#include "Unprivileged.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PlaylistFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Records every position the model reports after a load: a successful load onto a
        // non-empty list is expected to give exactly {1}, and a failed load nothing.
        QObject::connect(&model, &PlaylistModel::playlistFileLoaded,
                         [this](int position) { selected.push_back(position); });
    }
    QString file(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    PlaylistModel model;
    // Declared after model, so it is built on a model that already exists and, destroyed first,
    // never outlives it.
    std::unique_ptr<QAbstractItemModelTester> tester = checkModel(model);
    std::vector<int> selected;
};

TEST_F(PlaylistFileTest, SaveWritesOnePathPerCrLfLine)
{
    // A space and an upper-case extension both pass addFile, and the saved bytes keep each path
    // exactly as given.
    for (const char *p : {"/m/a.mp3", "/m/b b.wav", "/m/c.MID"})
        ASSERT_TRUE(model.addFile(p));
    ASSERT_TRUE(model.SavePlaylist(file("list.mpl")).ok());
    // Every line, the last included, ends in CR LF, with no header or other text.
    EXPECT_EQ(readBytes(file("list.mpl")), QByteArray("/m/a.mp3\r\n/m/b b.wav\r\n/m/c.MID\r\n"));
    // Saving leaves the list itself unchanged.
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(PlaylistFileTest, SavingAnEmptyListTruncatesToZeroBytes)
{
    // The old content is longer than the empty result, so this checks that the file is truncated
    // rather than overwritten from the start.
    writeBytes(file("list.mpl"), "old content\r\n");
    ASSERT_TRUE(model.SavePlaylist(file("list.mpl")).ok());
    EXPECT_EQ(readBytes(file("list.mpl")), QByteArray());
}

TEST_F(PlaylistFileTest, LoadSkipsWhatAddSongRefusesAndMakesEntryOneCurrent)
{
    ASSERT_TRUE(model.addFile("/m/1.wav"));
    ASSERT_TRUE(model.addFile("/m/2.wav"));
    // Traced: x.mp3 is added, the empty line is skipped, notes.txt is refused, and "/m/y.wav "
    // keeps its trailing space, so it is refused too. Only z.wav follows, and loaded rows go after
    // the two that were already there.
    writeBytes(file("list.mpl"), "/m/x.mp3\r\n\r\n/m/notes.txt\r\n/m/y.wav \r\n/m/z.wav\r\n");
    const PlaylistFileStatus status = model.LoadPlaylist(file("list.mpl"));
    ASSERT_TRUE(status.ok()) << status.message.toStdString();
    EXPECT_EQ(allRows(model),
              (QStringList{"1|/m/1|Unknown|/m/1.wav", "2|/m/2|Unknown|/m/2.wav", "3|x||/m/x.mp3",
                           "4|/m/z|Unknown|/m/z.wav"}));
    // The position is entry 1 of the whole list, not row 3 where the loaded rows begin.
    EXPECT_EQ(selected, std::vector<int>{1});
}

TEST_F(PlaylistFileTest, LoadOfAFileThatAddsNothingStillSelectsEntryOne)
{
    ASSERT_TRUE(model.addFile("/m/1.wav"));
    writeBytes(file("empty.mpl"), "");
    // A file with no lines is still a successful load, and entry 1 is selected because the list
    // already had one.
    ASSERT_TRUE(model.LoadPlaylist(file("empty.mpl")).ok());
    EXPECT_EQ(selected, std::vector<int>{1});
    PlaylistModel empty;
    int calls = 0;
    QObject::connect(&empty, &PlaylistModel::playlistFileLoaded, [&](int) { ++calls; });
    // The signal depends on the list having an entry 1, not on anything being added.
    ASSERT_TRUE(empty.LoadPlaylist(file("empty.mpl")).ok());
    EXPECT_EQ(calls, 0) << "an empty list has no entry 1";
}

TEST_F(PlaylistFileTest, WhatCannotBeReadChangesNothing)
{
    ASSERT_TRUE(model.addFile("/m/1.wav"));
    // A folder bearing a playlist's name must load like a missing file.
    QDir().mkpath(file("folder.mpl"));
    writeBytes(file(".hidden.mpl"), "/m/h.wav\r\n");
    struct Case
    {
        const char *name;
        QString path;
        PlaylistFileStatus::Code code;
    } cases[] = {
        {"missing", file("missing.mpl"), PlaylistFileStatus::Code::NotFound},
        {"a folder", file("folder.mpl"), PlaylistFileStatus::Code::NotFound},
        {"hidden file counts as missing", file(".hidden.mpl"), PlaylistFileStatus::Code::NotFound},
        {"empty path", QString(), PlaylistFileStatus::Code::NotFound},
    };
    // Each case must report a non-empty message and leave both the rows and the selection as they
    // were.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlaylistFileStatus status = model.LoadPlaylist(c.path);
        EXPECT_EQ(status.code, c.code);
        EXPECT_FALSE(status.message.isEmpty());
        EXPECT_EQ(allRows(model), QStringList{"1|/m/1|Unknown|/m/1.wav"});
        EXPECT_TRUE(selected.empty());
    }
}

TEST_F(PlaylistFileTest, UnreadableFileIsReportedWithTheSystemsReason)
{
    writeBytes(file("locked.mpl"), "/m/a.wav\r\n");
    // The owner may write but not read, so opening for reading fails with a permission error.
    ASSERT_TRUE(QFile::setPermissions(file("locked.mpl"), QFileDevice::WriteOwner));
    runUnprivileged(dir.path(), [&] {
        const PlaylistFileStatus status = model.LoadPlaylist(file("locked.mpl"));
        EXPECT_EQ(status.code, PlaylistFileStatus::Code::ReadFailed);
        // "ermission" matches the message whether it starts with an upper- or lower-case P.
        EXPECT_TRUE(status.message.contains("ermission")) << status.message.toStdString();
        // The model was empty before, and a failed read adds nothing.
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_TRUE(selected.empty());
    });
}

// A playlist made on Windows names "café.wav" in Windows-1252 bytes; the file
// here carries its name in UTF-8. Only a line that is no valid UTF-8 and
// names an existing file that way is read as Windows-1252.
TEST_F(PlaylistFileTest, WindowsMadeLinesFindTheirFiles)
{
    const QString cafe = file(QStringLiteral("caf\u00e9.wav"));
    writeBytes(cafe, "RIFF");
    // The folder's name in file-system bytes with a trailing slash, prefixed to each raw line so
    // every line names a file in this temporary folder.
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    writeBytes(file("list.mpl"),
               folder + "caf\xe9.wav\r\n" // Windows-1252, the file exists
                   + folder + "gone\xe9.wav\r\n" // Windows-1252, no such file
                   + folder + "caf\xc3\xa9.wav\r\n"); // UTF-8
    ASSERT_TRUE(model.LoadPlaylist(file("list.mpl")).ok());
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.path(1), cafe);
    EXPECT_EQ(fileNameBytes(model.path(2)), folder + "gone\xe9.wav"); // no file, no guess: the bytes stay
    // The UTF-8 line and the Windows-1252 line that names an existing file resolve to the same
    // path.
    EXPECT_EQ(model.path(3), cafe);
}

TEST(PlaylistLines, EveryLineEndReadsAsALine)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"mixed, last line unterminated", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"CR CR LF is an empty line", "a\r\r\nb", {"a", "", "b"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"spaces kept", " a \r\n", {" a "}},
        {"empty file", "", {}},
        {"only a line end", "\r\n", {""}},
        {"UTF-8", "/m/\xc3\xa9t\xc3\xa9.mp3\r\n", {u"/m/été.mp3"_qs}},
    };
    // CR LF, lone LF and lone CR each end one line. CR LF counts once only when LF directly
    // follows the CR, so "a\r\r\nb" gives a, an empty line, then b. An unterminated last line
    // still counts, empty input gives no lines, and text is decoded as UTF-8 with no trimming.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitPlaylistLines(c.bytes), c.lines);
    }
}

TEST_F(PlaylistFileTest, SavedListReadsBackPathForPath)
{
    const QStringList names = {"with space.mp3", u"été – Grüße.wav"_qs, u"日本語.mid"_qs, "semi;colon.MP3",
                               "tab\there.wav"};
    QStringList paths;
    for (const QString &name : names) {
        // The names hold spaces, non-ASCII letters, a semicolon and a tab, none of them a line
        // break, so every one of them can be saved.
        paths.append(file("music/" + name));
        // MP3 files get tags so their titles and artists come from the file, and the rest get a
        // minimal "RIFF" body.
        if (name.endsWith("mp3", Qt::CaseInsensitive))
            writeTaggedMp3(paths.last(), "Title " + name.left(4).toUtf8(), "Artist");
        else
            writeBytes(paths.last(), "RIFF");
        ASSERT_TRUE(model.addFile(paths.last()));
    }
    const QStringList before = allRows(model);
    ASSERT_TRUE(model.SavePlaylist(file("round.mpl")).ok());

    PlaylistModel reloaded;
    ASSERT_TRUE(reloaded.LoadPlaylist(file("round.mpl")).ok());
    EXPECT_EQ(reloaded.paths(), paths);
    EXPECT_EQ(allRows(reloaded), before) << "titles and artists are read again from the files";
    ASSERT_TRUE(reloaded.SavePlaylist(file("again.mpl")).ok());
    // A second save of the reloaded list is byte-identical, so load followed by save changes
    // nothing.
    EXPECT_EQ(readBytes(file("again.mpl")), readBytes(file("round.mpl")));
}

class PlaylistSaveFailure : public PlaylistFileTest
{
protected:
    void SetUp() override
    {
        PlaylistFileTest::SetUp();
        // Paths of 28 to 32 bytes per line make the saved text 6180 bytes, well above the
        // 1000-byte size limit used below.
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(model.addFile(QStringLiteral("/music/folder %1/song %1.wav").arg(i)));
        writeBytes(file("keep.mpl"), "old\r\n");
    }
    // Nothing but the old file may be left in the folder.
    void expectOnlyTheOldFile()
    {
        EXPECT_EQ(readBytes(file("keep.mpl")), QByteArray("old\r\n"));
        // Listing hidden files too catches a leftover temporary file beside the target.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.mpl"});
    }
};

TEST_F(PlaylistSaveFailure, FullDiskKeepsTheOldFile)
{
    // A file-size limit makes writes fail with EFBIG, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ignoring SIGXFSZ lets the over-limit write return an error instead of killing the test
    // process.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // 1000 bytes is far below the 6180 the save needs, so the write fails partway.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const PlaylistFileStatus status = model.SavePlaylist(file("keep.mpl"));
    // Restored right after the save and before any assertion, so a failing check cannot leave the
    // limit in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(status.code, PlaylistFileStatus::Code::WriteFailed);
    // The message must name the full target path.
    EXPECT_TRUE(status.message.contains(dir.filePath("keep.mpl"))) << status.message.toStdString();
    expectOnlyTheOldFile();
}

TEST_F(PlaylistSaveFailure, MissingFolderOrFolderInTheWayIsReported)
{
    // None of the parent folders exist.
    const PlaylistFileStatus missing = model.SavePlaylist(file("no/such/folder/list.mpl"));
    EXPECT_EQ(missing.code, PlaylistFileStatus::Code::WriteFailed);
    EXPECT_TRUE(missing.message.contains("No such file", Qt::CaseInsensitive)) << missing.message.toStdString();

    // A directory occupies the target name.
    QDir().mkpath(file("taken.mpl"));
    const PlaylistFileStatus taken = model.SavePlaylist(file("taken.mpl"));
    EXPECT_EQ(taken.code, PlaylistFileStatus::Code::WriteFailed);
    // The save must neither remove nor replace the directory.
    EXPECT_TRUE(QFileInfo(file("taken.mpl")).isDir());
    QDir().rmdir(file("taken.mpl"));
    expectOnlyTheOldFile();
}

// Saving into a folder where no file may be created: a file we may write is
// rewritten in place; one we may not is reported and kept. Root is stopped by
// no permission, so as root the save runs in a child that became "nobody".
TEST_F(PlaylistSaveFailure, ReadOnlyFolderRewritesAWritableFileInPlaceOrReports)
{
    const QString keep = file("keep.mpl");
    const QByteArray folder = QFile::encodeName(dir.path()), name = QFile::encodeName(keep);
    const bool root = ::geteuid() == 0;
    // As root, the file is handed to uid 65534, which the child becomes before saving; otherwise
    // the test's own user saves.
    const uid_t saver = root ? 65534 : ::geteuid();
    for (const bool fileWritable : {true, false}) {
        SCOPED_TRACE(fileWritable ? "writable file" : "read-only file");
        writeBytes(keep, "old\r\n");
        // The saver owns the file, so the mode bits alone decide whether it may write; gid -1
        // leaves the group as it is.
        ASSERT_EQ(::chown(name.constData(), saver, gid_t(-1)), 0);
        ASSERT_EQ(::chmod(name.constData(), fileWritable ? 0644 : 0444), 0);
        // A root-owned 0755 folder already bars uid 65534 from creating files, while a non-root
        // owner needs 0555 to bar themself.
        ASSERT_EQ(::chmod(folder.constData(), root ? 0755 : 0555), 0); // root's folder: nobody may not create files
        struct stat before
        { };
        ::stat(name.constData(), &before);
        // Forking confines setuid to the child. _exit skips the test framework's exit handlers in
        // the copied process. Exit codes: 0 saved, 3 refused with a reason, 1 refused without one,
        // 2 could not drop root.
        const pid_t child = ::fork();
        if (child == 0) {
            if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(2);
            const PlaylistFileStatus status = model.SavePlaylist(keep);
            std::fprintf(stderr, "%s\n", qPrintable(status.message));
            const bool saysWhy = status.message.contains(QStringLiteral("ermission"))
                || status.message.contains(QStringLiteral("read-only"));
            ::_exit(status.ok() ? 0 : saysWhy ? 3 : 1);
        }
        int wstatus = 0;
        ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
        ::chmod(folder.constData(), 0755);
        ASSERT_TRUE(WIFEXITED(wstatus));
        struct stat after
        { };
        ::stat(name.constData(), &after);
        if (fileWritable) {
            EXPECT_EQ(WEXITSTATUS(wstatus), 0);
            EXPECT_TRUE(readBytes(keep).startsWith("/music/folder 0/song 0.wav\r\n"));
            // The same inode means the content was written into the existing file, not into a new
            // one renamed over it.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_uid, saver);
            // Owner and mode survive the rewrite.
            EXPECT_EQ(after.st_mode & 0777, 0644u);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.mpl"});
        } else {
            EXPECT_EQ(WEXITSTATUS(wstatus), 3) << "a read-only file in a read-only folder is reported with the reason";
            expectOnlyTheOldFile();
        }
        ::chmod(name.constData(), 0644);
    }
}

// A playlist with a second name (a hard link) keeps both names on the new content.
TEST_F(PlaylistSaveFailure, HardLinkedFileKeepsItsLinks)
{
    // also.mpl becomes a second name for the same inode as keep.mpl.
    ASSERT_EQ(::link(QFile::encodeName(file("keep.mpl")).constData(), QFile::encodeName(file("also.mpl")).constData()),
              0);
    ASSERT_TRUE(model.SavePlaylist(file("keep.mpl")).ok());
    // also.mpl sees the new content, so the save wrote through the shared inode rather than
    // replacing the keep.mpl name.
    EXPECT_TRUE(readBytes(file("also.mpl")).startsWith("/music/folder 0/song 0.wav\r\n"));
    EXPECT_EQ(readBytes(file("also.mpl")), readBytes(file("keep.mpl")));
}

TEST_F(PlaylistSaveFailure, PathWithALineBreakCannotBeSaved)
{
    // The 200 entries from SetUp make this entry 201, counting from 1.
    ASSERT_TRUE(model.addFile("/music/two\nlines.wav"));
    const PlaylistFileStatus status = model.SavePlaylist(file("keep.mpl"));
    EXPECT_EQ(status.code, PlaylistFileStatus::Code::UnsavablePath);
    EXPECT_TRUE(status.message.contains("entry 201")) << status.message.toStdString();
    // The whole save is refused and nothing is written, not even the 200 savable lines.
    expectOnlyTheOldFile();
}

} // namespace
