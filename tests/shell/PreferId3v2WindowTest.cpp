// "Prefer ID3v2 tags" through the window: a dropped folder of files tagged
// only with ID3v2, and File Info, with the option on and off.
#include "WindowFixture.h"

#include "ModalDriver.h"
#include "OptionsDialog.h"

#include "../tags/TagFixtures.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QPushButton>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>

namespace {

QByteArray v2OnlyFile(int major, const QString &title, const QString &artist)
{
    using namespace fixtures;
    const bool v22 = major == 2;
    return id3v2Tag(major,
                    frame(major, v22 ? "TT2" : "TIT2", utf16BomText(title, true))
                        + frame(major, v22 ? "TP1" : "TPE1", utf16BomText(artist, true)))
        + QByteArray(400, '\x55');
}

void drop(frmMain &w, const QString &path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.controls().lstPlayList1->viewport(), &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.controls().lstPlayList1->viewport(), &event);
}

// Title and artist as the view shows row k.
QString shownRow(frmMain &w, int k)
{
    const QAbstractItemModel *m = w.controls().lstPlayList1->model();
    return m->index(k - 1, 1).data().toString() + u'|' + m->index(k - 1, 2).data().toString();
}

class PreferId3v2Window : public Window
{ };

} // namespace

TEST_F(PreferId3v2Window, ShowsTheTagsOfADroppedFolderAndFileInfoRereadsWithIt)
{
    const QString folder = dir.filePath("v2only");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString names[] = {"a_song.mp3", "b_song.mp3", "c_song.mp3"};
    const int versions[] = {2, 3, 4};
    const QString titles[] = {QString::fromUtf8("Ça ira, a title of more than thirty characters"),
                              QString::fromUtf8("Доброе утро"), QStringLiteral("Third")};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(fixtures::writeFile(folder + u'/' + names[i],
                                        v2OnlyFile(versions[i], titles[i], QStringLiteral("Artist %1").arg(i))));

    auto off = makeWindow(install);
    EXPECT_FALSE(off->preferId3v2());
    drop(*off, folder);
    ASSERT_EQ(off->playlist().rowCount(), 3);
    EXPECT_EQ(shownRow(*off, 1), QStringLiteral("a song|"));

    auto on = makeWindow(install);
    on->setPreferId3v2(true);
    drop(*on, folder);
    ASSERT_EQ(on->playlist().rowCount(), 3);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(shownRow(*on, k), titles[k - 1] + QStringLiteral("|Artist %1").arg(k - 1));

    // File Info reads the tag again with the same rule: a retagged file shows its new title...
    ASSERT_TRUE(fixtures::writeFile(folder + u'/' + names[2],
                                    v2OnlyFile(4, QStringLiteral("Retagged"), QStringLiteral("New"))));
    on->selectRow(3);
    on->mnuFileInfo_Click();
    EXPECT_EQ(shownRow(*on, 3), QStringLiteral("Retagged|New"));
    // ...and with the option turned off, today's texts: the name's title, no artist.
    on->setPreferId3v2(false);
    on->mnuFileInfo_Click();
    EXPECT_EQ(shownRow(*on, 3), QStringLiteral("c song|"));
    EXPECT_TRUE(errors.isEmpty());
}

// Ticking the box in the Options dialog shows the rows already listed with
// the new rule at once, and unticking it brings today's texts back.
TEST_F(PreferId3v2Window, TheOptionsBoxRereadsTheRowsAlreadyListed)
{
    const QString folder = dir.filePath("v2list");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(fixtures::writeFile(folder + QStringLiteral("/x_song.mp3"),
                                    v2OnlyFile(3, QStringLiteral("Real Title"), QStringLiteral("Real Artist"))));
    realOptionsDialog = true;
    auto w = makeWindow(install);
    w->Form_Load();
    drop(*w, folder);
    ASSERT_EQ(w->playlist().rowCount(), 1);
    for (const auto &[ticked, expected] :
         {std::pair{true, QStringLiteral("Real Title|Real Artist")}, std::pair{false, QStringLiteral("x song|")}}) {
        ModalDriver<OptionsDialog> answer([](OptionsDialog *d) {
            d->checkBox(Kept::PreferId3v2)->click();
            d->okButton()->click();
        });
        w->controls().mnuOptions->trigger();
        EXPECT_EQ(w->preferId3v2(), ticked);
        EXPECT_EQ(shownRow(*w, 1), expected);
    }
}
