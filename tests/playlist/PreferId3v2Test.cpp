// Rows of MP3 files tagged only with ID3v2, with "Prefer ID3v2 tags" on and
// off, through every way of adding and rebuilding rows.
#include "../tags/TagFixtures.h"
#include "PlaylistModel.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// More files than the model reads on one thread.
constexpr int kFiles = 70;

class PreferId3v2 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QByteArray listing;
        for (int i = 0; i < kFiles; ++i) {
            // Names in one order, titles in the opposite one.
            const QString path = dir.filePath(QStringLiteral("lib/Song_%1.mp3").arg(i, 2, 10, QChar(u'0')));
            const QByteArray title =
                "Title " + QByteArray::number(kFiles - i).rightJustified(2, '0') + " of a name longer than thirty";
            writeBytes(path,
                       fixtures::id3v2Tag(
                           4,
                           fixtures::frame(4, "TIT2", fixtures::utf8Text(title))
                               + fixtures::frame(4, "TPE1", fixtures::latin1Text("Artist " + QByteArray::number(i))),
                           0, 100)
                           + QByteArray(500, '\x55'));
            paths << path;
            listing += path.toUtf8() + "\r\n";
            tagRows << QStringLiteral("%1|%2|Artist %3|%4").arg(i + 1).arg(QString::fromLatin1(title)).arg(i).arg(path);
            nameRows << QStringLiteral("%1|Song %2||%3").arg(i + 1).arg(i, 2, 10, QChar(u'0')).arg(path);
        }
        playlist = dir.filePath("all.mpl");
        writeBytes(playlist, listing);
    }

    QTemporaryDir dir;
    QStringList paths;
    QString playlist;
    QStringList tagRows; // with the option on: the ID3v2 texts
    QStringList nameRows; // today's rows: titles from the file names, no artist
};

} // namespace

TEST_F(PreferId3v2, EveryWayOfAddingReadsTheTagOnlyWhenOn)
{
    const std::pair<const char *, std::function<void(PlaylistModel &)>> ways[] = {
        {"one by one",
         [&](PlaylistModel &m) {
             for (const QString &p : paths)
                 m.addFile(p);
         }},
        {"folder", [&](PlaylistModel &m) { m.AddFolder(dir.filePath("lib")); }},
        {"playlist file", [&](PlaylistModel &m) { ASSERT_TRUE(m.LoadPlaylist(playlist).ok()); }},
    };
    for (const auto &[name, add] : ways) {
        for (bool on : {false, true}) {
            SCOPED_TRACE(std::string(name) + (on ? ", on" : ", off"));
            PlaylistModel model;
            auto tester = checkModel(model);
            EXPECT_FALSE(model.preferId3v2()) << "off unless set";
            model.setPreferId3v2(on);
            add(model);
            EXPECT_EQ(allRows(model), on ? tagRows : nameRows);
        }
    }
}

TEST_F(PreferId3v2, RebuildsReadWithTheSettingOfTheirTimeAndSortsCompareShownTexts)
{
    PlaylistModel model;
    auto tester = checkModel(model);
    model.AddFolder(dir.filePath("lib"));
    ASSERT_EQ(allRows(model), nameRows);

    // Turning it on leaves the rows there alone; a rebuild reads again.
    model.setPreferId3v2(true);
    EXPECT_EQ(allRows(model), nameRows);
    model.reverse();
    model.reverse();
    EXPECT_EQ(allRows(model), tagRows);

    // The titles run opposite to the names: sorting by title reverses the list.
    model.sortByTitle();
    for (int k = 1; k <= kFiles; ++k)
        EXPECT_EQ(model.path(k), paths[kFiles - k]);
    model.sortByFilename();
    EXPECT_EQ(allRows(model), tagRows);

    model.setPreferId3v2(false);
    model.sortByFilename();
    EXPECT_EQ(allRows(model), nameRows);
}
