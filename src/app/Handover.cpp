/*
 * Carries paths from a second start of the program to the running player over the session bus.
 * handOverPaths sends one blocking AddPaths call holding a fresh batch id, the monotonic moment it
 * stops waiting, the paths as byte arrays and the activation token, then sorts the reply into a
 * HandoverResult. On the player's side, HandoverAdaptor drops a batch that arrives too near that
 * moment and ignores a batch id it remembers. It also defers opening the paths to the window's
 * event loop, so the reply goes out first.
 */
#include "Handover.h"

#include "CommandLine.h"
#include "Player.h"
#include "frmMain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTimer>
#include <QUuid>

#include <time.h>

qint64 monotonicMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole seconds become milliseconds and the nanoseconds are truncated, so 5 s and 250999999 ns
    // give 5250.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

namespace {

bool isTimeout(const QString &errorName)
{
    return errorName == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.Timeout");
}

// "the running player (process 1234)", as far as the bus can tell.
QString runningPlayerName(QDBusConnection &bus)
{
    const QDBusReply<uint> pid = bus.interface()->servicePid(bus::serviceName());
    return pid.isValid() ? QStringLiteral("the running player (process %1)").arg(pid.value())
                         : QStringLiteral("the running player");
}

// The key of platformData that carries the activation token, as in
// org.freedesktop.Application's Activate.
constexpr QLatin1String kActivationToken("activation-token");

} // namespace

QString launchActivationToken() { return qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); }

HandoverResult handOverPaths(const QList<QByteArray> &paths, const QString &activationToken, QString *error,
                             int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return HandoverResult::NoPlayer;
    // Registering QList<QByteArray> lets the paths be marshalled as an array of byte arrays; the
    // adaptor registers it too, for the receiving end.
    qDBusRegisterMetaType<QList<QByteArray>>();
    QDBusMessage call =
        QDBusMessage::createMethodCall(bus::serviceName(), bus::handoverPath(),
                                       QStringLiteral(VELMORA_HANDOVER_INTERFACE), QStringLiteral("AddPaths"));
    call.setAutoStartService(false); // only a player that runs already
    const QString batch = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVariantMap platformData;
    if (!activationToken.isEmpty())
        platformData.insert(kActivationToken, activationToken);
    // The deadline is now plus the same timeoutMs that the blocking call waits, and the receiver
    // compares it against its own reading of the same monotonic clock.
    call << batch << qlonglong(monotonicMilliseconds() + timeoutMs) << QVariant::fromValue(paths) << platformData;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return HandoverResult::Delivered;
    const QString name = reply.errorName();
    // Both errors mean that nobody owns the service name, so the caller should run a player
    // itself.
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return HandoverResult::NoPlayer;
    if (isTimeout(name)) {
        if (error) {
            *error = (paths.isEmpty() ? QStringLiteral("%1 is not responding. ")
                                      : QStringLiteral("%1 is not responding, so the paths were not added. "))
                         .arg(runningPlayerName(bus))
                + QStringLiteral("Try again once it responds, or end it first.");
        }
        return HandoverResult::NotResponding;
    }
    // Any other error counts as a refusal. Its message is preferred, and the bare error name is
    // used when the message is empty.
    if (error) {
        *error = QStringLiteral("the running player did not take the paths: %1")
                     .arg(reply.errorMessage().isEmpty() ? name : reply.errorMessage());
    }
    return HandoverResult::Failed;
}

HandoverAdaptor::HandoverAdaptor(QObject *exported, frmMain &window) : QDBusAbstractAdaptor(exported), m_window(window)
{
    qDBusRegisterMetaType<QList<QByteArray>>();
}

bool HandoverAdaptor::takeOnce(const QString &batch)
{
    // The set answers the lookup while the list keeps arrival order; both always hold the same
    // ids.
    if (m_taken.contains(batch))
        return false;
    m_taken.insert(batch);
    m_takenOrder << batch;
    // When a 257th id arrives, the oldest is removed from both, so at most kRememberedBatches ids
    // are kept.
    if (m_takenOrder.size() > kRememberedBatches)
        m_taken.remove(m_takenOrder.takeFirst());
    return true;
}

void HandoverAdaptor::AddPaths(const QString &batch, qlonglong senderWaitsUntil, const QList<QByteArray> &paths,
                               const QVariantMap &platformData, const QDBusMessage &message)
{
    // Too late: the sender has told the user, or is about to, that these
    // paths were not added; the error reaches one that still listens.
    if (monotonicMilliseconds() > senderWaitsUntil - kHandoverAnswerMarginMs) {
        // The delayed-reply flag keeps QtDBus from also sending its automatic empty reply, so the
        // sender gets only this error. With the default 3000 ms wait, a batch is dropped once the
        // clock is more than 2500 ms past the moment the sender called.
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(message.createErrorReply(
            QDBusError::Timeout, QStringLiteral("the batch came after its sender stopped waiting")));
        return;
    }
    if (!batch.isEmpty() && !takeOnce(batch))
        return; // taken before: the answer says so again, nothing is added twice
    // The names and token are copied into the deferred call, so it holds its own data once this
    // slot returns.
    QStringList names;
    for (const QByteArray &path : paths)
        names << fileNameFromArgument(path);
    // After the answer has gone out: the sender is waiting to exit, and a
    // folder scan can take a while.
    const QString token = platformData.value(kActivationToken).toString();
    // With m_window as context, the deferred call is discarded if the window is destroyed before
    // the event loop reaches it.
    QTimer::singleShot(0, &m_window, [window = &m_window, names, token] {
        window->openPaths(names);
        window->player().bringToFront(token);
    });
}
