// Routes the Qt events of the background and the playlist view to the
// window's handlers, in the units and codes the handlers take.
#include "frmMain.h"

#include "Faceplate.h"
#include "NativeName.h"
#include "Twips.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>

namespace {

// A drop only ever reads the files, so it is a copy whatever the source
// proposes: a Shift-drag proposes Move, and some file managers then delete
// the originals once the drop is accepted.
void acceptAsCopy(QDropEvent *d)
{
    d->setDropAction(Qt::CopyAction);
    d->accept();
}

MouseButton buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return MouseButton::None;
    }
}

int shiftCode(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? ShiftDown : 0) | (m & Qt::ControlModifier ? CtrlDown : 0)
        | (m & Qt::AltModifier ? AltDown : 0);
}

} // namespace

bool frmMain::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_client) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto *m = static_cast<QMouseEvent *>(e);
            // Only the uncovered background is the window's; a control that
            // passes a button on (a slider's right button) keeps it. While
            // dragging, the background holds the mouse wherever it goes.
            if (!bDragging && m_client->childAt(m->position().toPoint()))
                return true;
            const float x = float(pixelsToTwips(m->position().x()));
            const float y = float(pixelsToTwips(m->position().y()));
            const int shift = shiftCode(m->modifiers());
            // Dragging, but the left button is up: its release went to
            // whoever took the pointer meanwhile (the window system, a grab).
            // The drag ended there.
            if (e->type() == QEvent::MouseMove && bDragging && !(m->buttons() & Qt::LeftButton)) {
                Form_MouseUp(MouseButton::Left, shift, x, y);
                Form_MouseMove(MouseButton::None, shift, x, y);
                return true;
            }
            if (e->type() == QEvent::MouseButtonPress)
                Form_MouseDown(buttonCode(m->button()), shift, x, y);
            else if (e->type() == QEvent::MouseMove)
                Form_MouseMove(buttonCode(m->button()), shift, x, y);
            else
                Form_MouseUp(buttonCode(m->button()), shift, x, y);
            return true;
        }
        default: break;
        }
    } else if (watched == lstPlayList1 && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Delete) {
            lstPlayList1_KeyDown(KeyCode::Delete, shiftCode(k->modifiers()));
            return true;
        }
    } else if (lstPlayList1 && watched == lstPlayList1->viewport()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(e);
            if (m->button() == Qt::RightButton) {
                lstPlayList1_MouseDown(MouseButton::Right, shiftCode(m->modifiers()), float(m->position().x()),
                                       float(m->position().y()));
                return true;
            }
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *d = static_cast<QDropEvent *>(e);
            if (d->mimeData()->hasUrls()) {
                acceptAsCopy(d);
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto *d = static_cast<QDropEvent *>(e);
            QStringList paths;
            for (const QUrl &url : d->mimeData()->urls())
                if (url.isLocalFile())
                    paths << fileNameFromUrl(url);
            acceptAsCopy(d);
            lstPlayList1_OLEDragDrop(paths);
            return true;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, e);
}
