/*
 * Draws a dotted frame as a sibling widget over one of several controls, following focus events
 * through an event filter on each of them. The shared focusFrameOnFocusIn/Out rules decide whether
 * a focus change shows, keeps or hides the frame, and the frame follows its control's moves,
 * resizes and hiding.
 */
#include "FocusRing.h"

#include <QFocusEvent>
#include <QPainter>

namespace {
constexpr int kMargin = 2; // pixels between the control and its frame
}

FocusFrame focusFrameOnFocusIn(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: return FocusFrame::Show;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: return FocusFrame::Keep; // back from another window or a menu: as it was
    default: return FocusFrame::Hide; // a click, or the program
    }
}

FocusFrame focusFrameOnFocusOut(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ? FocusFrame::Keep
                                                                                   : FocusFrame::Hide;
}

// A child of the targets' parent, so target geometry maps directly onto the frame's own geometry.
FocusRing::FocusRing(const QList<QWidget *> &targets) : QWidget(targets.value(0)->parentWidget()), m_targets(targets)
{
    // Clicks pass through to whatever lies beneath the frame.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    for (QWidget *t : m_targets)
        t->installEventFilter(this);
}

void FocusRing::replaceTarget(QWidget *old, QWidget *now)
{
    const qsizetype i = m_targets.indexOf(old);
    if (i < 0)
        return;
    m_targets[i] = now;
    old->removeEventFilter(this);
    now->installEventFilter(this);
    if (around() == old)
        showAround(now);
}

void FocusRing::showAround(QWidget *target)
{
    m_target = target;
    // Grows by kMargin each way: a control at (10, 10) sized 50 by 20 gets a frame at (8, 8) sized
    // 54 by 24.
    const QRect frame = target->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin);
    setGeometry(frame);
    // Only the frame's own pixels are this widget; the control inside stays uncovered.
    setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(1, 1, -1, -1))));
    raise();
    show();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *e)
{
    auto *target = static_cast<QWidget *>(watched);
    switch (e->type()) {
    case QEvent::FocusIn:
        switch (focusFrameOnFocusIn(static_cast<QFocusEvent *>(e)->reason())) {
        case FocusFrame::Show: showAround(target); break;
        case FocusFrame::Keep: break;
        case FocusFrame::Hide: hide(); break;
        }
        break;
    case QEvent::FocusOut:
        // Only the framed control's focus loss hides it; leaving for another window or a menu
        // keeps it.
        if (focusFrameOnFocusOut(static_cast<QFocusEvent *>(e)->reason()) == FocusFrame::Hide && target == m_target)
            hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (target == m_target && isVisible())
            showAround(target);
        break;
    case QEvent::Hide:
        if (target == m_target)
            hide();
        break;
    default: break;
    }
    // Returns false so every target still receives its own events.
    return false;
}

void FocusRing::paintEvent(QPaintEvent *)
{
    // White dots on black show on any background colour the user picks.
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(r);
    // The dotted white pen over the solid black line gives alternating white and black dots.
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p.drawRect(r);
}
