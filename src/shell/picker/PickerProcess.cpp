#include "PickerProcess.h"

#include "ForeignWindow.h"
#include "InputBlock.h"
#include "PickerProtocol.h"
#include "WindowSystem.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QWidget>

#include <memory>

namespace {

PickerParent parentOf(QWidget *parent, const ExportedWindow *exported)
{
    PickerParent p;
    if (!parent)
        return p;
    QWidget *window = parent->window();
    p.geometry = window->frameGeometry();
    // X11 window ids mean something to another process; on Wayland the
    // exported window's handle does.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window->testAttribute(Qt::WA_WState_Created))
        p.window = quint64(window->winId());
    if (exported)
        p.exported = exported->handle();
    return p;
}

} // namespace

QString pickerProgram() { return QCoreApplication::applicationDirPath() + QStringLiteral("/" VELMORA_PICKER_PROGRAM); }

std::optional<QString> chooseFileInPicker(const FileRequest &request, QWidget *parent, const QString &program)
{
    // On Wayland the dialog can be tied to the player's window only through
    // an exported handle, good while this lives. Without one the player would
    // cover the dialog whenever it is clicked, and look frozen.
    std::unique_ptr<ExportedWindow> exported;
    if (parent && windowSystemPlacesWindows()) {
        exported = std::make_unique<ExportedWindow>(parent->window()->windowHandle());
        if (exported->handle().isEmpty())
            return std::nullopt;
    }
    QProcess picker;
    picker.setProgram(program);
    picker.setArguments(picker::arguments({request, parentOf(parent, exported.get())}));
    // Its warnings go where ours go; it reads nothing.
    picker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    picker.setStandardInputFile(QProcess::nullDevice());

    QEventLoop loop;
    QObject::connect(&picker, &QProcess::finished, &loop, &QEventLoop::quit);
    picker.start();
    if (!picker.waitForStarted(-1))
        return std::nullopt;
    {
        InputBlock block;
        loop.exec();
    }
    if (picker.state() != QProcess::NotRunning) {
        // The application is quitting: the picker goes with it.
        picker.kill();
        picker.waitForFinished(-1);
        return QString();
    }
    if (picker.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    switch (picker.exitCode()) {
    case picker::kChosen: return picker::parseAnswer(picker.readAllStandardOutput()).value_or(QString());
    case picker::kCancelled: return QString();
    default: return std::nullopt;
    }
}

QString chooseFile(const FileRequest &request, QWidget *parent)
{
    if (std::optional<QString> chosen = chooseFileInPicker(request, parent))
        return *chosen;
    return chooseFileHere(request, parent);
}
