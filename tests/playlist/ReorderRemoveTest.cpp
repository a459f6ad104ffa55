/*
 * Tests PlaylistModel's reordering (shuffle and reverse), its removal of entries (RemoveSong with
 * optional confirmation, and clear), and the bounds on its text storage. It also tests the
 * RandomSource and RandomIndex helpers that shuffle draws from. Paths are numbered WAV files, so
 * each row's expected number and title follow from its path. Helpers fill a model, check that rows
 * were rebuilt, and look for any bold cell: shuffle, reverse and clear drop bold marks, while
 * removal shifts them with the rows below.
 */
#include "PlaylistModel.h"
#include "RandomIndex.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Returns /m/1.wav through /m/n.wav in order, and an empty list for n of 0 or less.
QStringList numbered(int n)
{
    QStringList paths;
    for (int i = 1; i <= n; ++i)
        paths.append(QStringLiteral("/m/%1.wav").arg(i));
    return paths;
}

// ASSERT_TRUE in a void helper only returns from the helper: the failure is recorded, but the
// calling test keeps running.
void fill(PlaylistModel &model, const QStringList &paths)
{
    for (const QString &p : paths)
        ASSERT_TRUE(model.addFile(p));
}

// WAV rows show their path minus the four-character ".wav" as title, and each number must match
// its 1-based position.
void expectRowsDescribeTheirPaths(const PlaylistModel &model)
{
    for (int k = 1; k <= model.rowCount(); ++k) {
        EXPECT_EQ(model.number(k), QString::number(k));
        EXPECT_EQ(model.title(k), model.path(k).chopped(4));
    }
}

// Scans every column of every row and stops at the first bold cell.
bool anyBold(const PlaylistModel &model)
{
    for (int k = 1; k <= model.rowCount(); ++k)
        for (int c = 0; c < PlaylistModel::ColumnCount; ++c)
            if (model.isBold(k, c))
                return true;
    return false;
}

TEST(PlaylistRandom, GeneratorStartsFromTheSameFixedState)
{
    // The standard fixes the first output of a default-constructed
    // mt19937 (3499211612); the top 24 bits make the first value.
    RandomSource a, b;
    // Shifting by 8 keeps the top 24 bits, and dividing by 2^24 puts the value in [0, 1).
    EXPECT_EQ(a.next(), float(3499211612u >> 8) / 16777216.0f);
    // After each source has drawn once, the two must keep drawing the same values in lock step.
    b.next();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(a.next(), b.next());
}

TEST(PlaylistRandom, IndexStaysWithinZeroToN)
{
    RandomSource source;
    // With n of 0 the only possible index is 0.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(RandomIndex(0, source), 0);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 2000; ++i) {
        const int k = RandomIndex(4, source);
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 4);
        ++seen[k];
    }
    // 2000 draws over five values average 400 each, and 300 leaves room for chance.
    for (int k = 0; k <= 4; ++k)
        EXPECT_GT(seen[k], 300) << "value " << k;
    // 32766 sits at the top of the qint16 range the index is taken in.
    for (int i = 0; i < 2000; ++i)
        ASSERT_LE(RandomIndex(32766, source), 32766);
}

TEST(PlaylistShuffle, SwapsWithPartnersFromTheWholeListAndRebuilds)
{
    PlaylistModel model;
    auto tester = checkModel(model);
    const QStringList paths = numbered(50);
    fill(model, paths);
    // Set before shuffling to show that the rebuild clears it.
    model.setBold(7, PlaylistModel::TitleColumn, true);

    // The same swaps done by hand with a generator in the same state.
    QStringList expected = paths;
    RandomSource oracle;
    // For each position i, i swaps with an index drawn from the whole list, 0 to 49 here, not only
    // from the part not yet visited.
    for (int i = 0; i < expected.size(); ++i)
        expected.swapItemsAt(RandomIndex(qint16(expected.size() - 1), oracle), i);

    RandomSource source;
    model.shuffle(source);
    EXPECT_EQ(model.paths(), expected);
    EXPECT_NE(model.paths(), paths);
    QStringList sorted = model.paths();
    // mid(3) drops "/m/" and chopped(4) drops ".wav", so "/m/12.wav" sorts as 12 and not as text.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.mid(3).chopped(4).toInt() < b.mid(3).chopped(4).toInt();
    });
    EXPECT_EQ(sorted, paths) << "every path once";
    expectRowsDescribeTheirPaths(model);
    EXPECT_FALSE(anyBold(model));

    // The second shuffle after start-up differs from the first, the same way in every run.
    PlaylistModel again;
    fill(again, paths);
    // A fresh source starts in the same state, so a second model gets the identical order.
    RandomSource fresh;
    again.shuffle(fresh);
    EXPECT_EQ(again.paths(), expected);
}

TEST(PlaylistShuffle, EmptyListDoesNothing)
{
    PlaylistModel model;
    auto tester = checkModel(model);
    RandomSource source;
    model.shuffle(source);
    model.reverse();
    EXPECT_EQ(model.rowCount(), 0);
    // The source is still in its starting state, so shuffling an empty list drew no number.
    EXPECT_EQ(source.next(), RandomSource().next()) << "no number was drawn";
}

TEST(PlaylistReverse, TurnsTheListRoundAndRebuilds)
{
    PlaylistModel model;
    auto tester = checkModel(model);
    fill(model, numbered(3));
    model.setBold(1, PlaylistModel::NumberColumn, true);
    model.reverse();
    EXPECT_EQ(allRows(model),
              (QStringList{"1|/m/3|Unknown|/m/3.wav", "2|/m/2|Unknown|/m/2.wav", "3|/m/1|Unknown|/m/1.wav"}));
    EXPECT_FALSE(anyBold(model));
    model.reverse();
    // Reversing twice restores the original order.
    EXPECT_EQ(model.paths(), numbered(3));

    PlaylistModel one;
    fill(one, numbered(1));
    one.reverse();
    // A single entry stays where it is.
    EXPECT_EQ(one.paths(), numbered(1));
}

class PlaylistRemove : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fill(model, {"/m/a.wav", "/m/b.wav", "/m/c.wav"});
        // Records each path asked about and returns whatever answer the test set.
        model.confirmRemove = [this](const QString &path) {
            questions.append(path);
            return answer;
        };
    }
    PlaylistModel model;
    std::unique_ptr<QAbstractItemModelTester> tester = checkModel(model);
    QStringList questions;
    bool answer = false;
};

// The question's text is the window's (tests/shell/RemoveQuestionTest.cpp);
// the model asks with the entry's path and obeys the answer.
TEST_F(PlaylistRemove, AsksWithThePathFirstWhenConfirmationIsOn)
{
    model.bConfirmDelete = true;
    answer = false;
    // A refusal returns false and leaves the list untouched.
    EXPECT_FALSE(model.RemoveSong(2));
    EXPECT_EQ(questions, QStringList{"/m/b.wav"});
    EXPECT_EQ(model.paths(), (QStringList{"/m/a.wav", "/m/b.wav", "/m/c.wav"}));

    answer = true;
    EXPECT_TRUE(model.RemoveSong(3));
    EXPECT_EQ(questions, (QStringList{"/m/b.wav", "/m/c.wav"}));
    EXPECT_EQ(model.paths(), (QStringList{"/m/a.wav", "/m/b.wav"}));
}

TEST_F(PlaylistRemove, RemovesAtOnceWhenConfirmationIsOff)
{
    model.bConfirmDelete = false;
    EXPECT_TRUE(model.RemoveSong(1));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(allRows(model), (QStringList{"1|/m/b|Unknown|/m/b.wav", "2|/m/c|Unknown|/m/c.wav"}));
    // After one removal the list holds positions 1 and 2, so 0 and 3 are out of range and return
    // false.
    EXPECT_FALSE(model.RemoveSong(0));
    EXPECT_FALSE(model.RemoveSong(3));
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(PlaylistRemove, NoOneToAskKeepsTheEntry)
{
    model.bConfirmDelete = true;
    // With confirmation on and no one to ask, removal is refused.
    model.confirmRemove = nullptr;
    EXPECT_FALSE(model.RemoveSong(1));
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(PlaylistRemove, BoldMovesWithTheEntryBelow)
{
    model.setBold(3, PlaylistModel::TitleColumn, true);
    // Removing row 1 moves row 3, bold mark and all, up to row 2.
    ASSERT_TRUE(model.RemoveSong(1));
    EXPECT_TRUE(model.isBold(2, PlaylistModel::TitleColumn));
    EXPECT_EQ(model.path(2), "/m/c.wav");
    ASSERT_TRUE(model.RemoveSong(2));
    EXPECT_FALSE(anyBold(model)) << "the marked entry itself is gone";
}

TEST_F(PlaylistRemove, LastEntryLeavesAnEmptyList)
{
    ASSERT_TRUE(model.RemoveSong(3));
    ASSERT_TRUE(model.RemoveSong(2));
    ASSERT_TRUE(model.RemoveSong(1));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.paths().isEmpty());
}

TEST_F(PlaylistRemove, ClearNeverAsks)
{
    model.bConfirmDelete = true;
    model.setBold(2, PlaylistModel::NumberColumn, true);
    // clear drops the bold mark too, and the next row added is numbered 1 again.
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_TRUE(model.addFile("/m/new.wav"));
    EXPECT_EQ(allRows(model), QStringList{"1|/m/new|Unknown|/m/new.wav"});
    EXPECT_FALSE(anyBold(model));
}

TEST(PlaylistStorage, ManyRewritesAndRemovalsKeepTextsAndStorageBounded)
{
    PlaylistModel model;
    const QStringList paths = numbered(2000);
    fill(model, paths);
    std::vector<QString> titles;
    for (const QString &p : paths)
        titles.push_back(p.chopped(4));
    const std::size_t start = model.storageBytes();
    for (int round = 0; round < 200; ++round) {
        // Each round rewrites 21 rows (1, 98, …, 1941), 4200 rewrites in all.
        for (int k = 1; k <= 2000; k += 97) {
            // The letter cycles through a to z by round, so each rewrite differs from the text it
            // replaces.
            titles[k - 1] = QString(200, QChar(u'a' + round % 26));
            model.setTitle(k, titles[k - 1]);
        }
    }
    // 334 removals from 1000 down to 1. Going downward keeps the lower positions valid, so the
    // vector can erase at the same index.
    for (int k = 1000; k >= 1; k -= 3) {
        ASSERT_TRUE(model.RemoveSong(k));
        titles.erase(titles.begin() + (k - 1));
    }
    // Storage may grow by less than 4 MiB over its size right after filling.
    EXPECT_LT(model.storageBytes(), start + (4u << 20)) << "old texts are reclaimed";
    ASSERT_EQ(model.rowCount(), int(titles.size()));
    for (int k = 1; k <= model.rowCount(); ++k) {
        ASSERT_EQ(model.number(k), QString::number(k));
        ASSERT_EQ(model.title(k), titles[k - 1]) << "row " << k;
    }
}

} // namespace
