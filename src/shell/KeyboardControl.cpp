#include "KeyboardControl.h"

#include "ClickArea.h"
#include "FocusRing.h"
#include "HCSSlider.h"
#include "Player.h"
#include "PlaylistModel.h"
#include "frmMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSlider>
#include <QTreeView>

struct KeyboardControl::Binding
{
    int key;
    Qt::KeyboardModifiers modifiers; // exactly these (the keypad flag aside)
    bool anyShift; // + is a shifted key on some layouts and not on others
    Place place; // where the focus must be
    void (*run)(KeyboardControl &);
};

// The key table. Letters are the classic keys of skinned players.
const KeyboardControl::Binding KeyboardControl::kBindings[] = {
    {Qt::Key_Return, Qt::NoModifier, false, Place::List, [](KeyboardControl &c) { c.player().playSelected(); }},
    {Qt::Key_Enter, Qt::NoModifier, false, Place::List, [](KeyboardControl &c) { c.player().playSelected(); }},
    {Qt::Key_Return, Qt::NoModifier, false, Place::TextButton, [](KeyboardControl &c) { c.pressFocusedButton(); }},
    {Qt::Key_Enter, Qt::NoModifier, false, Place::TextButton, [](KeyboardControl &c) { c.pressFocusedButton(); }},
    {Qt::Key_Space, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.player().pauseResume(); }},
    {Qt::Key_Z, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.player().previous(); }},
    {Qt::Key_X, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.player().playSelected(); }},
    {Qt::Key_C, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.player().pauseResume(); }},
    {Qt::Key_V, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.player().stop(); }},
    {Qt::Key_B, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.player().next(); }},
    {Qt::Key_Left, Qt::NoModifier, false, Place::NotOnSlider,
     [](KeyboardControl &c) { c.player().seekBy(-kSeekSeconds); }},
    {Qt::Key_Right, Qt::NoModifier, false, Place::NotOnSlider,
     [](KeyboardControl &c) { c.player().seekBy(kSeekSeconds); }},
    {Qt::Key_O, Qt::ControlModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.m_window.Label5_Click(); }},
    {Qt::Key_S, Qt::ControlModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.m_window.Label7_Click(); }},
    {Qt::Key_Plus, Qt::NoModifier, true, Place::Anywhere, [](KeyboardControl &c) { c.stepVolume(1); }},
    {Qt::Key_Minus, Qt::NoModifier, true, Place::Anywhere, [](KeyboardControl &c) { c.stepVolume(-1); }},
    {Qt::Key_Menu, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.showListMenu(); }},
    {Qt::Key_F10, Qt::ShiftModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.showListMenu(); }},
    // The faceplate's menu (the right button's), and two of its commands that
    // desktop programs keep on the same keys.
    {Qt::Key_F10, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.showWindowMenu(); }},
    {Qt::Key_Comma, Qt::ControlModifier, false, Place::Anywhere,
     [](KeyboardControl &c) { c.controls().mnuOptions->trigger(); }},
    {Qt::Key_Q, Qt::ControlModifier, false, Place::Anywhere,
     [](KeyboardControl &c) { c.controls().mnuExit->trigger(); }},
    {Qt::Key_J, Qt::ControlModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.m_window.jumpToSong(); }},
    // Media keys reach the window when the desktop leaves them to the focused window.
    {Qt::Key_MediaPlay, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.player().playPause(); }},
    {Qt::Key_MediaTogglePlayPause, Qt::NoModifier, false, Place::Anywhere,
     [](KeyboardControl &c) { c.player().playPause(); }},
    {Qt::Key_MediaPause, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.player().pause(); }},
    {Qt::Key_MediaStop, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.player().stop(); }},
    {Qt::Key_MediaNext, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.player().next(); }},
    {Qt::Key_MediaPrevious, Qt::NoModifier, false, Place::Anywhere, [](KeyboardControl &c) { c.player().previous(); }},
};

KeyboardControl::KeyboardControl(frmMain &window) : QObject(&window), m_window(window)
{
    // The text buttons join the Tab chain the layout gives them; a click
    // still gives them no focus.
    const frmMain::Controls &ui = controls();
    for (ClickArea *button : {ui.Label5, ui.Label6, ui.Label7})
        button->setFocusPolicy(Qt::TabFocus);
    // The position slider draws its own focus frame.
    m_ring = new FocusRing({ui.Label5, ui.Label6, ui.Label7, ui.Slider3, ui.Slider1, ui.lstPlayList1});

    // Keys go to the focused control first, so the table is consulted there;
    // with no control focused they go to the window.
    window.installEventFilter(this);
    for (QWidget *w : window.findChildren<QWidget *>())
        if (w->window() == &window && w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
    connect(&window, &frmMain::playlistViewRenewed, this, [this](QTreeView *old, QTreeView *now) {
        now->installEventFilter(this);
        m_ring->replaceTarget(old, now);
    });
}

Player &KeyboardControl::player() { return m_window.player(); }
const frmMainControls &KeyboardControl::controls() const { return m_window.controls(); }

bool KeyboardControl::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != &m_window)
        focus = static_cast<QWidget *>(watched);
    return dispatch(focus, *static_cast<QKeyEvent *>(e));
}

bool KeyboardControl::dispatch(QWidget *focus, const QKeyEvent &k)
{
    const Qt::KeyboardModifiers modifiers = k.modifiers() & ~Qt::KeypadModifier;
    for (const Binding &b : kBindings) {
        if (b.key != k.key() || !isPlace(focus, b.place))
            continue;
        if ((b.anyShift ? modifiers & ~Qt::ShiftModifier : modifiers) != b.modifiers)
            continue;
        b.run(*this);
        return true;
    }
    return false;
}

bool KeyboardControl::isPlace(QWidget *focus, Place place) const
{
    switch (place) {
    case Place::Anywhere: return true;
    case Place::List: return focus == controls().lstPlayList1;
    case Place::TextButton:
        return focus == controls().Label5 || focus == controls().Label6 || focus == controls().Label7;
    case Place::NotOnSlider:
        return focus != controls().Slider1 && focus != controls().Slider3 && focus != controls().HCSSlider1;
    }
    return false;
}

void KeyboardControl::stepVolume(int steps)
{
    // Through the slider, which keeps its range and tells the engine.
    controls().Slider3->setValue(controls().Slider3->value() + steps * kVolumeStep);
}

void KeyboardControl::pressFocusedButton()
{
    if (auto *button = qobject_cast<ClickArea *>(QApplication::focusWidget()))
        emit button->clicked();
}

void KeyboardControl::showListMenu()
{
    QTreeView *list = controls().lstPlayList1;
    QPoint at(0, 0);
    const int row = m_window.selectedRow();
    if (row >= 1) {
        const QModelIndex index = m_window.playlist().index(row - 1, 0);
        list->scrollTo(index);
        at = list->visualRect(index).bottomLeft();
    }
    controls().mnuSort->popup(list->viewport()->mapToGlobal(at));
}

void KeyboardControl::showWindowMenu()
{
    // Where a right click on the faceplate's top-left corner would open it.
    controls().mnuForm->popup(m_window.mapToGlobal(QPoint(0, 0)));
    if (!controls().mnuForm->actions().isEmpty())
        controls().mnuForm->setActiveAction(controls().mnuForm->actions().first());
}
