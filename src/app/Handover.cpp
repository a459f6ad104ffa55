#include "Handover.h"


#include "CommandLine.h"
#include "frmMain.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTimer>

HandoverResult handOverPaths(const QList<QByteArray> &paths, QString *error, int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return HandoverResult::NoPlayer;
    qDBusRegisterMetaType<QList<QByteArray>>();
    QDBusMessage call = QDBusMessage::createMethodCall(bus::serviceName(), bus::handoverPath(),
                                                       QStringLiteral(VELMORA_HANDOVER_INTERFACE), QStringLiteral("AddPaths"));
    call.setAutoStartService(false); // only a player that runs already
    call << QVariant::fromValue(paths);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return HandoverResult::Delivered;
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return HandoverResult::NoPlayer;
    if (error)
        *error = reply.errorMessage().isEmpty() ? name : reply.errorMessage();
    return HandoverResult::Failed;
}

HandoverAdaptor::HandoverAdaptor(QObject *exported, frmMain &window)
    : QDBusAbstractAdaptor(exported), m_window(window)
{
    qDBusRegisterMetaType<QList<QByteArray>>();
}

void HandoverAdaptor::AddPaths(const QList<QByteArray> &paths)
{
    QStringList names;
    for (const QByteArray &path : paths)
        names << fileNameFromArgument(path);
    // After the answer has gone out: the sender is waiting to exit, and a
    // folder scan can take a while.
    QTimer::singleShot(0, &m_window, [window = &m_window, names] {
        window->openPaths(names);
        raiseWindow(*window);
    });
}

void raiseWindow(frmMain &window)
{
    window.show();
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
}
