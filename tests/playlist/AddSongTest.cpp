/*
 * Checks how PlaylistModel accepts files and fills rows: which paths pass its type test, what
 * title and artist each row gets from tags or path, how AddSong and appendFilename split adding a
 * row from giving it a path, and what a view sees through data() and headerData(). Texts must come
 * back whole from the model's accessors while the view gets them cut. The fixture writes tagged
 * mp3 files into a temporary folder and keeps a model tester on the model for each test. The
 * accessors take 1-based row numbers, while index() takes 0-based rows.
 */
#include "PlaylistModel.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the type-test table: the path to add, whether it is accepted, and if so the title and
// artist expected.
struct AddCase
{
    const char *name;
    QString path; // "@/" is replaced by the fixture folder
    bool added;
    QString title;
    QString artist;
};

class PlaylistAddSong : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Tune.mp3 has an empty tag title and noartist.mp3 has empty tags, so their rows show the
        // fallbacks the table expects.
        writeTaggedMp3(dir.filePath("Tune.mp3"), "", "Band");
        writeTaggedMp3(dir.filePath("tagged.mp3"), "Yesterday", "The Beatles");
        writeTaggedMp3(dir.filePath("noartist.mp3"), "", "");
    }
    // Swaps the "@/" marker for the temporary folder, so cases can name the fixture files.
    QString resolve(QString path) const { return path.replace("@/", dir.path() + '/'); }

    QTemporaryDir dir;
    PlaylistModel model;
    // Declared after model, so the tester is built after the model and destroyed before it,
    // watching it for the whole test.
    std::unique_ptr<QAbstractItemModelTester> tester = checkModel(model);
};

TEST_F(PlaylistAddSong, TypeTestAndRowTexts)
{
    // The type test reads the last three characters without regard to case, so bmp3 and a bare mp3
    // pass and a trailing space fails; wav and mid rows take the path less extension as title and
    // Unknown as artist, mp3 rows take the tag title or else the file name, and paths without a
    // dot give an empty title.
    const AddCase cases[] = {
        {"tag title and artist", "@/tagged.mp3", true, "Yesterday", "The Beatles"},
        {"empty tag title: file name", "@/Tune.mp3", true, "Tune", "Band"},
        {"empty artist stays empty", "@/noartist.mp3", true, "noartist", ""},
        {"extension case ignored, missing file", "/d/Music/Song.MP3", true, "Song", ""},
        {"wave: path less extension", "/Sounds/ding.wav", true, "/Sounds/ding", "Unknown"},
        {"midi upper case", "/Midi/Song.MID", true, "/Midi/Song", "Unknown"},
        {"text file refused", "/Docs/notes.txt", false, "", ""},
        {"trailing space refused", "/Music/a.mp3 ", false, "", ""},
        {"empty path refused", "", false, "", ""},
        {"last three characters only", "/a/bmp3", true, "", ""},
        {"name too short for the rule", "mp3", true, "", ""},
        {"wave path too short", "wav", true, "", "Unknown"},
        {"mp3 without folder", "Tune.mp3", true, "Tune", ""},
    };
    for (const AddCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = model.rowCount();
        const QString path = resolve(c.path);
        // A refused path must leave the row count as it was.
        EXPECT_EQ(model.addFile(path), c.added);
        if (!c.added) {
            EXPECT_EQ(model.rowCount(), before);
            continue;
        }
        ASSERT_EQ(model.rowCount(), before + 1);
        const int k = model.rowCount();
        // The number column holds the row's own number as text, and a new row is not bold.
        EXPECT_EQ(model.number(k), QString::number(k));
        EXPECT_EQ(model.title(k), c.title);
        EXPECT_EQ(model.artist(k), c.artist);
        EXPECT_EQ(model.path(k), path);
        EXPECT_FALSE(model.isBold(k, PlaylistModel::TitleColumn));
    }
}

TEST_F(PlaylistAddSong, CallerAppendsThePathOnlyAfterSuccess)
{
    for (const char *p : {"/m/1.wav", "/m/2.wav", "/m/3.wav", "/m/4.wav"})
        ASSERT_TRUE(model.addFile(p));

    EXPECT_FALSE(model.AddSong("/m/notes.txt"));
    // appendFilename fills only a row that AddSong left without a path, and fails when none is
    // waiting.
    EXPECT_FALSE(model.appendFilename("/m/notes.txt")) << "no row waits for a path";

    ASSERT_TRUE(model.AddSong("/m/5.wav"));
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.number(5), "5");
    EXPECT_EQ(model.path(5), "") << "the path is the caller's to append";
    ASSERT_TRUE(model.appendFilename("/m/5.wav"));
    EXPECT_EQ(model.path(5), "/m/5.wav");
    // Row 5 now has its path, so a further append is refused and adds no row.
    EXPECT_FALSE(model.appendFilename("/m/6.wav"));
    EXPECT_EQ(model.rowCount(), 5);
}

TEST_F(PlaylistAddSong, ViewSeesHeadersNumbersAndBoldCells)
{
    ASSERT_TRUE(model.addFile(dir.filePath("tagged.mp3")));
    ASSERT_TRUE(model.addFile("/m/b.wav"));

    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Number");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "SongTitle");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Artist");
    // index() is 0-based, so row 1 here is entry 2.
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "2");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Yesterday");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "The Beatles");

    // Bold is switched per cell, as the current-row marking does it.
    model.setBold(2, PlaylistModel::NumberColumn, true);
    model.setBold(2, PlaylistModel::ArtistColumn, true);
    EXPECT_TRUE(model.isBold(2, PlaylistModel::NumberColumn));
    EXPECT_FALSE(model.isBold(2, PlaylistModel::TitleColumn));
    EXPECT_TRUE(model.data(model.index(1, 2), Qt::FontRole).value<QFont>().bold());
    // A cell that is not bold gives no font at all, not a font with bold off.
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::FontRole).isValid());
    EXPECT_FALSE(model.isBold(1, PlaylistModel::NumberColumn));
    model.setBold(2, PlaylistModel::NumberColumn, false);
    EXPECT_FALSE(model.isBold(2, PlaylistModel::NumberColumn));
}

TEST_F(PlaylistAddSong, FileInfoRewritesOneRow)
{
    ASSERT_TRUE(model.addFile("/m/a.wav"));
    ASSERT_TRUE(model.addFile("/m/b.wav"));
    model.setTitle(2, "New title");
    model.setArtist(2, "New artist");
    // There is no row 3, so this call changes nothing.
    model.setTitle(3, "ignored");
    EXPECT_EQ(allRows(model), (QStringList{"1|/m/a|Unknown|/m/a.wav", "2|New title|New artist|/m/b.wav"}));
}

TEST(PlaylistText, AnyTextComesBackUnchanged)
{
    PlaylistModel model;
    // Non-Latin letters, an unpaired surrogate and a 5000-character path must each come back
    // exactly, with the title being the path less .wav.
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b.wav"); // unpaired surrogate
    const QString texts[] = {u"/Musik/Grüße/Été.wav"_qs, u"/音楽/歌.wav"_qs, lone, QString(5000, u'x') + ".wav"};
    for (const QString &t : texts)
        ASSERT_TRUE(model.addFile(t));
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(model.path(k), texts[k - 1]);
        EXPECT_EQ(model.title(k), texts[k - 1].chopped(4));
    }
}

} // namespace

// The view is given at most a thousand characters of a text; the model keeps it whole.
TEST(PlaylistText, LongTextsAreCutForTheViewOnly)
{
    // The view gets at most 1000 UTF-16 units, plus an ellipsis when cut, and stops at the first
    // NUL; "a" plus 600 emoji is 1201 units, and a cut at 1000 would split a pair, so only 499
    // emoji follow the "a".
    const QString ellipsis(QChar(0x2026));
    const QString emoji = QString::fromUtf8("\U0001F3B5");
    const QString lone = QString(QChar(0xD800)); // kept as raw UTF-16
    const struct
    {
        const char *name;
        QString text;
        QString shown;
    } rows[] = {
        {"short", "Song", "Song"},
        {"NUL padding", QStringLiteral("Song") + QString(3, QChar(0)), "Song"},
        {"old text behind the NUL", QStringLiteral("Song") + QChar(0) + QStringLiteral("old"), "Song"},
        {"NUL early in a 10 MB text", QStringLiteral("Hit") + QChar(0) + QString(10 << 20, u'y'), "Hit"},
        {"exactly the limit", QString(1000, u'x'), QString(1000, u'x')},
        {"one over", QString(1001, u'x'), QString(1000, u'x') + ellipsis},
        {"10 MB line", QString(10 << 20, u'y'), QString(1000, u'y') + ellipsis},
        {"three-byte characters", QString(5000, QChar(0x00E9)), QString(1000, QChar(0x00E9)) + ellipsis},
        {"pair cut in half", u"a"_qs + emoji.repeated(600), u"a"_qs + emoji.repeated(499) + ellipsis},
        {"raw UTF-16", lone + QString(3000, u'z'), lone + QString(999, u'z') + ellipsis},
    };
    PlaylistModel model;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(model.addFile("/m/a.wav"));
        const int k = model.rowCount();
        model.setTitle(k, row.text);
        model.setArtist(k, row.text);
        EXPECT_EQ(model.data(model.index(k - 1, PlaylistModel::TitleColumn)).toString(), row.shown);
        EXPECT_EQ(model.data(model.index(k - 1, PlaylistModel::ArtistColumn)).toString(), row.shown);
        // The model accessor still returns the full text, NULs included.
        EXPECT_EQ(model.title(k), row.text);
    }
}
