/*
 * Swallows the user's input for the whole application while an InputBlock lives. The constructor
 * installs the object as a filter on the application object, so it sees every event before its
 * target. The destructor removes the filter. eventFilter drops the input kinds it lists and
 * spontaneous Close events, and lets everything else through.
 */
#include "InputBlock.h"

#include <QCoreApplication>
#include <QEvent>

InputBlock::InputBlock() { QCoreApplication::instance()->installEventFilter(this); }

InputBlock::~InputBlock() { QCoreApplication::instance()->removeEventFilter(this); }

// Returning true ends delivery, so no widget gets the event. ignore() also marks it as unwanted
// for anything that checks it.
bool InputBlock::eventFilter(QObject *, QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod: e->ignore(); return true;
    case QEvent::Close:
        // The window manager's close button; the program's own closing goes on.
        if (e->spontaneous()) {
            e->ignore();
            return true;
        }
        return false;
    default: return false;
    }
}
