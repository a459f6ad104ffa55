// velmora-pick: the player's Open and Save dialog, in a process of its own
// (see PickerProcess.h). Started by the player with the request on its
// command line (PickerProtocol.h); answers with its exit code and the chosen
// path on standard output.
#include "ApplicationNames.h"
#include "FileChooser.h"
#include "PickerProtocol.h"

#include <QApplication>
#include <QFileDialog>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The dialog belongs to the player's window: the window manager keeps it
// above that window, and it opens centred over it.
void placeOver(QFileDialog &dialog, const PickerParent &parent)
{
    if (parent.window != 0 && QGuiApplication::platformName() == QLatin1String("xcb")) {
        dialog.winId(); // the dialog's own native window, to hang below the player's
        if (QWindow *player = QWindow::fromWinId(WId(parent.window)))
            dialog.windowHandle()->setTransientParent(player);
    }
    if (!parent.geometry.isEmpty()) {
        dialog.adjustSize();
        QRect r = dialog.frameGeometry();
        r.moveCenter(parent.geometry.center());
        dialog.move(r.topLeft());
    }
}

bool writeAll(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size_t(left));
        if (n < 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Nobody is left to answer when the player has gone.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Qt sees none of the request: a title could look like one of its options.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    nameTheApplication();
    const std::optional<PickerCall> call = picker::parseArguments(arguments);
    if (!call) {
        std::fputs("velmora-pick: started by the player, not by hand\n", stderr);
        return picker::kBadCall;
    }
    QFileDialog dialog;
    setUpFileDialog(dialog, call->request);
    placeOver(dialog, call->parent);
    const QString chosen = runFileDialog(dialog);
    if (chosen.isEmpty())
        return picker::kCancelled;
    return writeAll(picker::answer(chosen)) ? picker::kChosen : picker::kBadCall;
}
