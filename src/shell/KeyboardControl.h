#pragma once
// The player's keys. One table says which key runs which command and where
// (see the .cpp); the commands are the player's that the click areas give,
// and the window's text buttons and pop-ups, so a key does exactly what its
// click does.
// Keys that the focused list or slider uses for itself (Up/Down, Home/End,
// Page Up/Down, Delete, and Left/Right on a slider) stay with it. Tab
// reaches the text buttons and the sliders; a dotted frame shows where the
// keyboard focus is. UI thread only.

#include <QObject>

class FocusRing;
class Player;
class QKeyEvent;
class frmMain;
struct frmMainControls;

class KeyboardControl : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the window, as its child.
    explicit KeyboardControl(frmMain &window);

    // + and - move the volume slider by this many of its units (hundredths
    // of a decibel): 3 dB, a step the ear notices.
    static constexpr int kVolumeStep = 300;
    // Left and Right move this many seconds within the track.
    static constexpr double kSeekSeconds = 5.0;

    const FocusRing &focusRing() const { return *m_ring; }

    // Opens the list's pop-up menu at the selected row (at the list's top
    // when none is selected), as the Menu key and Shift+F10 do.
    void showListMenu();
    // Opens the faceplate's menu at the window's top-left corner with its
    // first item active, as F10 does.
    void showWindowMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    enum class Place { Anywhere, List, TextButton, NotOnSlider };
    struct Binding;
    static const Binding kBindings[];

    bool dispatch(QWidget *focus, const QKeyEvent &k);
    bool isPlace(QWidget *focus, Place place) const;
    void stepVolume(int steps);
    void pressFocusedButton();

    Player &player();
    const frmMainControls &controls() const; // the window's, through frmMain::controls()

    frmMain &m_window;
    FocusRing *m_ring = nullptr;
};
