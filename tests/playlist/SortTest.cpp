/*
 * Checks the playlist model's in-place sorts and its file name sort. Fixed cases cover letter
 * case, artist with title, ties, bold cells staying with row positions, file rows rebuilt from
 * disk, and empty or single lists. Randomized lists are then compared with the plain
 * selection-sort loops below, which use playlistCollator() one comparison at a time and serve as
 * the oracle. The last test compares selectionSortOrder() on integer keys with the same loop
 * written with swaps. Rows are numbered from 1 throughout, as the model numbers them.
 */
#include "PlaylistModel.h"
#include "TestFiles.h"
#include "TextOrder.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// One playlist entry as the plain sort loops see it.
struct Song
{
    // The three texts are compared as one row, and the defaulted == lets a whole list be checked
    // against the oracle with a single ASSERT_EQ.
    QString path, artist, title;
    bool operator==(const Song &) const = default;
};

// The selection sorts exactly as written for the playlist, one comparison of
// texts at a time: the oracle the fast sorts must agree with.
void plainSort(std::vector<Song> &rows, bool byArtist)
{
    // Every comparison goes through playlistCollator(), so two keys tie whenever that collator
    // calls them equal, not only when their bytes match.
    const QCollator collator = playlistCollator();
    auto greater = [&](const QString &a, const QString &b) { return collator.compare(a, b) > 0; };
    const int n = int(rows.size());
    // Selection sort over 1-based positions: pass i finds the smallest row at or after i and swaps
    // it into i.
    for (int i = 1; i <= n; ++i) {
        Song record = rows[i - 1];
        int m = i;
        for (int j = i; j <= int(rows.size()); ++j) {
            const Song &row = rows[j - 1];
            bool take;
            if (byArtist) {
                // By artist, a row is taken when its artist is smaller, or when the artists tie
                // under the collator and its title is smaller.
                take = greater(record.artist, row.artist)
                    || (collator.compare(record.artist, row.artist) == 0 && greater(record.title, row.title));
            } else {
                take = greater(record.title, row.title);
            }
            // Only a strictly smaller row replaces record, so among equal keys the first one found
            // stays the pick.
            if (take) {
                record = row;
                m = j;
            }
        }
        // Titles A, a, 0: pass 1 picks 0 at m = 3, and the swap writes A to row 3 and 0 to row 1,
        // giving 0, a, A. Pass 2 finds A equal to a and keeps a, so the equal A and a end up in
        // the reverse of their input order.
        rows[m - 1] = rows[i - 1];
        rows[i - 1] = record;
    }
}

// Same selection loop, 0-based, over whole path strings, so the folder part of a path is compared
// before the file name.
void plainFilenameSort(std::vector<QString> &paths)
{
    const QCollator collator = playlistCollator();
    const int n = int(paths.size());
    for (int i = 0; i < n; ++i) {
        QString key = paths[i];
        int at = i;
        for (int j = i; j < int(paths.size()); ++j) {
            if (collator.compare(key, paths[j]) > 0) {
                key = paths[j];
                at = j;
            }
        }
        paths[at] = paths[i];
        paths[i] = key;
    }
}

// Files named after their title (no tag), artist set as File Info would.
void fill(PlaylistModel &model, const std::vector<Song> &songs)
{
    // Each file is added as the last row, so rowCount() is the new row's 1-based number for
    // setArtist. A failed add returns only from this helper, with the test marked failed.
    for (const Song &s : songs) {
        ASSERT_TRUE(model.addFile(s.path));
        model.setArtist(model.rowCount(), s.artist);
    }
}

std::vector<Song> songsOf(const PlaylistModel &model)
{
    std::vector<Song> songs;
    for (int k = 1; k <= model.rowCount(); ++k)
        songs.push_back({model.path(k), model.artist(k), model.title(k)});
    return songs;
}

// Few distinct keys, case variants, accents and duplicates, so that ties
// (and the order the loop leaves them in) decide most of the result.
std::vector<Song> randomSongs(std::mt19937 &rng, int n)
{
    // Texts are zero to two pieces long, so empty titles, artists and folders occur, and keys that
    // tie under the collator are frequent.
    static const char16_t *const pieces[] = {u"a", u"A", u"b", u"B", u"é", u"E", u"e", u"ab", u"AB", u" ", u"1", u"_"};
    std::uniform_int_distribution<int> piece(0, std::size(pieces) - 1), length(0, 2);
    auto text = [&] {
        QString t;
        for (int i = length(rng); i > 0; --i)
            t += QString::fromUtf16(pieces[piece(rng)]);
        return t;
    };
    std::vector<Song> songs;
    for (int i = 0; i < n; ++i) {
        const QString title = text();
        const QString folder = text();
        // The title is also the file's name, so the row the model builds from the path carries
        // this same title.
        songs.push_back({"/m/" + folder + "/" + title + ".mp3", text(), title});
    }
    return songs;
}

TEST(PlaylistSort, LetterCaseNeverDecides)
{
    PlaylistModel model;
    // The tester is kept alive for the whole test so it sees every signal the sort sends.
    auto tester = checkModel(model);
    fill(model, {{"/x/beta.mp3", "", "beta"}, {"/x/Gamma.mp3", "", "Gamma"}, {"/x/alpha.mp3", "", "alpha"}});
    model.sortByTitle();
    // Rows read as number|title|artist|path, and Gamma comes last despite its capital letter.
    EXPECT_EQ(allRows(model), (QStringList{"1|alpha||/x/alpha.mp3", "2|beta||/x/beta.mp3", "3|Gamma||/x/Gamma.mp3"}));
}

TEST(PlaylistSort, ArtistThenTitleKeepsEachRowsOwnTexts)
{
    PlaylistModel model;
    auto tester = checkModel(model);
    fill(model,
         {{"/x/Bohemian.mp3", "Queen", "Bohemian"},
          {"/x/Waterloo.mp3", "ABBA", "Waterloo"},
          {"/x/Dancing.mp3", "abba", "Dancing"}});
    // Queen sorts after both ABBA rows. ABBA and abba tie on artist, so the title decides and
    // Dancing comes before Waterloo, each artist staying with its own title.
    model.sortByArtistTitle();
    EXPECT_EQ(allRows(model),
              (QStringList{"1|Dancing|abba|/x/Dancing.mp3", "2|Waterloo|ABBA|/x/Waterloo.mp3",
                           "3|Bohemian|Queen|/x/Bohemian.mp3"}));
}

TEST(PlaylistSort, EqualKeysEndUpAsTheLoopLeavesThem)
{
    // The swap of pass 1 carries "A" (row 1) past "a" (row 2): the result is
    // not the stable order.
    PlaylistModel model;
    fill(model, {{"/1/A.mp3", "", "A"}, {"/2/a.mp3", "", "a"}, {"/3/0.mp3", "", "0"}});
    model.sortByTitle();
    EXPECT_EQ(model.paths(), (QStringList{"/3/0.mp3", "/2/a.mp3", "/1/A.mp3"}));
}

TEST(PlaylistSort, BoldStaysWithTheRowPosition)
{
    PlaylistModel model;
    auto tester = checkModel(model);
    fill(model, {{"/x/d.mp3", "", "d"}, {"/x/c.mp3", "", "c"}, {"/x/b.mp3", "", "b"}, {"/x/a.mp3", "", "a"}});
    // Row 3 starts as title b. After the sort it holds c and is still bold, while b, now at row 2,
    // is not.
    for (int column = 0; column < 3; ++column)
        model.setBold(3, column, true);
    model.sortByTitle();
    EXPECT_EQ(model.title(3), "c");
    for (int column = 0; column < 3; ++column) {
        EXPECT_TRUE(model.isBold(3, column));
        EXPECT_FALSE(model.isBold(2, column));
    }
    model.sortByArtistTitle();
    EXPECT_TRUE(model.isBold(3, PlaylistModel::TitleColumn));
}

TEST(PlaylistSort, FilenameSortRebuildsRowsFromTheFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString b = dir.filePath("b/a.mp3"), c = dir.filePath("c/0.mp3");
    writeTaggedMp3(c, "Zero", "Old");
    writeTaggedMp3(b, "Ay", "Old");
    PlaylistModel model;
    auto tester = checkModel(model);
    ASSERT_TRUE(model.addFile(c));
    ASSERT_TRUE(model.addFile(b));
    model.setBold(1, PlaylistModel::TitleColumn, true);
    writeTaggedMp3(c, "Zero", "New"); // the tag changes on disk

    // Title order Ay, Zero puts c at row 2, whose tag on disk now says New.
    model.sortByTitle();
    EXPECT_EQ(model.artist(2), "Old") << "in-place sorts read no tag";

    // Rows are rebuilt from the files in path order, so row 2 shows the new artist and no bold
    // cell survives.
    model.sortByFilename();
    EXPECT_EQ(model.paths(), (QStringList{b, c})) << "the folder decides before the file name";
    EXPECT_EQ(rowText(model, 2), "2|Zero|New|" + c);
    for (int k = 1; k <= 2; ++k)
        for (int column = 0; column < 3; ++column)
            EXPECT_FALSE(model.isBold(k, column));
}

TEST(PlaylistSort, EmptyAndSingleListsStayAsTheyAre)
{
    PlaylistModel model;
    auto tester = checkModel(model);
    model.sortByTitle();
    model.sortByArtistTitle();
    model.sortByFilename();
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(model.addFile("/x/only.wav"));
    model.sortByArtistTitle();
    model.sortByFilename();
    // A tagless wav shows its path without the extension as its title and Unknown as its artist,
    // and neither sort changes that row.
    EXPECT_EQ(allRows(model), QStringList{"1|/x/only|Unknown|/x/only.wav"});
}

TEST(PlaylistSort, FastSortsMatchThePlainLoopsExactly)
{
    // A fixed seed makes a failure repeat. Rounds 0 to 9 use 1, 38, … 334 songs, and rounds 10 and
    // 11 use 1500.
    std::mt19937 rng(20240601);
    for (int round = 0; round < 12; ++round) {
        const int n = round < 10 ? 1 + round * 37 : 1500;
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << n << " songs");
        const std::vector<Song> songs = randomSongs(rng, n);
        for (const bool byArtist : {false, true}) {
            PlaylistModel model;
            fill(model, songs);
            // First confirms that the model holds exactly the generated rows, so any later
            // mismatch comes from the sort.
            ASSERT_EQ(songsOf(model), songs);
            std::vector<Song> expected = songs;
            plainSort(expected, byArtist);
            byArtist ? model.sortByArtistTitle() : model.sortByTitle();
            ASSERT_EQ(songsOf(model), expected) << (byArtist ? "by artist/title" : "by title");
            // Sorting a sorted list again must also match the loop.
            plainSort(expected, !byArtist);
            byArtist ? model.sortByTitle() : model.sortByArtistTitle();
            ASSERT_EQ(songsOf(model), expected) << "second sort";
        }
        std::vector<QString> expectedPaths;
        for (const Song &s : songs)
            expectedPaths.push_back(s.path);
        // File name order is checked on paths only, from a fresh model filled in input order.
        plainFilenameSort(expectedPaths);
        PlaylistModel model;
        fill(model, songs);
        model.sortByFilename();
        ASSERT_EQ(model.paths(), QStringList(expectedPaths.begin(), expectedPaths.end())) << "by file name";
    }
}

TEST(PlaylistSort, SelectionOrderMatchesTheLoopOnIntegerKeys)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        // Up to 199 keys drawn from 1 to 6 distinct values, so ties dominate; n can be 0, giving
        // an empty list.
        const int n = int(rng() % 200);
        const int distinct = 1 + int(rng() % 6);
        std::vector<std::int64_t> keys(n);
        for (auto &k : keys)
            k = rng() % distinct;
        // expected follows each key's original index through the same swaps, so it ends as the
        // permutation selectionSortOrder must return.
        std::vector<int> expected(n);
        std::vector<std::int64_t> plain = keys;
        for (int i = 0; i < n; ++i)
            expected[i] = i;
        for (int i = 0; i < n; ++i) {
            int m = i;
            for (int j = i; j < n; ++j)
                if (plain[m] > plain[j])
                    m = j;
            std::swap(plain[i], plain[m]);
            std::swap(expected[i], expected[m]);
        }
        ASSERT_EQ(selectionSortOrder(keys), expected) << "round " << round;
    }
}

} // namespace
