#include "PlaylistModel.h"
#include "PlaylistSearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Qt 6.4 compares two empty lists with a memcmp of a null pointer, which
// UndefinedBehaviorSanitizer rejects; the positions are compared as vectors.
std::vector<int> positions(const QList<int> &list) { return {list.begin(), list.end()}; }

// Rows: WAV and MIDI files show their path without the extension as title
// and "Unknown" as artist; setTitle/setArtist give the tag-like texts.
class Search : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const struct
        {
            const char *path, *title, *artist;
        } rows[] = {
            {"/m/a/01.wav", "Crazy in Love", "Beyonc\u00e9"},      {"/m/a/02.wav", "Halo", "Beyonc\u00e9"},
            {"/m/b/03.wav", "\u00c0 la claire fontaine", "Trad."}, {"/m/b/Bohemian Rhapsody live.wav", "", "Queen"},
            {"/m/c/05.mid", "Love Me Do", "The Beatles"},
        };
        for (const auto &r : rows) {
            ASSERT_TRUE(model.addFile(QString::fromUtf8(r.path)));
            const int k = model.rowCount();
            if (*r.title)
                model.setTitle(k, QString::fromUtf8(r.title));
            model.setArtist(k, QString::fromUtf8(r.artist));
        }
    }
    PlaylistModel model;
};

TEST_F(Search, EveryWordIsFoundInTitleArtistOrFileNameIgnoringCaseAndAccents)
{
    const struct
    {
        const char *query;
        QList<int> expected;
    } rows[] = {
        {"", {1, 2, 3, 4, 5}}, {"   ", {1, 2, 3, 4, 5}}, {"beyonce", {1, 2}},   {"BEYONC\u00c9", {1, 2}},
        {"love", {1, 5}},      {"love beyonce", {1}},    {"beyonce love", {1}}, // any order
        {"a la claire", {3}}, // accents in the row's text
        {"rhapsody", {4}}, // the file name
        {"live queen", {4}}, // words from the file name and the artist
        {"love queen", {}}, // every word must be held
        {"zzz", {}},
    };
    for (const auto &r : rows) {
        PlaylistSearch search(model);
        EXPECT_EQ(positions(search.find(QString::fromUtf8(r.query))), positions(r.expected)) << r.query;
    }
}

// Typing letter by letter narrows from the last result; the answer is what a
// fresh search gives, also when a letter is taken back or the list changed.
TEST_F(Search, NarrowingGivesWhatAFreshSearchGives)
{
    PlaylistSearch typing(model);
    for (const char *query : {"l", "lo", "lov", "love", "love ", "love b", "love be", "love b", "lo", "h", "ha"}) {
        PlaylistSearch fresh(model);
        EXPECT_EQ(positions(typing.find(QString::fromLatin1(query))), positions(fresh.find(QString::fromLatin1(query))))
            << query;
    }
    ASSERT_EQ(positions(typing.find("halo")), std::vector<int>{2});
    model.setTitle(4, "Halo (live)");
    typing.reset();
    EXPECT_EQ(positions(typing.find("halo")), std::vector<int>({2, 4}));
}

} // namespace
