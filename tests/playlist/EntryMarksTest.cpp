// What the player notes on an entry (why its file could not be played, its
// turn in shuffle play) belongs to the entry: it moves with it through every
// reordering and goes with it when it is removed.
#include "PlaylistModel.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

// "path:reason" for every entry that carries a failure, in row order.
QStringList marked(const PlaylistModel &model)
{
    QStringList out;
    // Rows are numbered from 1 to rowCount(), which is the form hasFailure, path and failure take.
    for (int k = 1; k <= model.rowCount(); ++k)
        if (model.hasFailure(k))
            out << model.path(k) + u':' + model.failure(k);
    return out;
}

TEST(EntryMarks, FailuresFollowTheirEntriesAndGoWithThem)
{
    // Each row starts from the same list c, b, a, d with failures on row 1 (c) and row 4 (d). It
    // applies its change, then compares marked() with expected.
    struct Row
    {
        const char *name;
        std::function<void(PlaylistModel &)> change;
        QStringList expected;
    };
    // both is the order when c stands above d. After a reverse, d comes first.
    const QStringList both{"/m/c.wav:file not found", "/m/d.wav:not playable audio"};
    const Row rows[] = {
        {"nothing", [](PlaylistModel &) {}, both},
        {"sort by title (c moves from 1 to 3)", [](PlaylistModel &m) { m.sortByTitle(); }, both},
        {"reverse (rebuilds every row)",
         [](PlaylistModel &m) { m.reverse(); },
         {"/m/d.wav:not playable audio", "/m/c.wav:file not found"}},
        {"sort by file name after a reverse",
         [](PlaylistModel &m) {
             m.reverse();
             m.sortByFilename();
         },
         both},
        {"shuffle", [](PlaylistModel &m) { m.shuffle(); }, {}}, // any order: compared sorted below
        {"remove a marked entry", [](PlaylistModel &m) { m.RemoveSong(1); }, {"/m/d.wav:not playable audio"}},
        {"remove an entry between them", [](PlaylistModel &m) { m.RemoveSong(2); }, both},
        {"remove several at once",
         [](PlaylistModel &m) {
             // The flags pick rows 3 and 4 (a and d), so only c's mark is left.
             m.removeEntries({false, false, true, true});
         },
         {"/m/c.wav:file not found"}},
        {"clear the mark", [](PlaylistModel &m) { m.setFailure(1, QString()); }, {"/m/d.wav:not playable audio"}},
        {"clear the list and add the files again",
         [](PlaylistModel &m) {
             // clear drops the marks with the entries. Adding the same paths again gives unmarked
             // rows, so a mark is not kept by path.
             m.clear();
             for (const char *p : {"/m/c.wav", "/m/d.wav"})
                 m.addFile(QString::fromLatin1(p));
         },
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PlaylistModel model;
        // Holds a model tester for the rest of this row, so every change is checked against the
        // item-model rules.
        const auto tester = checkModel(model);
        for (const char *p : {"/m/c.wav", "/m/b.wav", "/m/a.wav", "/m/d.wav"})
            ASSERT_TRUE(model.addFile(QString::fromLatin1(p)));
        model.setFailure(1, QStringLiteral("file not found"));
        model.setFailure(4, QStringLiteral("not playable audio"));
        row.change(model);
        QStringList got = marked(model);
        // Shuffle order is random, so only the set of marks is compared, after sorting.
        if (QLatin1String(row.name) == QLatin1String("shuffle")) {
            got.sort();
            EXPECT_EQ(got, both);
        } else {
            EXPECT_EQ(got, row.expected);
        }
    }
}

TEST(EntryMarks, AFailedRowShowsItsReasonAndKeepsItsNumber)
{
    PlaylistModel model;
    const auto tester = checkModel(model);
    for (const char *p : {"/m/a.wav", "/m/b.wav"})
        ASSERT_TRUE(model.addFile(QString::fromLatin1(p)));
    QSignalSpy changed(&model, &PlaylistModel::dataChanged);
    model.setFailure(2, QStringLiteral("file not found"));
    ASSERT_EQ(changed.size(), 1);
    // Marking row 2 sends one dataChanged for model row 1 (model indexes count from 0), from
    // NumberColumn to ArtistColumn.
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(1, PlaylistModel::NumberColumn));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(1, PlaylistModel::ArtistColumn));
    // Setting the same reason a second time sends no signal.
    model.setFailure(2, QStringLiteral("file not found"));
    EXPECT_EQ(changed.size(), 1) << "the same reason again is no change";

    // Every column of the failed row carries the reason in its tooltip, its accessible description
    // and FailureRole. Row 0, which is unmarked, has none of them.
    for (int column = 0; column < PlaylistModel::ColumnCount; ++column) {
        const QModelIndex cell = model.index(1, column);
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), QStringLiteral("Cannot play (file not found)"));
        EXPECT_EQ(cell.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Cannot play (file not found)"));
        EXPECT_EQ(cell.data(PlaylistModel::FailureRole).toString(), QStringLiteral("file not found"));
        EXPECT_FALSE(model.index(0, column).data(Qt::ToolTipRole).isValid());
        EXPECT_FALSE(model.index(0, column).data(PlaylistModel::FailureRole).isValid());
    }
    // The number column still shows the entry's number, not its reason.
    EXPECT_EQ(model.index(1, PlaylistModel::NumberColumn).data().toString(), QStringLiteral("2"));
}

TEST(EntryMarks, ReasonsAreKeptOnceAndMakeRoomWhenNoLongerUsed)
{
    // The engine gives a handful of reasons; the list keeps up to 254
    // different ones at once, and a reason no entry names any more makes room.
    PlaylistModel model;
    // Makes 300 rows, so rows 255 and 256 exist beyond the 254 reasons.
    for (int i = 1; i <= 300; ++i)
        ASSERT_TRUE(model.addFile(QStringLiteral("/m/%1.wav").arg(i)));
    const auto reason = [](int i) { return QStringLiteral("reason %1").arg(i); };
    for (int i = 1; i <= 254; ++i)
        model.setFailure(i, reason(i));
    // The 255th different reason finds no room. The row is still marked, but with the general text
    // "cannot be played".
    model.setFailure(255, reason(255));
    EXPECT_EQ(model.failure(255), QStringLiteral("cannot be played")) << "no room: still marked";
    // Clearing row 1 and giving row 2 a new reason leaves reasons 1 and 2 named by no entry. Their
    // places go to reason 1000 and reason 256, so both are kept in full.
    model.setFailure(1, QString());
    model.setFailure(2, reason(1000));
    model.setFailure(256, reason(256));
    EXPECT_EQ(model.failure(256), reason(256));
    EXPECT_EQ(model.failure(2), reason(1000));
    // Rows 3 to 254 keep their own reasons through the reuse.
    for (int i = 3; i <= 254; ++i)
        ASSERT_EQ(model.failure(i), reason(i)) << i;
    EXPECT_FALSE(model.hasFailure(1));
}

TEST(EntryMarks, ShuffleTurnsFollowTheirEntries)
{
    PlaylistModel model;
    for (const char *p : {"/m/c.wav", "/m/a.wav", "/m/b.wav"})
        ASSERT_TRUE(model.addFile(QString::fromLatin1(p)));
    // c gets turn 7. Sorting by file name gives a, b, c, so c and its turn end up at row 3.
    model.setShuffleTurn(1, 7);
    model.sortByFilename();
    EXPECT_EQ(model.shuffleTurn(3), 7);
    EXPECT_EQ(model.shuffleTurn(1), 0);
    model.clearShuffleTurns();
    EXPECT_EQ(model.shuffleTurn(3), 0);
    // A row past the end reads as turn 0.
    EXPECT_EQ(model.shuffleTurn(99), 0);
}

} // namespace
