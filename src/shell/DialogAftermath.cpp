#include "DialogAftermath.h"

#include "FreeMemory.h"

#include <QDialog>
#include <QEvent>

bool DialogAftermath::eventFilter(QObject *watched, QEvent *e)
{
    // Given back from the event loop once the command that asked for the
    // dialog has finished; for a dialog made for one use (all of ours), once
    // it is destroyed too, which comes after its exec() has returned.
    if (e->type() == QEvent::Hide && qobject_cast<QDialog *>(watched)) {
        giveBackFreeMemorySoon();
        connect(watched, &QObject::destroyed, this, &giveBackFreeMemorySoon);
    }
    return false;
}
