// velmora-pick: the player's Open and Save dialog, in a process of its own
// (see PickerProcess.h). Started by the player with the request on its
// command line (PickerProtocol.h); answers with its exit code and the chosen
// path on standard output.
#include "ApplicationNames.h"
#include "FileChooser.h"
#include "ForeignWindow.h"
#include "PickerProtocol.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QWindow>

#include <memory>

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

// On Wayland: ties the dialog to the player's exported window as soon as the
// compositor knows the dialog as a window, which it does by the first expose,
// before the dialog's first frame is drawn.
class ForeignParentOnExpose : public QObject
{
public:
    ForeignParentOnExpose(QWindow *dialog, const QString &handle) : m_handle(handle)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Expose && !m_parent) {
            auto *window = static_cast<QWindow *>(watched);
            m_parent = std::make_unique<ForeignParent>(window, m_handle);
            if (!m_parent->isSet())
                std::fputs("velmora-pick: the dialog could not be tied to the player's window\n", stderr);
        }
        return false;
    }

private:
    QString m_handle;
    std::unique_ptr<ForeignParent> m_parent;
};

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
    drawWithoutOpenGl();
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
    std::unique_ptr<ForeignParentOnExpose> foreignParent;
    if (!call->parent.exported.isEmpty()) {
        dialog.winId(); // the dialog's own window, to watch
        foreignParent = std::make_unique<ForeignParentOnExpose>(dialog.windowHandle(), call->parent.exported);
    }
    const QString chosen = runFileDialog(dialog);
    if (chosen.isEmpty())
        return picker::kCancelled;
    return writeAll(picker::answer(chosen)) ? picker::kChosen : picker::kBadCall;
}
