#pragma once
// A dotted frame around the control that has the keyboard focus, for the
// controls that draw none of their own. It shows when the focus came from the
// keyboard (Tab, Shift+Tab) and goes when a click moves the focus, so a
// window used with the mouse looks as it always did. UI thread only.

#include <QList>
#include <QPointer>
#include <QWidget>

// What a focus change does to a keyboard focus frame: a frame shows when Tab,
// Shift+Tab or a shortcut brought the focus, stays as it was when the focus
// only left for another window or a menu and came back, and goes otherwise
// (a click, or the program). The one rule for every frame in the window.
enum class FocusFrame { Show, Keep, Hide };
FocusFrame focusFrameOnFocusIn(Qt::FocusReason reason);
FocusFrame focusFrameOnFocusOut(Qt::FocusReason reason); // never Show

class FocusRing : public QWidget
{
    Q_OBJECT
public:
    // `targets` share one parent, on which the frame is drawn.
    explicit FocusRing(const QList<QWidget *> &targets);

    // `now` takes `old`'s place among the targets; a frame around `old` moves to it.
    void replaceTarget(QWidget *old, QWidget *now);

    // The control the frame is around now; null while it is hidden.
    QWidget *around() const { return isVisible() ? m_target.data() : nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void showAround(QWidget *target);

    QList<QWidget *> m_targets;
    QPointer<QWidget> m_target;
};
