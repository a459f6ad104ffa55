#include "MallocArenas.h"
#include "ProcessEnd.h"
#include "SessionBus.h"
#include "ShutdownSignals.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    useOneMallocArena(); // before any thread starts
    useExistingSessionBusOnly(); // before Qt can autolaunch a bus that would outlive us

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora Player"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));

    frmMain window;
    window.Form_Load(); // may ask for the installation folder before the window shows

    // From here a logout, Ctrl+C or a closed terminal closes the window like
    // its close button does, so its shut-down runs. Not earlier: closing
    // during start-up's question would store an empty installation folder,
    // and before Form_Load there is nothing to save.
    ShutdownSignals shutdownSignals;
    QObject::connect(&shutdownSignals, &ShutdownSignals::requested, &app, [] {
        QApplication::closeAllWindows(); // open dialogs too, so the event loop can end
    });

    // The layout places the client area 2235 twips from the left and 2085 from the top.
    window.move(2235 / frmMain::kTwipsPerPixel, 2085 / frmMain::kTwipsPerPixel - 1);
    window.show();
    const int exitCode = app.exec();
    endProcess(window.MediaPlayer1(), exitCode);
}
