/*
 * Checks the row cap of PlaylistModel::kMaxEntries (32767) and how often listFull is sent when the
 * cap refuses entries. The fixture writes a playlist file three lines longer than the cap, keeps
 * every value sent with playlistFileLoaded, and counts listFull with a QSignalSpy. Each test loads
 * a file, then tries single adds, folder walks and nested batches against the full list, and
 * checks the report count after each step. Rows are numbered from 1, so row 32767 is the last one.
 */
#include "PlaylistModel.h"
#include "TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fills a list to the brim through a playlist file (no tags to read).
class PlaylistCapacity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If QTemporaryDir could not make its folder, every path built from it would point
        // nowhere, so the test stops here.
        ASSERT_TRUE(dir.isValid());
        QByteArray lines;
        // Writes lines /m/1.wav to /m/32770.wav with CR LF ends, so a load must drop exactly three
        // of them.
        for (int i = 1; i <= PlaylistModel::kMaxEntries + 3; ++i)
            lines += "/m/" + QByteArray::number(i) + ".wav\r\n";
        writeBytes(dir.filePath("big.mpl"), lines);
        // Keeps each value sent with playlistFileLoaded, so the test can check it came once, with
        // 1.
        QObject::connect(&model, &PlaylistModel::playlistFileLoaded, [this](int k) { selected.push_back(k); });
    }
    QTemporaryDir dir;
    PlaylistModel model;
    // Made after model, so it counts every listFull the model sends from the start of each test.
    QSignalSpy full{&model, &PlaylistModel::listFull};
    std::vector<int> selected;
};

TEST_F(PlaylistCapacity, RefusesBeyond32767AndReportsOncePerOperation)
{
    ASSERT_TRUE(model.LoadPlaylist(dir.filePath("big.mpl")).ok());
    EXPECT_EQ(model.rowCount(), 32767);
    EXPECT_EQ(model.path(32767), "/m/32767.wav");
    EXPECT_EQ(model.number(32767), "32767");
    EXPECT_EQ(full.count(), 1) << "one report for the whole load";
    EXPECT_EQ(selected, std::vector<int>{1});
    EXPECT_TRUE(model.isFull());

    // Each add of a playable type that is refused for space sends one more report: the count goes
    // 1 → 2 → 3.
    EXPECT_FALSE(model.addFile("/m/extra.wav"));
    EXPECT_EQ(full.count(), 2);
    EXPECT_FALSE(model.AddSong("/m/extra.mp3"));
    EXPECT_EQ(full.count(), 3);
    EXPECT_FALSE(model.addFile("/m/notes.txt"));
    EXPECT_EQ(full.count(), 3) << "a file of another type is refused for its type, not for space";

    writeBytes(dir.filePath("tree/a.wav"), "x");
    writeBytes(dir.filePath("tree/b.wav"), "x");
    // Both .wav files in the folder are refused, but the count rises only by one (3 → 4), so a
    // walk reports once and not once per file.
    model.AddFolder(dir.filePath("tree"));
    EXPECT_EQ(full.count(), 4);
    EXPECT_EQ(model.rowCount(), 32767);

    // Removing row 1 frees one place. The next add fills it as row 32767 and sends no report,
    // because nothing was refused.
    ASSERT_TRUE(model.RemoveSong(1));
    EXPECT_TRUE(model.addFile("/m/last.wav"));
    EXPECT_EQ(model.path(32767), "/m/last.wav");
    EXPECT_EQ(full.count(), 4);

    // The rebuilding commands work at full size.
    model.reverse();
    // After reverse, the last file added is row 1, and the numbering still runs up to 32767.
    EXPECT_EQ(model.path(1), "/m/last.wav");
    EXPECT_EQ(model.number(32767), "32767");
}

TEST_F(PlaylistCapacity, ABatchReportsOnceWhenTheOutermostEnds)
{
    ASSERT_TRUE(model.LoadPlaylist(dir.filePath("big.mpl")).ok());
    ASSERT_EQ(full.count(), 1);
    writeBytes(dir.filePath("tree/a.wav"), "x");
    {
        // While any Batch on the model lives, refusals are noted but listFull is held back until
        // the outermost Batch ends.
        const PlaylistModel::Batch batch(model);
        EXPECT_FALSE(model.addFile("/m/extra.wav"));
        {
            // This inner Batch ends at the closing brace without reporting; only the end of the
            // outer one reports.
            const PlaylistModel::Batch inner(model);
            model.AddFolder(dir.filePath("tree"));
            EXPECT_FALSE(model.AddSong("/m/extra.mp3"));
        }
        EXPECT_EQ(full.count(), 1) << "nothing told while the batch lasts";
    }
    EXPECT_EQ(full.count(), 2) << "one report for the whole batch";
    {
        const PlaylistModel::Batch batch(model);
        EXPECT_FALSE(model.addFile("/m/notes.txt"));
    }
    EXPECT_EQ(full.count(), 2) << "a batch that refused nothing for space tells nothing";
}

TEST_F(PlaylistCapacity, FolderScanStopsAtTheCap)
{
    QByteArray lines;
    // kMaxEntries - 1 lines leave room for exactly one more row.
    for (int i = 1; i <= PlaylistModel::kMaxEntries - 1; ++i)
        lines += "/m/" + QByteArray::number(i) + ".wav\n";
    writeBytes(dir.filePath("almost.mpl"), lines);
    ASSERT_TRUE(model.LoadPlaylist(dir.filePath("almost.mpl")).ok());
    EXPECT_EQ(full.count(), 0);
    writeBytes(dir.filePath("tree/a.wav"), "x");
    writeBytes(dir.filePath("tree/b.wav"), "x");
    model.AddFolder(dir.filePath("tree"));
    EXPECT_EQ(model.rowCount(), 32767);
    // The walk takes a.wav before b.wav, so the last place goes to a.wav, and only b.wav's refusal
    // sends the single report.
    EXPECT_EQ(model.path(32767), dir.filePath("tree/a.wav"));
    EXPECT_EQ(full.count(), 1);
}

} // namespace
