/*
 * Moves the pointer and clicks through the compositor's remote-desktop D-Bus interface, over a
 * private named connection to the given bus. The constructor creates a session, keeps the object
 * path it returns and starts it. moveBy() and left() send pointer events to that session, and the
 * destructor stops it and disconnects. send() does nothing when no session path was obtained, so
 * all later calls are no-ops after a failed CreateSession. call() keeps only the first error in
 * m_error.
 */
#include "RemotePointer.h"

#include <QDBusObjectPath>
#include <QDBusMetaType>

namespace {
constexpr QLatin1String kDesktop{"org.gnome.Mutter.RemoteDesktop"};
constexpr int kBtnLeft = 0x110; // linux/input-event-codes.h
} // namespace

RemotePointer::RemotePointer(const QString &compositorBus)
    : m_bus(QDBusConnection::connectToBus(compositorBus, QStringLiteral("remote-input")))
{
    const QDBusMessage session =
        call(QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), kDesktop, QStringLiteral("CreateSession"), {});
    if (session.type() == QDBusMessage::ReplyMessage && !session.arguments().isEmpty())
        m_session = qdbus_cast<QDBusObjectPath>(session.arguments().first()).path();
    send(QStringLiteral("Start"), {});
}

RemotePointer::~RemotePointer()
{
    send(QStringLiteral("Stop"), {});
    QDBusConnection::disconnectFromBus(m_bus.name());
}

void RemotePointer::moveBy(double dx, double dy) { send(QStringLiteral("NotifyPointerMotionRelative"), {dx, dy}); }

void RemotePointer::left(bool pressed) { send(QStringLiteral("NotifyPointerButton"), {kBtnLeft, pressed}); }

QDBusMessage RemotePointer::call(const QString &path, const QString &interface, const QString &method,
                                 const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kDesktop, path, interface, method);
    message.setArguments(arguments);
    // Blocks for up to 5 s; any reply that is not a normal reply counts as an error.
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage && m_error.isEmpty())
        m_error = method + QStringLiteral(": ") + reply.errorMessage();
    return reply;
}

void RemotePointer::send(const QString &method, const QVariantList &arguments)
{
    if (!m_session.isEmpty())
        call(m_session, kDesktop + QStringLiteral(".Session"), method, arguments);
}
