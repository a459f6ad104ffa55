#include "PickerProcess.h"

#include "InputBlock.h"
#include "PickerProtocol.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QWidget>

namespace {

PickerParent parentOf(QWidget *parent)
{
    PickerParent p;
    if (!parent)
        return p;
    QWidget *window = parent->window();
    p.geometry = window->frameGeometry();
    // Only X11 window ids mean anything to another process.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window->testAttribute(Qt::WA_WState_Created))
        p.window = quint64(window->winId());
    return p;
}

} // namespace

QString pickerProgram() { return QCoreApplication::applicationDirPath() + QStringLiteral("/" VELMORA_PICKER_PROGRAM); }

std::optional<QString> chooseFileInPicker(const FileRequest &request, QWidget *parent, const QString &program)
{
    QProcess picker;
    picker.setProgram(program);
    picker.setArguments(picker::arguments({request, parentOf(parent)}));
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
