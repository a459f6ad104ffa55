#include "FilenameParser.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

namespace {

// Paths are written with "\" as the folder separator and turned into this
// platform's separator, so the table reads the same everywhere.
QString native(const char *path)
{
    QString p = QString::fromUtf8(path);
    p.replace(u'\\', kFolderSeparator);
    return p;
}

struct NameCase
{
    const char *path, *title, *artist, *album;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.path; }

class ParseFilenameTable : public testing::TestWithParam<NameCase>
{ };

TEST_P(ParseFilenameTable, GivesTrimmedFields)
{
    const NameCase c = GetParam();
    const TagInfo r = ParseFilename(native(c.path));
    EXPECT_EQ(trimSpaces(r.Title), QString::fromUtf8(c.title)) << c.path;
    EXPECT_EQ(trimSpaces(r.Artist), QString::fromUtf8(c.artist)) << c.path;
    EXPECT_EQ(trimSpaces(r.Album), QString::fromUtf8(c.album)) << c.path;
    EXPECT_TRUE(r.Comment.isEmpty() && r.Year.isEmpty() && r.Genre.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    NamingHabits, ParseFilenameTable,
    testing::Values(NameCase{"C:\\Music\\Yesterday.mp3", "Yesterday", "", ""},
                    NameCase{"C:\\Music\\My_Song_Name.mp3", "My Song Name", "", ""},
                    NameCase{"C:\\Music\\The_Band_-_Song.mp3", "The Band - Song", "", ""},
                    NameCase{"C:\\Music\\(Band)Song.mp3", "(Band)Song", "", ""},
                    NameCase{"C:\\Music\\Band\\Band - 03 - Song Title.mp3", "Song Title", "Band", ""},
                    NameCase{"C:\\Music\\Band - Album - 03 - Song Title.mp3", "Song Title", "Band", "Album"},
                    NameCase{"C:\\Music\\Band\\03 - Song Title.mp3", "Song Title", "Band", ""},
                    NameCase{"C:\\Music\\Band\\Album\\07 - Song.mp3", "Song", "Album", ""},
                    NameCase{"C:\\Music\\Band - Song Title.mp3", "", "Music", "Band"},
                    NameCase{"C:\\Band - Song Title.mp3", "", "Band", "Song Title"},
                    NameCase{"C:\\Band - Album - Song.mp3", "", "Band", "Album"},
                    NameCase{"C:\\Music\\(The Band) - Song Title.mp3", "Song Title", "The Band", ""},
                    NameCase{"C:\\Music\\(The Band) Song Title - Live.mp3", "Song Title", "The Band", "Live"},
                    NameCase{"C:\\Music\\(The Band) Song Title.mp3", "Song Title", "The Band", ""},
                    NameCase{"C:\\Music\\(The Band).mp3", "", "Music", "(The Band)"},
                    // Choices for names the habits above do not cover.
                    NameCase{"C:\\01 - 02.mp3", "", "", ""}, // only numbers
                    NameCase{"C:\\Music\\No Dot Here", "", "Music", "No Dot Here"}, // no extension: whole name
                    NameCase{"C:\\Music\\(Open Paren Song.mp3", "", "Open Paren Song",
                             ""}, // no ")": part rules, no fallback
                    NameCase{"C:\\A - 1 - T1 - X - 2 - T2.mp3", "T1", "A", "X"}, // later numbered parts never replace
                    NameCase{"C:\\A - 12.5 - Title.mp3", "Title", "A", ""}, // a decimal is a track number
                    NameCase{"C:\\A - 1e3 - Title.mp3", "", "A", "1e3"}, // an exponent is not
                    NameCase{"C:\\Dir\\A-B - C.mp3", "", "Dir", "A-B"}, // "-" without a space does not split
                    NameCase{"Song Title.mp3", "", "Song Title", ""}, // no folder at all
                    NameCase{"C:\\Music\\.mp3", "", "", ""} // empty name: no title, no fallback
                    ));

TEST(ParseFilename, StepCutsKeepTheirSpacesUntilTheGetters)
{
    // The text before the dash keeps its trailing space and the album its
    // leading one; only the readers' getters trim them.
    const TagInfo r = ParseFilename(native("C:\\Music\\(The Band) Song Title - Live.mp3"));
    EXPECT_EQ(r.Title, QStringLiteral("Song Title "));
    EXPECT_EQ(r.Album, QStringLiteral(" Live"));
    EXPECT_EQ(r.Artist, QStringLiteral("The Band"));
}

TEST(ParseFilename, FallbackWalksUpEveryFolderAndEnds)
{
    // No title at any level: every folder is joined in, one at a time.
    QString deep = QStringLiteral("C:");
    for (int i = 0; i < 2000; ++i)
        deep += kFolderSeparator + QStringLiteral("d%1 - x").arg(i);
    deep += kFolderSeparator + QStringLiteral("Band - Song.mp3");
    const TagInfo r = ParseFilename(deep);
    EXPECT_TRUE(r.Title.isEmpty());
    EXPECT_EQ(trimSpaces(r.Artist), QStringLiteral("d0"));
}

TEST(CountSeparators, CountsFromTheLeftWithoutOverlaps)
{
    EXPECT_EQ(CountSeparators(QString(), QStringLiteral(" ")), 0);
    EXPECT_EQ(CountSeparators(QStringLiteral("a b c"), QStringLiteral(" ")), 2);
    EXPECT_EQ(CountSeparators(QStringLiteral("aaaa"), QStringLiteral("aa")), 2);
    EXPECT_EQ(CountSeparators(QStringLiteral("aaa"), QStringLiteral("aa")), 1);
    EXPECT_EQ(CountSeparators(QStringLiteral("x- y- "), QStringLiteral("- ")), 2);
}

TEST(PrependFolderName, JoinsTheLastFolderWithADash)
{
    EXPECT_EQ(PrependFolderName(native("C:\\Music \\ Band - Song.mp3")), native("C:\\Music - Band - Song.mp3"));
    EXPECT_EQ(PrependFolderName(native("C:\\A\\B\\c.mp3")), native("C:\\A\\B - c.mp3"));
    EXPECT_EQ(PrependFolderName(QStringLiteral("plain.mp3")), QStringLiteral("plain.mp3"));
}

TEST(IsPlainDecimal, AcceptsOnlyPlainNumbers)
{
    for (const char *yes : {"01", "7", " 12 ", "12.5", "12.", ".5", "0000000000000000000000000001"})
        EXPECT_TRUE(isPlainDecimal(QString::fromLatin1(yes))) << yes;
    for (const char *no :
         {"", " ", ".", "NaN", "Infinity", "-1", "+1", "1,000", "1e3", "$5", "1 2", "\t1", "1.2.3", "٣"})
        EXPECT_FALSE(isPlainDecimal(QString::fromUtf8(no))) << no;
}

} // namespace
