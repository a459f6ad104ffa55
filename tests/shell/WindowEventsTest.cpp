/*
 * Drives a window built by the Window fixture with Qt events and menu actions, then checks the
 * playlist, menus, fonts, colours and window position that result. The mouse helpers hand press,
 * move and release events straight to a widget through QApplication::sendEvent, so each handler
 * has run before the next check, with no event loop or real pointer. Dialogs are answered through
 * fixture fields (answerYes, fontChoice, colorChoice), which must be set before the action that
 * opens the dialog. What the window asked or reported is then read back from questions, errors,
 * fontPrimed and colorPrimed. WindowEvents adds helpers that fill the list with /m/N.wav paths and
 * find a row's centre in the list's viewport.
 */
#include "WindowFixture.h"

#include "ClickArea.h"
#include "Faceplate.h"
#include "NativeName.h"
#include "PlaylistModel.h"

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A menu as text: items in order, "-" for separators, submenus expanded.
QStringList menuText(const QMenu *menu, const QString &indent = {})
{
    QStringList out;
    // Walks the actions in display order; a submenu's items follow its own entry, two spaces
    // deeper per level, so "Sort &By" is followed by "  &Artist/Songtitle" in one flat list.
    for (const QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            out << indent + u'-';
        } else {
            out << indent + a->text();
            if (a->menu())
                out << menuText(a->menu(), indent + QStringLiteral("  "));
        }
    }
    return out;
}

// The buttons state is held | b because, while a press is delivered, Qt counts the pressed button
// as down; local and global positions both come from at, so handlers reading either agree.
void press(QWidget *w, Qt::MouseButton b, QPoint at, Qt::MouseButtons held = {})
{
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), b, held | b, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
// A move names no button of its own; held lists the buttons that are down, and an empty held is
// how the drag tests model a button that is already up.
void moveTo(QWidget *w, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
// After the release no button is down, so the state is NoButton; only one-button drags are
// modelled.
void release(QWidget *w, Qt::MouseButton b, QPoint at)
{
    QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Rows in these helpers count from 1, as in the window's own calls, while model indexes count from
// 0.
class WindowEvents : public Window
{
protected:
    void addRows(frmMain &w, int n)
    {
        // Adds /m/1.wav to /m/n.wav in order, so row k holds /m/k.wav; a refused add ends the
        // calling test at once.
        for (int i = 1; i <= n; ++i)
            ASSERT_TRUE(w.playlist().addFile(QStringLiteral("/m/%1.wav").arg(i)));
    }
    QPoint rowCenter(frmMain &w, int k)
    {
        // The centre of column 1's cell in model row k-1, in viewport coordinates, which is where
        // press delivers its event.
        return w.controls().lstPlayList1->visualRect(w.playlist().index(k - 1, 1)).center();
    }
};

// A check of the window's contract: the pop-up menus' items, their order and
// access keys are written out here, so that a menu changes only when this
// list is changed with it, on purpose.
using WindowMenuContract = WindowEvents;

TEST_F(WindowMenuContract, MenusHoldTheirItemsInOrder)
{
    auto w = makeWindow(install);
    EXPECT_EQ(w->controls().mnuSort->title(), QStringLiteral("Sort"));
    // The texts keep their & markers, so a moved access key fails the check just as a renamed or
    // reordered item does.
    EXPECT_EQ(menuText(w->controls().mnuSort),
              QStringList({"&Open",
                           "&Save",
                           "-",
                           "&Clear",
                           "&Delete",
                           "Remove &unavailable entries",
                           "Find &missing files\u2026",
                           "-",
                           "&Hide Playlist",
                           "-",
                           "Sort &By",
                           "  &Artist/Songtitle",
                           "  &Songtitle",
                           "  &Filename",
                           "  -",
                           "  &Randomize",
                           "  R&everse Order",
                           "-",
                           "&File Info",
                           "&Preferences",
                           "  &Font",
                           "  Font &Color",
                           "  &Back Color"}));
    EXPECT_EQ(w->controls().mnuForm->title(), QStringLiteral("Form"));
    EXPECT_EQ(menuText(w->controls().mnuForm),
              QStringList({"&Hide Playlist", "&Compact View", "-", "&Repeat", "  &Off", "  The &List", "  This &Track",
                           "&Shuffle Play", "Stop &After This Track", "-", "&Preferences", "  &Font", "  Font &Color",
                           "  &Back Color", "  &Options", "Export the built-in skin...", "-", "E&xit"}));
    EXPECT_EQ(w->controls().mnuControls->title(), QStringLiteral("Controls"));
    // The Controls menu holds a single item.
    EXPECT_EQ(menuText(w->controls().mnuControls), QStringList({"&Full View"}));
}

TEST_F(WindowEvents, RightButtonSelectsTheRowUnderThePointerOrNone)
{
    auto w = makeWindow(install);
    addRows(*w, 5);
    w->resize(w->size());
    // Row 5 is selected first so the right press must move the selection to row 2 rather than find
    // it there.
    w->selectRow(5);
    QWidget *viewport = w->controls().lstPlayList1->viewport();
    // One right press both selects the row under it and opens the Sort menu.
    press(viewport, Qt::RightButton, rowCenter(*w, 2));
    EXPECT_EQ(w->selectedRow(), 2);
    EXPECT_TRUE(w->controls().mnuSort->isVisible());
    w->controls().mnuSort->hide();
    // Delete acts on the row the right press chose: /m/2.wav goes and /m/3.wav moves up to row 2.
    w->controls().mnuDelete->trigger();
    EXPECT_EQ(w->playlist().rowCount(), 4);
    EXPECT_EQ(w->playlist().path(2), QStringLiteral("/m/3.wav"));

    // Three pixels above the viewport's bottom lies below the fourth and last row, so the press
    // clears the selection, shown as row 0, and still opens the menu.
    press(viewport, Qt::RightButton, QPoint(20, viewport->height() - 3)); // below the last row
    EXPECT_EQ(w->selectedRow(), 0);
    EXPECT_TRUE(w->controls().mnuSort->isVisible());
    w->controls().mnuSort->hide();
    w->controls().mnuDelete->trigger(); // no row: nothing removed
    // File Info with no row selected must not change the list either; the count is still 4 after
    // both actions.
    w->controls().mnuFileInfo->trigger();
    EXPECT_EQ(w->playlist().rowCount(), 4);
}

TEST_F(WindowEvents, DeleteKeyRemovesTheSelectedEntryWhateverTheModifiers)
{
    auto w = makeWindow(install);
    addRows(*w, 6);
    // The same key is tried plain, with Shift and with Control; each pass removes row 2 of what is
    // left.
    for (const Qt::KeyboardModifiers mod : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                            Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        const int before = w->playlist().rowCount();
        w->selectRow(2);
        QTest::keyClick(w->controls().lstPlayList1, Qt::Key_Delete, mod);
        EXPECT_EQ(w->playlist().rowCount(), before - 1);
        // Numbers are redone after each removal, so row 2 always reads "2".
        EXPECT_EQ(w->playlist().number(2), QStringLiteral("2"));
    }
    // Three removals of row 2: 1..6 becomes 1,3,4,5,6, then 1,4,5,6, then 1,5,6.
    EXPECT_EQ(w->playlist().paths(), QStringList({"/m/1.wav", "/m/5.wav", "/m/6.wav"}));
}

TEST_F(WindowEvents, ConfirmationAsksWithThePathAndNoKeepsTheEntry)
{
    auto w = makeWindow(install);
    addRows(*w, 3);
    w->setBConfirmDelete(true);
    // The first question is answered No.
    answerYes = false;
    w->selectRow(2);
    w->mnuDelete_Click();
    ASSERT_EQ(questions.size(), 1);
    // Questions are stored as title|text; the text names the selected entry's path and breaks
    // lines with \r\n.
    EXPECT_EQ(questions[0],
              QStringLiteral("Are you sure?|Are you sure you want to remove this song from your "
                             "playlist?\r\nThe song will still be on your computer at:\r\n/m/2.wav"));
    EXPECT_EQ(w->playlist().rowCount(), 3);
    answerYes = true;
    // Asked again, now answered Yes: the entry goes.
    w->mnuDelete_Click();
    EXPECT_EQ(w->playlist().paths(), QStringList({"/m/1.wav", "/m/3.wav"}));
    // Clearing never asks.
    w->controls().mnuClear->trigger();
    EXPECT_EQ(w->playlist().rowCount(), 0);
    // Still two questions, both from Delete: Clear asked nothing although confirmation is on.
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(WindowEvents, DropsAddFilesAndFolderTreesAskingTheFileSystem)
{
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("drop/Vol. 2/Sub"));
    // Files are created empty; what the drop keeps depends on its rules, not on their contents.
    for (const char *f : {"drop/a.mp3", "drop/b.txt", "drop/Vol. 2/c.wav", "drop/Vol. 2/Sub/d.MID"}) {
        QFile file(root.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto w = makeWindow(install);
    auto *mime = new QMimeData;
    // One drop mixes a playable file, a text file, a path that does not exist, a folder and a
    // non-local URL.
    mime->setUrls({QUrl::fromLocalFile(root.filePath("drop/a.mp3")), QUrl::fromLocalFile(root.filePath("drop/b.txt")),
                   QUrl::fromLocalFile(root.filePath("drop/missing.mp3")),
                   QUrl::fromLocalFile(root.filePath("drop/Vol. 2")),
                   QUrl(QStringLiteral("https://example.org/x.mp3"))});
    QWidget *viewport = w->controls().lstPlayList1->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // a.mp3 comes first as dropped; b.txt, missing.mp3 and the web URL add nothing; the folder
    // gives d.MID from Sub before c.wav, so an upper-case extension is accepted.
    EXPECT_EQ(w->playlist().paths(),
              QStringList({root.filePath("drop/a.mp3"), root.filePath("drop/Vol. 2/Sub/d.MID"),
                           root.filePath("drop/Vol. 2/c.wav")}));
    // mime is deleted only after both events are done; the events do not own it.
    delete mime;
    // Unusable entries are passed over without any error box.
    EXPECT_TRUE(errors.isEmpty());
}

// A Shift-drag proposes Move; the playlist takes it as a copy, so the source never deletes the files.
TEST_F(WindowEvents, ADropThatProposesMoveEndsAsACopy)
{
    auto w = makeWindow(install);
    QMimeData mime;
    // a.mp3 is never created; this test checks only the action taken, not the playlist.
    mime.setUrls({QUrl::fromLocalFile(dir.filePath("a.mp3"))});
    QWidget *viewport = w->controls().lstPlayList1->viewport();
    // Offering Move and Copy with Shift held makes Qt propose Move, which the assertion confirms
    // before the drop is sent.
    const Qt::DropActions offered = Qt::MoveAction | Qt::CopyAction;
    QDragEnterEvent enter(QPoint(10, 10), offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(10, 10), offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(drop.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
}

// A file manager sends a Latin-1 folder name as percent-escaped bytes; the
// folder is scanned and its file added under its exact bytes.
TEST_F(WindowEvents, DroppedFolderWithALatin1NameIsScannedByItsBytes)
{
    // The name holds Latin-1 bytes that are not valid UTF-8, so the folder and file are made with
    // POSIX calls on raw bytes instead of through QString.
    const QByteArray folder = fileNameBytes(dir.path()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray song = folder + "/d\xe9j\xe0.mp3";
    const int fd = ::open(song.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    auto w = makeWindow(install);
    QMimeData mime;
    // The URI list is built by hand: every byte except "/" is percent-escaped so the raw bytes
    // survive, and the line ends in \r\n as text/uri-list lines do.
    mime.setData(QStringLiteral("text/uri-list"), "file://" + folder.toPercentEncoding("/") + "\r\n");
    QWidget *viewport = w->controls().lstPlayList1->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    ASSERT_EQ(w->playlist().rowCount(), 1);
    // Compared as bytes, so a lossy decode of the name would show as a mismatch.
    EXPECT_EQ(fileNameBytes(w->playlist().path(1)), song);
    ::unlink(song.constData()); // QTemporaryDir cannot remove what Qt cannot name
    ::rmdir(folder.constData());
}

TEST_F(WindowEvents, DropPastTheCapacityAddsWhatFitsAndTellsOnce)
{
    QDir root(dir.path());
    QStringList dropped;
    for (int i = 0; i < 4; ++i) {
        dropped << root.filePath(QStringLiteral("f%1.wav").arg(i));
        QFile f(dropped.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto w = makeWindow(install);
    // The list is filled to two short of kMaxEntries, so only two of the four dropped files fit.
    for (int i = 0; i < PlaylistModel::kMaxEntries - 2; ++i)
        w->playlist().addFile(QStringLiteral("/m/%1.wav").arg(i));
    // The drop handler is called directly with the paths, skipping the drag events.
    w->lstPlayList1_OLEDragDrop(dropped);
    EXPECT_EQ(w->playlist().rowCount(), PlaylistModel::kMaxEntries);
    // Two files are refused, yet one error covers the whole drop.
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(WindowEvents, HidePlaylistTwiceLeavesBothItemsUnchecked)
{
    auto w = makeWindow(install);
    // The two Hide Playlist items share one checked state: triggering either toggles both.
    w->controls().mnuHidePlaylist->trigger();
    EXPECT_TRUE(w->controls().mnuHidePlaylist->isChecked());
    EXPECT_TRUE(w->controls().mnuHidePlaylist2->isChecked());
    w->controls().mnuHidePlaylist2->trigger();
    EXPECT_FALSE(w->controls().mnuHidePlaylist->isChecked());
    EXPECT_FALSE(w->controls().mnuHidePlaylist2->isChecked());
    // After two toggles the list is shown again; isVisibleTo judges against the window, which is
    // never shown here.
    EXPECT_TRUE(w->controls().lstPlayList1->isVisibleTo(w.get()));
}

TEST_F(WindowEvents, DraggingTheBackgroundMovesTheWindowByTheMousesTravel)
{
    auto w = makeWindow(install);
    w->move(200, 150);
    auto *background = w->findChild<Faceplate *>();
    ASSERT_NE(background, nullptr);
    moveTo(background, QPoint(30, 10), {}); // the grab point follows the mouse
    press(background, Qt::LeftButton, QPoint(30, 10));
    EXPECT_TRUE(w->isDragging());
    // The mouse moved (17, 21) from the grab point, so the window goes from (200, 150) to (217,
    // 171).
    moveTo(background, QPoint(47, 31), Qt::LeftButton);
    EXPECT_EQ(w->pos(), QPoint(217, 171));
    // The release point differs from the last move; the window stays where that move put it.
    release(background, Qt::LeftButton, QPoint(30, 10));
    EXPECT_FALSE(w->isDragging());
    moveTo(background, QPoint(60, 12), {}); // idle again: no move
    EXPECT_EQ(w->pos(), QPoint(217, 171));
}

// The window system (a Wayland compositor's move, a grab) took the pointer
// and kept the release: the next move, with the button up, ends the drag
// where it is, and later hovers no longer move the window.
TEST_F(WindowEvents, ADragWhoseReleaseWentElsewhereEndsAtTheNextMove)
{
    auto w = makeWindow(install);
    w->move(200, 150);
    auto *background = w->findChild<Faceplate *>();
    ASSERT_NE(background, nullptr);
    moveTo(background, QPoint(30, 10), {});
    press(background, Qt::LeftButton, QPoint(30, 10));
    ASSERT_TRUE(w->isDragging());
    // No button is held on this move, though no release was sent.
    moveTo(background, QPoint(47, 31), {});
    EXPECT_FALSE(w->isDragging());
    EXPECT_EQ(w->pos(), QPoint(200, 150));
    moveTo(background, QPoint(80, 40), {});
    EXPECT_EQ(w->pos(), QPoint(200, 150));
    // The grab point follows the mouse again: a new drag starts from here.
    press(background, Qt::LeftButton, QPoint(80, 40));
    moveTo(background, QPoint(90, 45), Qt::LeftButton);
    // (90, 45) less the new grab point (80, 40) is (10, 5), added to the unmoved (200, 150).
    EXPECT_EQ(w->pos(), QPoint(210, 155));
}

TEST_F(WindowEvents, RightButtonOnTheBackgroundOpensTheWindowMenuButNotOnALabel)
{
    auto w = makeWindow(install);
    // Presses on a label and on a slider must not open the window menu; only the Faceplate
    // background does.
    press(w->controls().Label1, Qt::RightButton, QPoint(5, 5));
    EXPECT_FALSE(w->controls().mnuForm->isVisible());
    press(w->controls().Slider3, Qt::RightButton, QPoint(5, 3));
    EXPECT_FALSE(w->controls().mnuForm->isVisible());
    press(w->findChild<Faceplate *>(), Qt::RightButton, QPoint(5, 5));
    EXPECT_TRUE(w->controls().mnuForm->isVisible());
    w->controls().mnuForm->hide();
}

TEST_F(WindowEvents, ExitClosesTheWindow)
{
    auto w = makeWindow(install);
    // Shown first so that isVisible can report the change Exit makes.
    w->show();
    w->controls().mnuExit->trigger();
    EXPECT_FALSE(w->isVisible());
}

// ---- fonts and colours ----

TEST_F(WindowEvents, PlaylistFontIsCappedAtEightPointsAndRoundedHalfToEven)
{
    auto w = makeWindow(install);
    const struct
    {
        double chosen;
        int applied;
    } cases[] = {{12, 8}, {6, 6}, {7.5, 8}, {6.5, 6}, {8, 8}};
    for (const auto &c : cases) {
        fontChoice = frmMain::CommonDialogState{3, QStringLiteral("Liberation Sans"), c.chosen, true, false, 0};
        w->controls().mnuFont->trigger();
        // The chosen size is streamed into the failure message so a wrong case can be told apart.
        EXPECT_EQ(w->controls().lstPlayList1->font().pointSize(), c.applied) << c.chosen;
        EXPECT_TRUE(w->controls().lstPlayList1->font().bold());
    }
    // fontPrimed is what the window handed the dialog, and the answer copies no flags back, so
    // these flags come from the window itself.
    EXPECT_EQ(fontPrimed.flags, 3);
}

TEST_F(WindowEvents, ColourCommandsTurnBoldAndItalicOffAndFontsReapplyTheChosenColour)
{
    auto w = makeWindow(install);
    // The list's fore colour before any colour is chosen, for comparison with what font changes
    // leave.
    const qint32 before = w->playlistForeColor();
    fontChoice = frmMain::CommonDialogState{3, QStringLiteral("Liberation Sans"), 7, true, true, 0};
    w->mnuFont_Click();
    EXPECT_EQ(w->playlistForeColor(), before); // no colour chosen yet: left alone

    colorChoice = 255;
    // The colour dialog is primed with the current fore colour; choosing 255 sets both the applied
    // and the remembered font colour, and turns bold and italic off.
    w->mnuFontColor_Click();
    EXPECT_EQ(colorPrimed, before);
    EXPECT_EQ(w->playlistForeColor(), 255);
    EXPECT_EQ(w->playlistFontColor(), 255);
    EXPECT_FALSE(w->controls().lstPlayList1->font().bold());
    EXPECT_FALSE(w->controls().lstPlayList1->font().italic());

    w->setPlaylistForeColor(0); // changed elsewhere; the next font brings the chosen colour back
    w->mnuFont_Click();
    EXPECT_EQ(w->playlistForeColor(), 255);
    // Italic returns as well, from the font answer given above.
    EXPECT_TRUE(w->controls().lstPlayList1->font().italic());
}

TEST_F(WindowEvents, CancelledDialogsApplyWhatTheyHeld)
{
    auto w = makeWindow(install);
    // Labels' font: chosen once, then cancelled: the same values again.
    fontChoice = frmMain::CommonDialogState{3, QStringLiteral("Liberation Sans"), 7, false, true, 0};
    w->mnuFont2_Click();
    EXPECT_TRUE(w->controls().Label1->font().italic());
    EXPECT_TRUE(w->controls().Label2->font().italic());
    // An empty fontChoice makes the font dialog report Cancel.
    fontChoice.reset();
    w->mnuFont_Click(); // playlist: primed with its own family and size, the last bold/italic
    EXPECT_TRUE(w->controls().lstPlayList1->font().italic());
    EXPECT_FALSE(w->controls().lstPlayList1->font().bold());

    // Cancelling the labels' colour applies the colour the dialog last held.
    colorChoice = 16711680;
    // The background colour goes first, so the shared dialog state holds 16711680 when the next
    // colour dialog is cancelled.
    w->mnuBackColor_Click();
    EXPECT_EQ(w->playlistBackColor(), 16711680);
    colorChoice.reset();
    w->mnuFontColor2_Click();
    EXPECT_EQ(w->otherFontColor(), 16711680);
    EXPECT_EQ(w->labelsForeColor(), 16711680);
    // 16711680 is 0xFF0000 with blue in the high byte, which is why the labels' text comes out as
    // pure blue.
    EXPECT_EQ(w->controls().Label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    colorChoice = 0x00FF00;
    w->mnuBackColor2_Click();
    EXPECT_EQ(w->formBackColor(), 0x00FF00);
    // The form background is kept as OtherBackColor while the playlist background keeps its
    // earlier value; the two are stored apart.
    EXPECT_EQ(w->currentSettings().get<qint32>(Kept::OtherBackColor), 0x00FF00);
    EXPECT_EQ(w->currentSettings().get<qint32>(Kept::PlaylistBackColor), 16711680);
}

TEST_F(WindowEvents, ApplyFontWithAnUnknownTargetDoesNothing)
{
    auto w = makeWindow(install);
    const QFont list = w->controls().lstPlayList1->font(), label = w->controls().Label1->font();
    // FontTarget(3) is not a target the window handles, so neither font changes, even with size,
    // bold, italic and colour given.
    w->ApplyFont(FontTarget(3), QStringLiteral("Liberation Sans"), 20, true, true, 255);
    EXPECT_EQ(w->controls().lstPlayList1->font(), list);
    EXPECT_EQ(w->controls().Label1->font(), label);
}

// ---- File Info ----

TEST_F(WindowEvents, FileInfoRereadsTheRowButNotTheLoadedFile)
{
    const QString tagged = dir.filePath("tagged.mp3");
    QByteArray tag("TAG");
    // A 128-byte trailer: "TAG", a 30-byte title with two leading spaces, a 30-byte artist, 64
    // spaces and one last byte.
    tag += QByteArray("  New Title").leftJustified(30, ' ') + QByteArray("New Artist").leftJustified(30, ' ');
    tag += QByteArray(64, ' ') + char(1);
    QFile f(tagged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts without a tag, so the entry's texts when it is added come from the file
    // alone.
    f.write(QByteArray(500, 'x'));
    f.close();
    const QString untitled = dir.filePath("Band - Only.mp3"); // the name yields no title
    QFile u(untitled);
    ASSERT_TRUE(u.open(QIODevice::WriteOnly));
    u.close();

    auto w = makeWindow(install);
    w->playlist().addFile(tagged);
    w->playlist().addFile(QStringLiteral("/m/x.wav"));
    w->playlist().addFile(untitled);
    w->playlist().addFile(QStringLiteral("/m/Loaded.MP3"));
    ASSERT_TRUE(f.open(QIODevice::Append)); // the tag arrives after the file was added
    f.write(tag);
    f.close();

    w->selectRow(1);
    w->controls().mnuFileInfo->trigger();
    // The title's leading spaces and its padding are gone when it is read back.
    EXPECT_EQ(w->playlist().title(1), QStringLiteral("New Title"));
    EXPECT_EQ(w->playlist().artist(1), QStringLiteral("New Artist"));
    // Rereading leaves the entry's number as it was.
    EXPECT_EQ(w->playlist().number(1), QStringLiteral("1"));
    w->selectRow(2);
    w->mnuFileInfo_Click();
    // /m/x.wav does not exist; rereading it leaves title and artist empty.
    EXPECT_TRUE(w->playlist().title(2).isEmpty());
    EXPECT_TRUE(w->playlist().artist(2).isEmpty());
    w->selectRow(3);
    w->mnuFileInfo_Click();
    EXPECT_TRUE(w->playlist().title(3).isEmpty());

    engine->setFileName(QStringLiteral("/m/loaded.mp3")); // same file, other letter case
    const QString before = w->playlist().title(4);
    w->selectRow(4);
    w->mnuFileInfo_Click();
    // The row matches the engine's loaded file only if case is ignored; the reread is refused with
    // one error and the title stays as before.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("Dumbass|Unable to write ID3 tag.\r\nThe file might be in use."));
    EXPECT_EQ(w->playlist().title(4), before);
}

} // namespace
