/*
 * Hands free heap pages back to the system, at once or once the event loop regains control.
 */
#include "FreeMemory.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib> // tells whether this is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void giveBackFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void giveBackFreeMemorySoon()
{
    static bool pending = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (pending || !app)
        return;
    // At most one call is queued. The flag is cleared before trimming, so a later request queues
    // again.
    pending = true;
    QTimer::singleShot(0, app, [] {
        pending = false;
        giveBackFreeMemory();
    });
}
