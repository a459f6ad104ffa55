#include "AfterFirstFrame.h"
#include "ApplicationNames.h"
#include "BuiltInSkinExport.h"
#include "CommandLine.h"
#include "FreeMemory.h"
#include "Handover.h"
#include "MallocArenas.h"
#include "MprisService.h"
#include "ProcessEnd.h"
#include "SessionBus.h"
#include "ShutdownSignals.h"
#include "Twips.h"
#include "WindowSystem.h"
#include "frmMain.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

namespace {

// The player joins the session bus, and hands back start-up's free memory, this
// long after the window is shown at the latest, when the window system shows
// no frame sooner.
constexpr int kBusLatestMs = 250;

QByteArray workingFolder()
{
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? QByteArray(buffer) : QByteArray();
}

void printTo(std::FILE *stream, const QString &text) { std::fputs(text.toLocal8Bit().constData(), stream); }

} // namespace

int main(int argc, char **argv)
{
    useOneMallocArena(); // before any thread starts
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const CommandLine commandLine = parseCommandLine(arguments, workingFolder());
    switch (commandLine.action) {
    case CommandLine::Action::Help: printTo(stdout, usageText()); return 0;
    case CommandLine::Action::Version: printTo(stdout, versionText()); return 0;
    case CommandLine::Action::Error:
        printTo(stderr, QStringLiteral("velmora-player: %1\n").arg(commandLine.error));
        return 2;
    case CommandLine::Action::ExportSkin: {
        // Drawn offscreen: no display is needed, and none is opened.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int qtArgc = 1;
        char *qtArgv[] = {argv[0], nullptr};
        QApplication app(qtArgc, qtArgv);
        const QStringList problems = exportBuiltInSkin(fileNameFromArgument(commandLine.exportFolder));
        for (const QString &line : problems)
            printTo(stderr, QStringLiteral("velmora-player: %1\n").arg(line));
        return problems.isEmpty() ? 0 : 1;
    }
    case CommandLine::Action::Run: break;
    }
    QStringList refusals;
    const QList<QByteArray> givenPaths = withoutRefusedPaths(commandLine.paths, &refusals);
    for (const QString &line : refusals + missingPathWarnings(givenPaths))
        printTo(stderr, QStringLiteral("velmora-player: %1\n").arg(line));
    // Only paths that cannot be taken: nothing to start a player for.
    if (!commandLine.paths.isEmpty() && givenPaths.isEmpty())
        return 1;

    useExistingSessionBusOnly(); // before Qt can autolaunch a bus that would outlive us
    // Read before Qt's Wayland plugin can take it for a window of ours: it
    // belongs to the running player when there is one.
    const QString activationToken = launchActivationToken();
    drawWithoutOpenGl();

    // Qt sees none of our arguments: a path could look like one of its options.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    nameTheApplication();

    // A player that runs already takes the paths (with none, it only comes
    // to the front), and this start ends here. A player that does not answer
    // in a few seconds is not stood in for: two players would each write the
    // playlist and settings at exit, and the last one to close would undo the
    // other's; the user is told instead.
    {
        QString error;
        switch (handOverPaths(givenPaths, activationToken, &error)) {
        case HandoverResult::Delivered: endWithoutWindow(0);
        case HandoverResult::NotResponding:
        case HandoverResult::Failed:
            printTo(stderr, QStringLiteral("velmora-player: %1\n").arg(error));
            endWithoutWindow(1);
        case HandoverResult::NoPlayer: break;
        }
    }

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

    // The layout places the client area 2235 twips from the left and 2085 from
    // the top; a place kept from the last run comes first.
    window.move(window.keptPosition().value_or(QPoint(twipsToPixels(2235), twipsToPixels(2085) - 1)));
    // On the session bus right after the first frame, which joining it (round
    // trips to the bus, about 2 ms) need not hold up; paths handed over from
    // then on are added after our own. Then start-up's temporaries (the
    // display connection's keymap, the font set-up, the kept playlist's read)
    // are free, but glibc keeps their pages, about 1 MB on X11: handed back.
    auto *mpris = new MprisService(window);
    runAfterFirstFrame(window, kBusLatestMs, [mpris] {
        mpris->start();
        giveBackFreeMemorySoon();
    });
    window.show();

    // After whatever the window's start-up restored.
    QStringList paths;
    for (const QByteArray &path : givenPaths)
        paths << fileNameFromArgument(path);
    window.openPaths(paths);

    const int exitCode = app.exec();
    mpris->flush(); // a Quit call gets its answer before the process ends
    endProcess(window.MediaPlayer1(), exitCode);
}
