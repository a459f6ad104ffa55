/*
 * Tests for the state file. writeUserState writes KeptValues as sectioned key=value lines, creates
 * the folder if needed and returns a reason only on failure. readUserState reads them back,
 * leaving out each value that is out of range or damaged, and reads nothing from a file past
 * kMaxUserStateBytes. A failed write leaves the old file, with no ".new" or other extra file
 * beside it. keepOnScreen returns a top-left that moves a window rectangle onto one of the given
 * screens.
 */
#include "UserState.h"
#include "ReadFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <limits>

namespace {

// A value for every key of the file.
KeptValues full()
{
    KeptValues s;
    s[Kept::Volume] = -1234;
    s[Kept::PlaylistFont] = FontLook{QString(), 7.5, true, false};
    s[Kept::PlaylistChosenColor] = 0x00ff00;
    s[Kept::DisplayFont] = FontLook{QStringLiteral("Liberation Mono"), 8, false, true};
    s[Kept::DisplayColor] = qint32(0x80000008);
    s[Kept::DisplayChosenColor] = -1;
    s[Kept::TitleWidth] = 230;
    s[Kept::WindowPlace] = QPoint(-20, 40);
    // The folder holds a non-ASCII name, a comma, brackets, an equals sign and quotes, so the
    // reading back checks how such characters are written.
    s[Kept::OpenFolder] = QStringLiteral("/home/me/Music/Ünïcode, [brackets] = \"quotes\"");
    s[Kept::CurrentEntry] = 12345;
    s[Kept::PreferId3v2] = true;
    return s;
}

// The QFile closes when the function returns. A failed open makes the ASSERT return from here with
// nothing written.
void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(UserStateFile, WhatIsWrittenReadsBackAndAnUntouchedStateWritesNothing)
{
    QTemporaryDir dir;
    // The "sub" folder does not exist yet, so the first write must create it.
    const QString path = dir.filePath("sub/state.ini"); // the folder is made
    ASSERT_FALSE(writeUserState(path, full()).has_value());
    EXPECT_EQ(readUserState(path), full());
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".new")));

    // An empty set still replaces the whole file, and the file then reads as empty values.
    ASSERT_FALSE(writeUserState(path, KeptValues()).has_value()); // replaced whole
    EXPECT_EQ(readUserState(path), KeptValues());
    EXPECT_EQ(readUserState(dir.filePath("missing.ini")), KeptValues());
}

// What was read from a file the player wrote writes the same bytes again,
// for every kind of value the file holds, alone and together.
TEST(UserStateFile, WritingWhatWasReadGivesTheSameBytes)
{
    // Each set tests one kind of value alone. The colours include the system colour 0x80000005 and
    // both qint32 extremes, and the folder text includes a backslash, a semicolon and an equals
    // sign.
    KeptValues onlyPlace;
    onlyPlace[Kept::WindowPlace] = QPoint(0, -7);
    KeptValues systemColours;
    systemColours[Kept::PlaylistChosenColor] = qint32(0x80000005);
    systemColours[Kept::DisplayColor] = std::numeric_limits<qint32>::min();
    systemColours[Kept::DisplayChosenColor] = std::numeric_limits<qint32>::max();
    KeptValues fontsOnly;
    fontsOnly[Kept::PlaylistFont] = FontLook{QString(), 200, false, true};
    fontsOnly[Kept::DisplayFont] = FontLook{QStringLiteral("DejaVu Sans"), 1, true, false};
    KeptValues preferOff;
    preferOff[Kept::PreferId3v2] = false;
    preferOff[Kept::OpenFolder] = QStringLiteral("C:\\Music;semi=colon");
    preferOff[Kept::CurrentEntry] = 1;
    preferOff[Kept::Volume] = -3000;

    QTemporaryDir dir;
    const QString first = dir.filePath("first.ini");
    const QString second = dir.filePath("second.ini");
    // Each set is written, read and written again under a second name. The two files must match
    // byte for byte, not only the values.
    for (const KeptValues &state : {full(), KeptValues(), onlyPlace, systemColours, fontsOnly, preferOff}) {
        ASSERT_FALSE(writeUserState(first, state).has_value());
        const KeptValues read = readUserState(first);
        EXPECT_EQ(read, state);
        ASSERT_FALSE(writeUserState(second, read).has_value());
        EXPECT_EQ(readAll(second), readAll(first));
    }
}

TEST(UserStateFile, ValuesOutOfRangeOrDamagedAreLeftOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.ini");
    // Volume 12 is above 0, FontSize 0 and TitleWidth -5 are out of range, and CurrentEntry 40000
    // is too large. The hex ChosenColor and the display font with a blank name are not kept. Left
    // without Top gives no place, and the garbage lines are skipped.
    writeText(path,
              "[Sound]\nVolume=12\n" // above 0
              "[Playlist]\nFontSize=0\nBold=true\nItalic=false\nTitleWidth=-5\nCurrentEntry=40000\n"
              "ChosenColor=0x10\n"
              "[Display]\nFontName=\nFontSize=8\nBold=true\nItalic=true\nColor=255\n"
              "[Window]\nLeft=10\n" // no Top
              "garbage line without equals\n\x01\x02\x03\n");
    KeptValues expected;
    expected[Kept::DisplayColor] = 255;
    EXPECT_EQ(readUserState(path), expected);
}

TEST(UserStateFile, AnOversizedFileIsNotReadAndAFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("state.ini");
    // The valid Volume=-5 at the start does not help. A file past kMaxUserStateBytes is not read
    // at all.
    writeText(path, "[Sound]\nVolume=-5\n" + QByteArray(kMaxUserStateBytes, '#') + "\n");
    EXPECT_EQ(readUserState(path), KeptValues());

    ASSERT_FALSE(writeUserState(path, full()).has_value());
    const QByteArray before = readAll(path);
    // A file size limit fails the write as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // The soft limit of 10 bytes is far below what full() writes, so the new file cannot be
    // completed.
    small.rlim_cur = 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    KeptValues other = full();
    other[Kept::Volume] = -1;
    const auto failed = writeUserState(path, other);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(failed.has_value());
    EXPECT_EQ(readAll(path), before);
    // The folder holds only state.ini, so the failed write left no partial file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"state.ini"});
}

// PrintTo makes gtest print a case by its name. expected is the top-left keepOnScreen should
// return.
struct PlaceCase
{
    friend void PrintTo(const PlaceCase &c, std::ostream *os) { *os << c.name; }
    const char *name;
    QRect window;
    QList<QRect> screens;
    QPoint expected;
};

class KeepOnScreen : public testing::TestWithParam<PlaceCase>
{ };

TEST_P(KeepOnScreen, MovesTheWindowOnlyAsFarAsNeeded)
{
    EXPECT_EQ(keepOnScreen(GetParam().window, GetParam().screens), GetParam().expected);
}

// kLeft ends at y 1050. kRight spans x 1920 to 3200 and y 0 to 1024.
const QRect kLeft(0, 0, 1920, 1050); // a panel takes the bottom 30 pixels
const QRect kRight(1920, 0, 1280, 1024);

// A worked case: past the right edge, a 511 x 346 window at (3000, 900) moves to (3200 - 511, 1024
// - 346) = (2689, 678). Across two screens, it has 420 pixels on kLeft and 91 on kRight, so it is
// pulled onto kLeft at x 1409. A window larger than its screen goes to that screen's top-left, and
// with no screens known the place stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Places, KeepOnScreen,
    testing::Values(PlaceCase{"inside", {100, 100, 511, 346}, {kLeft, kRight}, {100, 100}},
                    PlaceCase{"on the second screen", {2000, 500, 511, 346}, {kLeft, kRight}, {2000, 500}},
                    PlaceCase{"past the right edge", {3000, 900, 511, 346}, {kLeft, kRight}, {3200 - 511, 1024 - 346}},
                    PlaceCase{"under the panel", {50, 900, 511, 346}, {kLeft, kRight}, {50, 1050 - 346}},
                    PlaceCase{"off every screen", {-5000, -5000, 511, 346}, {kLeft, kRight}, {0, 0}},
                    PlaceCase{"across two screens: the one it covers most",
                              {1500, 10, 511, 346},
                              {kLeft, kRight},
                              {1920 - 511, 10}},
                    PlaceCase{"a screen gone since", {2500, 300, 511, 346}, {kLeft}, {1920 - 511, 300}},
                    PlaceCase{"larger than the screen", {10, 10, 511, 346}, {QRect(0, 0, 400, 300)}, {0, 0}},
                    PlaceCase{"no screens known", {77, 88, 511, 346}, {}, {77, 88}}),
    [](const testing::TestParamInfo<PlaceCase> &info) {
        // As in the settings reader test, each character that is not a letter or digit becomes '_'
        // for gtest.
        std::string name;
        for (const char *c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

} // namespace
