#include "DialogAftermath.h"

#include "FreeMemory.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>

bool DialogAftermath::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Hide && !m_pending && qobject_cast<QDialog *>(watched)) {
        m_pending = true;
        // Later, from the event loop: by then exec() has returned, the dialog
        // is destroyed and the command that asked for it has finished.
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            giveBackFreeMemory();
        });
    }
    return false;
}
