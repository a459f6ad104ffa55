// The player's keys through the window, offscreen: each key reaches the
// handler its click would, and the keys a focused list or slider uses for
// itself still reach it.

#include "WindowFixture.h"

#include "ClickArea.h"
#include "FocusRing.h"
#include "HCSSlider.h"
#include "JumpToSong.h"
#include "KeyboardControl.h"
#include "Player.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QTreeView>

namespace {

// Which control gets the key. focusWidget turns each value into a control of the window; the
// sliders are volume, balance and position.
enum class Focus { List, OpenButton, ClearButton, VolumeSlider, BalanceSlider, PositionSlider };
enum class Start { Fresh, Playing, Paused }; // Fresh: three entries, row 2 selected, nothing opened

// One row of the parameterised table. The instantiation's generator takes the test's name from
// name, and PrintTo prints it when a test fails.
struct KeyRow
{
    const char *name;
    Focus focus;
    Start start;
    // A Qt::Key value. key() derives the event's text from it and from modifiers.
    int key;
    Qt::KeyboardModifiers modifiers;
    const char *expected; // the player and window after the key; calls are the engine calls it made
};
// Lets gtest print a row by its name alone when a check fails, instead of dumping the struct's
// bytes.
void PrintTo(const KeyRow &row, std::ostream *os) { *os << row.name; }

class Keys : public Window, public testing::WithParamInterface<KeyRow>
{
protected:
    // Maps a Focus value to the control of that name as the window holds it. The accessible names
    // checked in the Tab test give Label5 "Open", Label6 "Clear", Slider3 "Volume" and Slider1
    // "Balance".
    static QWidget *focusWidget(frmMain &w, Focus f)
    {
        switch (f) {
        case Focus::List: return w.controls().lstPlayList1;
        case Focus::OpenButton: return w.controls().Label5;
        case Focus::ClearButton: return w.controls().Label6;
        case Focus::VolumeSlider: return w.controls().Slider3;
        case Focus::BalanceSlider: return w.controls().Slider1;
        case Focus::PositionSlider: return w.controls().HCSSlider1;
        }
        return nullptr;
    }

    // A shown, active window on the scripted engine with three entries.
    std::unique_ptr<frmMain> readyWindow(Start start)
    {
        auto w = makeWindow(install);
        // Form_Load is called directly and runs before the timer is stopped and the entries are
        // added, so those later steps act on a loaded window.
        w->Form_Load();
        w->controls().Timer1->stop(); // the tick would change what the key did
        // Adds /m/1.wav to /m/3.wav. Rows are numbered from 1, as the summaries show: current=2
        // goes with open /m/2.wav.
        for (int i = 1; i <= 3; ++i)
            w->playlist().addFile(QStringLiteral("/m/%1.wav").arg(i));
        w->show();
        w->activateWindow();
        // EXPECT, not ASSERT, because gtest's fatal assertions need a function returning void. If
        // the window never becomes active, the test goes on and fails on its summary.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get(), 5000));
        w->selectRow(2);
        if (start != Start::Fresh) {
            // Playing and Paused both start on entry 2 at position 20. A 5 s seek therefore logs
            // seek 25 or seek 15.
            w->player().playEntry(2);
            engine->position = 20;
        }
        // Paused pauses the scripted engine directly after playing. Those setup calls stay out of
        // the row's calls, since the test counts the log only after readyWindow returns.
        if (start == Start::Paused)
            engine->Pause();
        return w;
    }

    // Presses and releases a key where the focus is, as the window system
    // delivers it (QTest has no text for media keys).
    static void key(QWidget *focus, int key, Qt::KeyboardModifiers modifiers)
    {
        // The focus is set first, and the key goes to whatever widget then holds it. That can
        // differ from focus, and focus itself is used only when no widget has the focus.
        focus->setFocus(Qt::OtherFocusReason);
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : focus;
        // Keys below Qt::Key_Escape are character codes; without Ctrl they carry their lower-case
        // character as text. Key_Z gives "z" with or without Shift, Key_Space gives " ", and
        // Key_Minus gives "-". Ctrl+O and every named key such as Key_Right or Key_MediaPlay get
        // empty text.
        const QString text =
            key < Qt::Key_Escape && !(modifiers & Qt::ControlModifier) ? QString(QChar(key)).toLower() : QString();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        // sendEvent delivers synchronously, so whatever the press and release changed is in place
        // when key() returns, with no wait on the event loop.
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(to, &release);
    }
};

TEST_P(Keys, ReachTheirHandler)
{
    const KeyRow &row = GetParam();
    // Both are set before the window is made. The summary reports saved=1 only if a file exists at
    // nextSave afterwards.
    nextOpen = QStringLiteral("/m/new.wav");
    nextSave = dir.filePath("saved.mpl");
    auto w = readyWindow(row.start);
    // Only the engine calls logged after this point count as the key's calls.
    const qsizetype before = engine->log.size();
    key(focusWidget(*w, row.focus), row.key, row.modifiers);
    // All observable effects go into one string so that a failing row shows every field at once.
    // engine->log.mid(before) joins the key's engine calls with commas, and gives an empty calls=
    // when the key made none.
    const QString summary = QStringLiteral("state=%1 current=%2 pos=%3 selected=%4 rows=%5 volume=%6 balance=%7 "
                                           "saved=%8 calls=%9")
                                .arg(engine->state)
                                .arg(w->iCurrentSong())
                                .arg(engine->position)
                                .arg(w->selectedRow())
                                .arg(w->playlist().rowCount())
                                .arg(engine->volume)
                                .arg(engine->balance)
                                .arg(QFile::exists(nextSave) ? 1 : 0)
                                .arg(engine->log.mid(before).join(u','));
    // The exact text is compared, so the fields' order and spelling must match each row's expected
    // string.
    EXPECT_EQ(summary.toStdString(), row.expected);
}

// Short names for the modifier flags keep each table row readable.
constexpr auto None = Qt::NoModifier;
constexpr auto Keypad = Qt::KeypadModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;

// The generator turns each row's name into its test name. Names must therefore be unique and valid
// gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    testing::Values(
        // Enter plays the row, as a double click does; on a text button it presses the button.
        KeyRow{"ReturnOnTheListPlaysTheSelectedRow", Focus::List, Start::Fresh, Qt::Key_Return, None,
               "state=2 current=2 pos=0 selected=2 rows=3 volume=0 balance=0 saved=0 calls=open /m/2.wav,play"},
        KeyRow{"KeypadEnterOnTheList", Focus::List, Start::Fresh, Qt::Key_Enter, Keypad,
               "state=2 current=2 pos=0 selected=2 rows=3 volume=0 balance=0 saved=0 calls=open /m/2.wav,play"},
        KeyRow{"ReturnOnClearPressesIt", Focus::ClearButton, Start::Fresh, Qt::Key_Return, None,
               "state=6 current=1 pos=0 selected=0 rows=0 volume=0 balance=0 saved=0 calls="},
        KeyRow{"ReturnOnOpenPressesIt", Focus::OpenButton, Start::Fresh, Qt::Key_Return, None,
               "state=6 current=1 pos=0 selected=2 rows=4 volume=0 balance=0 saved=0 calls="},
        // Space and C are the pause area; the other letters the other transport areas.
        KeyRow{"SpacePauses", Focus::List, Start::Playing, Qt::Key_Space, None,
               "state=1 current=2 pos=20 selected=2 rows=3 volume=0 balance=0 saved=0 calls=pause"},
        KeyRow{"SpaceResumesOnASlider", Focus::VolumeSlider, Start::Paused, Qt::Key_Space, None,
               "state=2 current=2 pos=20 selected=2 rows=3 volume=0 balance=0 saved=0 calls=play"},
        KeyRow{"ZPrevious", Focus::List, Start::Playing, Qt::Key_Z, None,
               "state=2 current=1 pos=0 selected=1 rows=3 volume=0 balance=0 saved=0 calls=open /m/1.wav,play"},
        KeyRow{"XPlaysTheSelectedRow", Focus::OpenButton, Start::Fresh, Qt::Key_X, None,
               "state=2 current=2 pos=0 selected=2 rows=3 volume=0 balance=0 saved=0 calls=open /m/2.wav,play"},
        KeyRow{"CPauses", Focus::List, Start::Playing, Qt::Key_C, None,
               "state=1 current=2 pos=20 selected=2 rows=3 volume=0 balance=0 saved=0 calls=pause"},
        KeyRow{"VStops", Focus::List, Start::Playing, Qt::Key_V, None,
               "state=0 current=2 pos=0 selected=2 rows=3 volume=0 balance=0 saved=0 calls=stop,seek 0"},
        KeyRow{"BNext", Focus::PositionSlider, Start::Playing, Qt::Key_B, None,
               "state=2 current=3 pos=0 selected=3 rows=3 volume=0 balance=0 saved=0 calls=open /m/3.wav,play"},
        KeyRow{"ShiftZIsNoKeyOfOurs", Focus::List, Start::Playing, Qt::Key_Z, Shift,
               "state=2 current=2 pos=20 selected=2 rows=3 volume=0 balance=0 saved=0 calls="},
        KeyRow{"CtrlZIsNoKeyOfOurs", Focus::List, Start::Playing, Qt::Key_Z, Ctrl,
               "state=2 current=2 pos=20 selected=2 rows=3 volume=0 balance=0 saved=0 calls="},
        // Left and Right seek 5 s, except on a slider, whose own keys they are.
        KeyRow{"RightSeeksOnTheList", Focus::List, Start::Playing, Qt::Key_Right, None,
               "state=2 current=2 pos=25 selected=2 rows=3 volume=0 balance=0 saved=0 calls=seek 25"},
        KeyRow{"LeftSeeksOnATextButton", Focus::OpenButton, Start::Paused, Qt::Key_Left, None,
               "state=1 current=2 pos=15 selected=2 rows=3 volume=0 balance=0 saved=0 calls=seek 15"},
        KeyRow{"LeftOnTheVolumeSliderIsTheSliders", Focus::VolumeSlider, Start::Playing, Qt::Key_Left, None,
               "state=2 current=2 pos=20 selected=2 rows=3 volume=-1 balance=0 saved=0 calls="},
        KeyRow{"RightOnTheBalanceSliderIsTheSliders", Focus::BalanceSlider, Start::Playing, Qt::Key_Right, None,
               "state=2 current=2 pos=20 selected=2 rows=3 volume=0 balance=1 saved=0 calls="},
        KeyRow{"RightOnThePositionSliderIsTheSliders", Focus::PositionSlider, Start::Playing, Qt::Key_Right, None,
               "state=2 current=2 pos=1 selected=2 rows=3 volume=0 balance=0 saved=0 calls=seek 1"},
        // The list's own keys.
        KeyRow{"DownMovesTheSelection", Focus::List, Start::Playing, Qt::Key_Down, None,
               "state=2 current=2 pos=20 selected=3 rows=3 volume=0 balance=0 saved=0 calls="},
        KeyRow{"HomeMovesTheSelection", Focus::List, Start::Fresh, Qt::Key_Home, None,
               "state=6 current=1 pos=0 selected=1 rows=3 volume=0 balance=0 saved=0 calls="},
        KeyRow{"PageDownMovesTheSelection", Focus::List, Start::Fresh, Qt::Key_PageDown, None,
               "state=6 current=1 pos=0 selected=3 rows=3 volume=0 balance=0 saved=0 calls="},
        KeyRow{"DeleteRemovesTheSelectedEntry", Focus::List, Start::Fresh, Qt::Key_Delete, None,
               "state=6 current=1 pos=0 selected=2 rows=2 volume=0 balance=0 saved=0 calls="},
        // Volume in 3 dB steps through the slider, which keeps its range.
        KeyRow{"MinusLowersTheVolume", Focus::List, Start::Playing, Qt::Key_Minus, None,
               "state=2 current=2 pos=20 selected=2 rows=3 volume=-300 balance=0 saved=0 calls="},
        KeyRow{"KeypadMinusOnASlider", Focus::BalanceSlider, Start::Playing, Qt::Key_Minus, Keypad,
               "state=2 current=2 pos=20 selected=2 rows=3 volume=-300 balance=0 saved=0 calls="},
        KeyRow{"ShiftedPlusAtTheTopStaysThere", Focus::List, Start::Playing, Qt::Key_Plus, Shift,
               "state=2 current=2 pos=20 selected=2 rows=3 volume=0 balance=0 saved=0 calls="},
        // The text buttons' commands.
        KeyRow{"CtrlOOpens", Focus::List, Start::Fresh, Qt::Key_O, Ctrl,
               "state=6 current=1 pos=0 selected=2 rows=4 volume=0 balance=0 saved=0 calls="},
        KeyRow{"CtrlSSaves", Focus::VolumeSlider, Start::Fresh, Qt::Key_S, Ctrl,
               "state=6 current=1 pos=0 selected=2 rows=3 volume=0 balance=0 saved=1 calls="},
        // Media keys, when the desktop leaves them to the window.
        KeyRow{"MediaPlayResumes", Focus::List, Start::Paused, Qt::Key_MediaPlay, None,
               "state=2 current=2 pos=20 selected=2 rows=3 volume=0 balance=0 saved=0 calls=play"},
        KeyRow{"MediaPlayPauses", Focus::List, Start::Playing, Qt::Key_MediaTogglePlayPause, None,
               "state=1 current=2 pos=20 selected=2 rows=3 volume=0 balance=0 saved=0 calls=pause"},
        KeyRow{"MediaNext", Focus::List, Start::Playing, Qt::Key_MediaNext, None,
               "state=2 current=3 pos=0 selected=3 rows=3 volume=0 balance=0 saved=0 calls=open /m/3.wav,play"},
        KeyRow{"MediaStop", Focus::List, Start::Playing, Qt::Key_MediaStop, None,
               "state=0 current=2 pos=0 selected=2 rows=3 volume=0 balance=0 saved=0 calls=stop,seek 0"}),
    [](const testing::TestParamInfo<KeyRow> &info) { return std::string(info.param.name); });

// Starting from volume 0, Minus, Minus, Plus give -300, -600, -300. Twelve more Minus presses
// would reach -3900, but the value stops at -3000, the lowest the slider takes.
TEST_F(Keys, PlusAndMinusStepTheVolumeWithinTheSlidersRange)
{
    auto w = readyWindow(Start::Playing);
    QStringList seen;
    for (const int k : {Qt::Key_Minus, Qt::Key_Minus, Qt::Key_Plus}) {
        key(w->controls().lstPlayList1, k, None);
        seen << QString::number(w->controls().Slider3->value());
    }
    for (int i = 0; i < 12; ++i)
        key(w->controls().lstPlayList1, Qt::Key_Minus, None);
    seen << QString::number(w->controls().Slider3->value());
    EXPECT_EQ(seen, QStringList({"-300", "-600", "-300", "-3000"}));
    // The engine's volume follows the slider's value.
    EXPECT_EQ(engine->volume, -3000);
    // The slider's own steps stay as they are.
    EXPECT_EQ(w->controls().Slider3->singleStep(), 1);
    EXPECT_EQ(w->controls().Slider3->pageStep(), 5);
}

TEST_F(Keys, MenuKeyAndShiftF10OpenTheListsMenuAtTheSelectedRow)
{
    auto w = readyWindow(Start::Fresh);
    // Model row 1 counted from 0 is the row selectRow(2) chose. The menu is expected at its
    // bottom-left corner in screen coordinates.
    const QRect row2 = w->controls().lstPlayList1->visualRect(w->playlist().index(1, 0));
    const QPoint expected = w->controls().lstPlayList1->viewport()->mapToGlobal(row2.bottomLeft());
    for (const auto &[k, m] : {std::pair{Qt::Key_Menu, None}, std::pair{Qt::Key_F10, Shift}}) {
        // Both keys are sent to the balance slider, away from the list, and still open the list's
        // menu.
        key(w->controls().Slider1, k, m); // from anywhere in the window
        ASSERT_TRUE(w->controls().mnuSort->isVisible()) << k;
        EXPECT_EQ(w->controls().mnuSort->pos(), expected);
        EXPECT_EQ(w->selectedRow(), 2) << "the menu's commands work on the selected row";
        // The menu is hidden before the next key, so the next isVisible check sees only what that
        // key did.
        w->controls().mnuSort->hide();
    }
    // Plain F10 is not the list's menu.
    key(w->controls().lstPlayList1, Qt::Key_F10, None);
    EXPECT_FALSE(w->controls().mnuSort->isVisible());
    // Plain F10 opens the window's own menu, as the next test checks, so it is hidden here.
    w->controls().mnuForm->hide();
}

// The faceplate's menu and its commands are reachable without a mouse, and
// the menus name the keys.
TEST_F(Keys, F10OpensTheWindowsMenuAndItsCommandsHaveKeys)
{
    auto w = readyWindow(Start::Fresh);
    const frmMain::Controls &ui = w->controls();
    key(ui.lstPlayList1, Qt::Key_F10, None);
    ASSERT_TRUE(ui.mnuForm->isVisible());
    // With the first action already active, arrows and Enter act without a first move into the
    // menu.
    EXPECT_EQ(ui.mnuForm->activeAction(), ui.mnuForm->actions().first()) << "arrows and Enter work at once";
    ui.mnuForm->hide();

    int optionsShownTimes = 0;
    // Counts triggers of the Options action. Exactly one after a press and release shows Ctrl+,
    // fires it once, sent from the balance slider.
    QObject::connect(ui.mnuOptions, &QAction::triggered, [&] { ++optionsShownTimes; });
    key(ui.Slider1, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(optionsShownTimes, 1);

    // shortcut().toString() gives the portable text form, which is compared with the names the
    // menus show.
    for (const auto &[action, text] : {std::pair{ui.mnuOpen, "Ctrl+O"}, std::pair{ui.mnuSave, "Ctrl+S"},
                                       std::pair{ui.mnuOptions, "Ctrl+,"}, std::pair{ui.mnuExit, "Ctrl+Q"}})
        EXPECT_EQ(action->shortcut().toString(), QString::fromLatin1(text));

    // The window is hidden as Exit would hide it.
    key(ui.lstPlayList1, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible()) << "Ctrl+Q ends the player as Exit does";
}

TEST_F(Keys, TabReachesTheTextButtonsAndSlidersWithAVisibleFrame)
{
    auto w = readyWindow(Start::Fresh);
    const frmMain::Controls &ui = w->controls();
    // Starting on the position slider, seven Tabs go round once: the three text buttons, the
    // Volume and Balance sliders, the list, and back to the position slider. That slider has an
    // empty accessible name, and the ring is around nothing there.
    ui.HCSSlider1->setFocus(Qt::OtherFocusReason);
    QStringList order;
    QWidget *expectedRing[] = {ui.Label5, ui.Label6, ui.Label7, ui.Slider3, ui.Slider1, ui.lstPlayList1, nullptr};
    // The keyboard handler is found as a child by type. ASSERT stops the test before a null
    // pointer could be used.
    auto *keys = w->findChild<KeyboardControl *>();
    ASSERT_NE(keys, nullptr);
    for (QWidget *ring : expectedRing) {
        // Each Tab goes to the widget that holds the focus at that moment.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->accessibleName();
        EXPECT_EQ(keys->focusRing().around(), ring) << order.last().toStdString();
    }
    EXPECT_EQ(order, QStringList({"Open", "Clear", "Save", "Volume", "Balance", "Playlist", ""}));
    // The frame takes no mouse: the background around a control stays the window's to drag.
    ui.Label5->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(keys->focusRing().around(), ui.Label5);
    // A point 2 px above and left of Label5, in its parent's coordinates, where the frame lies.
    // childAt returns null, so no child, the frame included, takes mouse events there.
    const QPoint onFrame = ui.Label5->geometry().topLeft() - QPoint(2, 2);
    EXPECT_EQ(ui.Label5->parentWidget()->childAt(onFrame), nullptr);
    ui.HCSSlider1->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), ui.HCSSlider1) << "round to the position slider, which draws its own frame";

    // The frame is drawn: pixels round "Save" change when Tab reaches it.
    const QRect around = ui.Label7->geometry().adjusted(-2, -2, 2, 2).translated(ui.Label7->parentWidget()->pos());
    // Captured while the focus is on the position slider, which gets no ring.
    const QImage without = w->grab(around).toImage();
    ui.Label6->setFocus(Qt::TabFocusReason);
    // Focus goes to Label6 by Tab and then a real Tab moves on, so Label7 gains the focus by
    // keyboard.
    QTest::keyClick(ui.Label6, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ui.Label7);
    EXPECT_NE(w->grab(around).toImage(), without);

    // A click that moves the focus takes the frame away; Shift+Tab brings it back.
    ui.Slider3->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(keys->focusRing().around(), nullptr);
    QTest::keyClick(ui.Slider3, Qt::Key_Backtab, Shift);
    EXPECT_EQ(keys->focusRing().around(), ui.Label7);
}

TEST_F(Keys, AClickGivesATextButtonNoFocus)
{
    auto w = readyWindow(Start::Fresh);
    w->controls().lstPlayList1->setFocus(Qt::OtherFocusReason);
    // The click empties the list but leaves the focus where it was.
    QTest::mouseClick(w->controls().Label6, Qt::LeftButton); // Clear
    EXPECT_EQ(w->playlist().rowCount(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w->controls().lstPlayList1);
}

// A text button gets its text document at its first focus, not when shown:
// it looks the same, and keeps a drag made over it from the background, before
// and after. Click areas without a caption pass such a drag on.
TEST_F(Keys, TextButtonsLookAndTakeADragAlikeBeforeAndAfterTheirFirstFocus)
{
    auto w = readyWindow(Start::Fresh);
    const frmMain::Controls &ui = w->controls();
    // Whether a move with the left button held stops at the area or reaches the background.
    auto keepsDrag = [](ClickArea *area) {
        struct Seen : QObject
        {
            bool move = false;
            bool eventFilter(QObject *, QEvent *e) override
            {
                move = move || e->type() == QEvent::MouseMove;
                // Returning false lets the event carry on to the background unchanged.
                return false;
            }
        } background;
        area->parentWidget()->installEventFilter(&background);
        const QPointF at(2, 2);
        QMouseEvent move(QEvent::MouseMove, at, at, area->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        // The filter is removed before background goes out of scope.
        area->parentWidget()->removeEventFilter(&background);
        return !background.move;
    };
    const struct
    {
        ClickArea *area;
        bool keeps;
    } table[] = {{ui.Label5, true}, {ui.Label6, true}, {ui.Label7, true}, {ui.Label12, false}, {ui.imgNext, false}};
    for (const auto &[area, keeps] : table) {
        // Captured before the area has ever had the focus.
        const QImage before = area->grab().toImage();
        EXPECT_EQ(keepsDrag(area), keeps) << area->accessibleName().toStdString() << " before its first focus";
        area->setFocus(Qt::TabFocusReason);
        // Moving the focus to the position slider takes the ring away, so the second picture shows
        // only the button itself.
        ui.HCSSlider1->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(area->grab().toImage(), before) << area->accessibleName().toStdString();
        EXPECT_EQ(keepsDrag(area), keeps) << area->accessibleName().toStdString() << " after its first focus";
    }
}

} // namespace

namespace {

// Ctrl+J: typing narrows the list of entries, the player's letter keys type
// into the field, Enter plays the chosen entry, Escape gives the focus back.
TEST_F(Keys, CtrlJFindsASongByTypingAndEnterPlaysIt)
{
    auto w = readyWindow(Start::Fresh);
    // Row 3's artist has a letter with a diaeresis. The plain "zoe" typed below must still match
    // only that row.
    w->playlist().setArtist(3, QStringLiteral("Zoë Keating"));
    key(w->controls().lstPlayList1, Qt::Key_J, Qt::ControlModifier);
    JumpToSong *jump = w->jumpField();
    ASSERT_NE(jump, nullptr);
    ASSERT_TRUE(jump->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), jump->field());
    // Before any typing, every entry is shown.
    EXPECT_EQ(jump->shownEntries(), QList<int>({1, 2, 3}));
    const qsizetype calls = engine->log.size();
    QTest::keyClicks(jump->field(), QStringLiteral("zoe"));
    EXPECT_EQ(jump->field()->text(), QStringLiteral("zoe")) << "Z is a player key elsewhere, not here";
    // Typed letters made no engine calls.
    EXPECT_EQ(engine->log.size(), calls);
    EXPECT_EQ(jump->shownEntries(), QList<int>{3});

    // Return with one entry shown selects it, plays it and closes the field.
    QTest::keyClick(jump->field(), Qt::Key_Return);
    EXPECT_FALSE(jump->isVisible());
    EXPECT_EQ(w->selectedRow(), 3);
    EXPECT_EQ(w->iCurrentSong(), 3);
    EXPECT_TRUE(engine->log.mid(calls).join(u',').contains(QStringLiteral("/m/3.wav")))
        << engine->log.mid(calls).join(u',').toStdString();

    // The field is opened again and the same jump pointer is used, so the window is expected to
    // hand back the same object.
    key(w->controls().lstPlayList1, Qt::Key_J, Qt::ControlModifier);
    QTest::keyClicks(jump->field(), QStringLiteral("nothing like it"));
    EXPECT_TRUE(jump->shownEntries().isEmpty());
    QTest::keyClick(jump->field(), Qt::Key_Return); // nothing to choose: stays open
    EXPECT_TRUE(jump->isVisible());
    QTest::keyClick(jump->field(), Qt::Key_Escape);
    EXPECT_FALSE(jump->isVisible());
    // Escape closes the field and the focus returns to the list.
    EXPECT_EQ(QApplication::focusWidget(), w->controls().lstPlayList1);
}

} // namespace
