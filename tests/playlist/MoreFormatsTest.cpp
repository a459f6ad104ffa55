// "Also play FLAC, Ogg and Opus files" on and off, through every way of
// adding rows: which files are taken, what their rows show, and what is
// counted as passed over for want of the option.
#include "EncodedFiles.h"
#include "PlaylistModel.h"
#include "SongTexts.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using encoded::Codec;

namespace {

// More Opus files than the model reads on one thread.
constexpr int kManyOpus = 70;

class MoreFormats : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString lib = dir.filePath("lib/");
        QDir().mkpath(lib);
        // Each make call must return an empty QString. a.flac and c.oga get titles; the .OGG and
        // .opus files get none, so their rows fall back to their names.
        ASSERT_EQ(encoded::make(lib + "a.flac", Codec::Flac, 8000, 1, 800, {"Title A", "Artist A", {}}), QString());
        ASSERT_EQ(encoded::make(lib + "Band - 01 - Bee.OGG", Codec::Vorbis, 8000, 1, 800), QString());
        ASSERT_EQ(encoded::make(lib + "c.oga", Codec::OggFlac, 8000, 1, 800, {"Sea", {}, {}}), QString());
        ASSERT_EQ(encoded::make(lib + "d.opus", Codec::Opus, 8000, 1, 800), QString());
        for (const char *source : {"a.flac", "Band - 01 - Bee.OGG", "c.oga", "d.opus"})
            QFile::remove(lib + source + ".source.wav");
        writeTaggedMp3(lib + "e.mp3", "Mp3 Title", "Mp3 Artist");
        writeBytes(lib + "f.txt", "text");
        writeBytes(lib + "g.wav", QByteArray(100, '\0'));
        for (const char *name : {"a.flac", "Band - 01 - Bee.OGG", "c.oga", "d.opus", "e.mp3", "f.txt", "g.wav"})
            paths << lib + name;
        // With the option on, f.txt is still absent. "Band - 01 - Bee.OGG" takes its title and
        // artist from its name, d.opus shows "d", and g.wav shows its path without the ending and
        // "Unknown".
        allRowsOn = QStringList{"1|Title A|Artist A|" + paths[0],
                                "2|Bee|Band|" + paths[1],
                                "3|Sea||" + paths[2],
                                "4|d||" + paths[3],
                                "5|Mp3 Title|Mp3 Artist|" + paths[4],
                                "6|" + lib + "g|Unknown|" + paths[6]};
        // With the option off, only the .mp3 and .wav rows remain, numbered 1 and 2.
        rowsOff = QStringList{"1|Mp3 Title|Mp3 Artist|" + paths[4], "2|" + lib + "g|Unknown|" + paths[6]};
        playlist = dir.filePath("all.mpl");
        // The playlist file lists all seven paths, one per CR LF line.
        writeBytes(playlist, (paths.join("\r\n") + "\r\n").toUtf8());
    }

    QTemporaryDir dir;
    QStringList paths;
    QString playlist;
    QStringList allRowsOn, rowsOff;
};

TEST_F(MoreFormats, EveryWayOfAddingTakesThemOnlyWhenOnAndCountsWhatItPassedOver)
{
    struct Way
    {
        const char *name;
        std::function<void(PlaylistModel &)> add;
        // What takeSkippedFormats must give after adding with the option off; with the option on
        // it must be empty.
        SkippedFormats skippedWhenOff;
    };
    const Way ways[] = {
        {"one by one",
         [&](PlaylistModel &m) {
             for (const QString &p : paths)
                 m.addFile(p);
         },
         {1, 2, 1}},
        {"folder", [&](PlaylistModel &m) { m.AddFolder(dir.filePath("lib")); }, {1, 2, 1}},
        // A playlist file's lines are not counted: the user did not name them.
        {"playlist file", [&](PlaylistModel &m) { ASSERT_TRUE(m.LoadPlaylist(playlist).ok()); }, {0, 0, 0}},
    };
    for (const Way &way : ways) {
        for (bool on : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (on ? ", on" : ", off"));
            PlaylistModel model;
            auto tester = checkModel(model);
            // A new model starts with the option off.
            EXPECT_FALSE(model.moreFormats()) << "off unless set";
            model.setMoreFormats(on);
            way.add(model);
            EXPECT_EQ(allRows(model), on ? allRowsOn : rowsOff);
            EXPECT_EQ(model.takeSkippedFormats(), on ? SkippedFormats{} : way.skippedWhenOff);
            EXPECT_EQ(model.takeSkippedFormats(), SkippedFormats{}) << "taking starts the count again";
        }
    }
}

// Rows stay whatever the option says later: a rebuild reads them again.
TEST_F(MoreFormats, RowsAlreadyThereStayWhenTurnedOff)
{
    PlaylistModel model;
    auto tester = checkModel(model);
    model.setMoreFormats(true);
    model.AddFolder(dir.filePath("lib"));
    model.setMoreFormats(false);
    // Two reverses rebuild every row and end in the old order, so the rows are read again with the
    // option off and still match allRowsOn.
    model.reverse();
    model.reverse();
    EXPECT_EQ(allRows(model), allRowsOn);
}

// Enough files to be read on several threads give the rows one by one gives.
TEST_F(MoreFormats, ManyFilesReadInParallelGiveTheirOwnTexts)
{
    QStringList many;
    QStringList expected;
    for (int i = 0; i < kManyOpus; ++i) {
        const QString path =
            dir.filePath(QStringLiteral("many/Artist %1 - 01 - Song %1.opus").arg(i, 2, 10, QChar(u'0')));
        QDir().mkpath(dir.filePath("many"));
        // Each file is a copy of the untagged d.opus, so its title and artist can only come from
        // its name.
        ASSERT_TRUE(QFile::copy(paths[3], path));
        many << path;
        expected << QStringLiteral("%1|Song %2|Artist %2|%3").arg(i + 1).arg(i, 2, 10, QChar(u'0')).arg(path);
    }
    PlaylistModel model;
    model.setMoreFormats(true);
    model.AddFolder(dir.filePath("many"));
    EXPECT_EQ(allRows(model), expected);
}

TEST(SongTypes, TheOneTypeTestWithAndWithoutTheOption)
{
    struct Case
    {
        const char *path;
        SongType off, on;
    };
    // FLAC, Ogg, OGA and Opus endings, in any case, give Vorbis only with the option on. "aflac"
    // has no dot, ".flac.txt" ends in .txt, and .spx is never taken.
    const Case cases[] = {
        {"/m/a.mp3", SongType::Mp3, SongType::Mp3},
        {"/m/a.MID", SongType::MidiOrWave, SongType::MidiOrWave},
        {"/m/a.flac", SongType::Refused, SongType::Vorbis},
        {"/m/a.FLAC", SongType::Refused, SongType::Vorbis},
        {"/m/a.Ogg", SongType::Refused, SongType::Vorbis},
        {"/m/a.oga", SongType::Refused, SongType::Vorbis},
        {"/m/a.OPUS", SongType::Refused, SongType::Vorbis},
        {"/m/aflac", SongType::Refused, SongType::Refused},
        {"/m/a.flac.txt", SongType::Refused, SongType::Refused},
        {"/m/a.spx", SongType::Refused, SongType::Refused},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(songType(QString::fromUtf8(c.path), false), c.off) << c.path;
        EXPECT_EQ(songType(QString::fromUtf8(c.path), true), c.on) << c.path;
    }
}

TEST(SongTypes, AVorbisFileWithoutTitleShowsItsNameWithoutTheEnding)
{
    // An empty title gives the file name without its last ending ("Tune.x.opus" → "Tune.x"); a
    // given title wins.
    EXPECT_EQ(vorbisTexts("/m/Tune.flac", "", "Band").title, "Tune");
    EXPECT_EQ(vorbisTexts("/m/Tune.x.opus", "", "").title, "Tune.x");
    EXPECT_EQ(vorbisTexts("/m/.ogg", "", "").title, "");
    EXPECT_EQ(vorbisTexts("/m/Tune.ogg", "Named", "Band").title, "Named");
}

} // namespace
