// A long list's view is replaced once the list is empty, so that its per-row
// layout records go; the new view must look and answer as the old one did.
#include "WindowFixture.h"

#include "FocusRing.h"
#include "KeyboardControl.h"
#include "PlaylistColumns.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTreeView>

namespace {

class PlaylistViewRenew : public Window
{
protected:
    static void addRows(frmMain &w, int n)
    {
        for (int i = 1; i <= n; ++i)
            ASSERT_TRUE(w.playlist().addFile(QStringLiteral("/m/%1.wav").arg(i)));
    }
    // Runs what waits for the event loop, deferred deletes included.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The controls Tab and Shift+Tab reach from the list.
    static std::pair<QWidget *, QWidget *> tabNeighbours(frmMain &w)
    {
        w.controls().lstPlayList1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.controls().lstPlayList1, Qt::Key_Tab);
        QWidget *next = w.focusWidget();
        w.controls().lstPlayList1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.controls().lstPlayList1, Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget *previous = w.focusWidget();
        w.controls().lstPlayList1->setFocus(Qt::TabFocusReason);
        return {previous, next};
    }
};

TEST_F(PlaylistViewRenew, AnEmptiedLongListGetsANewViewSetUpAsTheOldOne)
{
    auto w = makeWindow(install);
    w->Form_Load();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get(), 5000));
    addRows(*w, 5000);
    w->ApplyFont(FontTarget::Playlist, QStringLiteral("Liberation Serif"), 11, true, false, -1);
    w->setPlaylistForeColor(0x0000FF);
    w->setPlaylistBackColor(0x00FFFF);
    w->columns().setTitleWidth(150);
    const auto neighbours = tabNeighbours(*w); // leaves the keyboard's frame around the list
    const QPointer<QTreeView> old = w->controls().lstPlayList1;
    const QFont font = old->font();
    const QRect place = old->geometry();
    const QPalette colours = old->palette();
    ASSERT_EQ(w->findChild<KeyboardControl *>()->focusRing().around(), old.data());

    w->Label6_Click();
    settle();

    QTreeView *view = w->controls().lstPlayList1;
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model(), &w->playlist());
    EXPECT_EQ(view->font(), font);
    EXPECT_EQ(view->geometry(), place);
    EXPECT_EQ(view->palette().color(QPalette::Text), colours.color(QPalette::Text));
    EXPECT_EQ(view->palette().color(QPalette::Base), colours.color(QPalette::Base));
    EXPECT_EQ(w->columns().titleWidth(), 150);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->accessibleName(), QStringLiteral("Playlist"));
    EXPECT_EQ(w->focusWidget(), view);
    EXPECT_EQ(w->findChild<KeyboardControl *>()->focusRing().around(), view);
    EXPECT_EQ(tabNeighbours(*w), neighbours);

    // Its events reach the same handlers: the window's, the keys' and the player's.
    addRows(*w, 4);
    w->selectRow(2);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(w->iCurrentSong(), 2);
    w->selectRow(3); // a double click plays the selected row
    emit view->doubleClicked(view->model()->index(3, 0));
    EXPECT_EQ(w->iCurrentSong(), 3);
    w->selectRow(4);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(w->playlist().rowCount(), 3);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), view->viewport()->mapToGlobal(QPointF(5, 5)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    EXPECT_TRUE(w->controls().mnuSort->isVisible());
    w->controls().mnuSort->hide();
}

// A short list's view stays, and so does a long one's when rows come back
// before the event loop runs (a playlist file loaded over the list).
TEST_F(PlaylistViewRenew, TheViewStaysForAShortListOrRowsThatCameBack)
{
    auto w = makeWindow(install);
    w->Form_Load();
    addRows(*w, 100);
    QPointer<QTreeView> view = w->controls().lstPlayList1;
    w->Label6_Click();
    settle();
    EXPECT_EQ(w->controls().lstPlayList1, view.data());

    addRows(*w, 5000);
    w->Label6_Click();
    addRows(*w, 1);
    settle();
    EXPECT_EQ(w->controls().lstPlayList1, view.data());
}

} // namespace
