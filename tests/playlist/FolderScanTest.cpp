/*
 * Tests the folder walk behind PlaylistModel::AddFolder, and the free functions UpOneDir and
 * scanFolder. The fixture builds files in a temporary folder with touch, and added() turns the
 * model's paths back into paths under that folder, so expectations read short. The tests fix the
 * walk's order: each subfolder with everything below it, in name order that ignores case, then the
 * folder's own files. They also fix what the walk passes over (hidden folders, second links,
 * system folders, folders it cannot list), how an incomplete walk is reported through
 * folderScanIncomplete, and that rows from a walk equal rows added one by one.
 */
#include "FolderScan.h"
#include "PlaylistModel.h"
#include "TestFiles.h"
#include "Unprivileged.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(PlaylistUpOneDir, GivesTheParentAndKeepsTheRoot)
{
    // A trailing separator is dropped first ("/music/" → "/music"), the root stays the root, and a
    // path with no separator gives an empty string.
    const struct
    {
        QString path, parent;
    } cases[] = {
        {"/music/rock/live", "/music/rock"},
        {"/music/rock", "/music"},
        {"/music", "/"},
        {"/", "/"},
        {"/music/", "/music"},
        {"//song.mp3", "/"},
        {"no separator", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpOneDir(c.path), c.parent) << c.path.toStdString();
}

class PlaylistFolderScan : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    // Turns a path under the temporary folder into a full path.
    QString at(const QString &relative) const { return tmp.filePath(relative); }
    void touch(const QString &relative) { writeBytes(at(relative), "x"); }
    QStringList added() const
    {
        QStringList rel;
        for (const QString &p : model.paths())
            rel.append(p.mid(tmp.path().size() + 1));
        return rel;
    }

    QTemporaryDir tmp;
    PlaylistModel model;
    // Declared after model, so it is destroyed first and never outlives the model it watches.
    std::unique_ptr<QAbstractItemModelTester> tester = checkModel(model);
};

TEST_F(PlaylistFolderScan, SubfoldersFirstThenOwnFiles)
{
    touch("top/a.mp3");
    touch("top/b.txt");
    touch("top/Sub/c.wav");
    touch("top/Sub/d.MID");
    model.AddFolder(at("top"));
    // b.txt is passed over, d.MID is taken (the ending test ignores case), and Sub's files come
    // before top's own file.
    EXPECT_EQ(added(), (QStringList{"top/Sub/c.wav", "top/Sub/d.MID", "top/a.mp3"}));
    // An untagged .wav row shows its full path without the ending as its title; the untagged .mp3
    // row shows an empty artist.
    EXPECT_EQ(model.title(1), at("top/Sub/c"));
    EXPECT_EQ(model.artist(3), "");
}

TEST_F(PlaylistFolderScan, EachSubfolderWithEverythingBelowItInNameOrder)
{
    for (const char *f : {"t/z.mp3", "t/B.mp3", "t/a.mp3", "t/Beta/2.wav", "t/alpha/deep/er/1.wav", "t/alpha/9.wav",
                          "t/Beta/Inner/0.wav", "t/gamma/.hidden.mp3", "t/gamma/x.mp3.txt", "t/x.mp3/in.wav"})
        touch(f);
    // Neither the empty folder nor the named pipe with an .mp3 ending adds a row, and the folder
    // named x.mp3 is walked as a folder.
    QDir().mkpath(at("t/empty"));
    ASSERT_EQ(mkfifo(at("t/pipe.mp3").toLocal8Bit().constData(), 0600), 0);
    model.AddFolder(at("t/"));
    // alpha's deep file comes before alpha's own 9.wav. gamma adds nothing: one file is dot-named
    // and the other does not end in a song type.
    EXPECT_EQ(added(),
              (QStringList{"t/alpha/deep/er/1.wav", "t/alpha/9.wav", "t/Beta/Inner/0.wav", "t/Beta/2.wav",
                           "t/x.mp3/in.wav", "t/a.mp3", "t/B.mp3", "t/z.mp3"}));
}

// A drive's trash, a repository's history and caches are no part of the music.
TEST_F(PlaylistFolderScan, HiddenFoldersAreSkippedButADroppedHiddenFolderIsWalked)
{
    for (const char *f : {"usb/.Trash-1000/files/deleted.mp3", "usb/.git/objects/x.wav", "usb/Album/.cache/old.mp3",
                          "usb/Album/song.mp3", "usb/.music/kept.mp3"})
        touch(f);
    model.AddFolder(at("usb"));
    EXPECT_EQ(added(), (QStringList{"usb/Album/song.mp3"}));
    model.clear();
    // Naming a hidden folder as the start walks it; only hidden folders met below the start are
    // passed over.
    model.AddFolder(at("usb/.music"));
    EXPECT_EQ(added(), (QStringList{"usb/.music/kept.mp3"}));
}

TEST_F(PlaylistFolderScan, EmptyOrMissingFolderAddsNothing)
{
    QDir().mkpath(at("empty/inner"));
    touch("empty/readme.txt");
    ASSERT_TRUE(model.addFile("/m/kept.wav"));
    // Neither an empty folder nor a missing one changes the list, and the row added earlier stays.
    model.AddFolder(at("empty"));
    model.AddFolder(at("does-not-exist"));
    EXPECT_EQ(model.paths(), QStringList{"/m/kept.wav"});
}

TEST_F(PlaylistFolderScan, LinkLoopsAndSecondLinksAreVisitedOnce)
{
    touch("root/a/song.mp3");
    touch("root/b/other.wav");
    // The loop back to root, the second way into b, and the dangling link add nothing. The link to
    // a file is listed under its own path, so the same song appears twice.
    ASSERT_TRUE(QFile::link(at("root"), at("root/a/loop"))); // back up to the top
    ASSERT_TRUE(QFile::link(at("root/b"), at("root/c-link-to-b"))); // b a second time
    ASSERT_TRUE(QFile::link(at("root/a/song.mp3"), at("root/linked.mp3")));
    ASSERT_TRUE(QFile::link(at("nowhere"), at("root/dangling.mp3")));
    model.AddFolder(at("root"));
    EXPECT_EQ(added(), (QStringList{"root/a/song.mp3", "root/b/other.wav", "root/linked.mp3"}));
}

TEST_F(PlaylistFolderScan, UnlistableFolderIsSkippedAndToldOnceForTheBatch)
{
    touch("r/closed/hidden-from-us.mp3");
    touch("r/second/closed/also-hidden.wav");
    touch("r/open.mp3");
    runUnprivileged(tmp.path(), [&] {
        QList<FolderScanReport> told;
        QObject::connect(&model, &PlaylistModel::folderScanIncomplete,
                         [&](const FolderScanReport &report) { told << report; });
        // With only the owner's write bit left, these folders cannot be listed.
        for (const char *closed : {"r/closed", "r/second/closed"})
            ASSERT_TRUE(QFile::setPermissions(at(closed), QFileDevice::WriteOwner));
        {
            const PlaylistModel::Batch batch(model);
            model.AddFolder(at("r"));
            model.AddFolder(at("r/second"));
        }
        // Full rights are given back so the temporary tree can be removed at the end.
        for (const char *closed : {"r/closed", "r/second/closed"})
            QFile::setPermissions(at(closed), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(added(), QStringList{"r/open.mp3"});
        // The two walks inside one batch give a single report.
        ASSERT_EQ(told.size(), 1);
        // The second walk meets r/second/closed again; each walk tells what it met.
        EXPECT_EQ(told[0].deniedFolders, (QStringList{at("r/closed"), at("r/second/closed"), at("r/second/closed")}));
        // The folders were refused, not cut off by time, so outOfTime stays false.
        EXPECT_FALSE(told[0].outOfTime);
    });
}

TEST_F(PlaylistFolderScan, CompleteScanTellsNothing)
{
    touch("r/a.mp3");
    int told = 0;
    QObject::connect(&model, &PlaylistModel::folderScanIncomplete, [&] { ++told; });
    model.AddFolder(at("r"));
    EXPECT_EQ(added(), QStringList{"r/a.mp3"});
    EXPECT_EQ(told, 0);
}

TEST_F(PlaylistFolderScan, WalkStopsAtItsTimeLimit)
{
    touch("r/a.mp3");
    touch("r/sub/b.mp3");
    FolderScanReport report;
    // With the last argument 0 the walk finds nothing and reports outOfTime. Without it, both
    // files are found and the report is complete.
    EXPECT_EQ(scanFolder(at("r"), 100, false, &report, 0), QStringList{});
    EXPECT_TRUE(report.outOfTime);
    EXPECT_EQ(scanFolder(at("r"), 100, false, &report).size(), 2);
    EXPECT_TRUE(report.complete());
}

// /proc reaches every process's working folder (/proc/<pid>/cwd): a walk that
// went in would find this test's own songs there. System folders are not
// walked, found by their file system type behind a link as well as by path.
TEST_F(PlaylistFolderScan, SystemFoldersAreNotWalked)
{
    touch("elsewhere/cwd-song.mp3");
    touch("r/own.mp3");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self"), at("r/proc-link")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/sys"), at("r/sys-link")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev"), at("r/dev-link")));
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    // The working folder is moved to "elsewhere", so a walk into /proc/self/cwd would meet
    // cwd-song.mp3. The expected result shows that it does not.
    ASSERT_EQ(::chdir(QFile::encodeName(at("elsewhere")).constData()), 0);
    FolderScanReport report;
    const QStringList found = scanFolder(at("r"), 1000, false, &report);
    // Starting the walk at /proc/self itself also gives nothing.
    const QStringList fromProc = scanFolder(QStringLiteral("/proc/self"), 1000, false);
    // The old working folder is restored before the checks, so the rest of the run does not sit in
    // a folder that is about to be removed.
    ASSERT_EQ(::chdir(before), 0);
    EXPECT_EQ(found, QStringList{at("r/own.mp3")});
    EXPECT_TRUE(report.complete());
    EXPECT_EQ(fromProc, QStringList{});
}

TEST_F(PlaylistFolderScan, TagsAreReadAndRowsMatchOneByOneAdding)
{
    // Enough MP3 files for the parallel tag reading to run.
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        // Spreads the files over folders 0 to 6 and pads each number to three digits, e.g. i = 7 →
        // lib/0/007.mp3.
        const QString rel = QStringLiteral("lib/%1/%2.mp3").arg(i % 7).arg(i, 3, 10, QChar(u'0'));
        // Every third file carries no tags, so its row is made from the file name.
        if (i % 3 == 0)
            touch(rel); // untagged: the name tells
        else
            writeTaggedMp3(at(rel), QByteArray("Title ") + QByteArray::number(i), "Artist");
    }
    model.AddFolder(at("lib"));
    ASSERT_EQ(model.rowCount(), 300);
    PlaylistModel oneByOne;
    // The same paths are added one at a time, and every row of both lists must match.
    for (const QString &p : model.paths())
        ASSERT_TRUE(oneByOne.addFile(p));
    EXPECT_EQ(allRows(model), allRows(oneByOne));
    // Folder 0 holds 000, 007, 014 and so on. 000 is untagged, and row 2 is 007, tagged "Title 7".
    EXPECT_EQ(rowText(model, 2), "2|Title 7|Artist|" + at("lib/0/007.mp3"));
}

} // namespace
