#pragma once
// The pointer of GNOME's compositor's remote input (org.gnome.Mutter.RemoteDesktop
// on the compositor's session bus), moved and pressed as a user would.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>

class RemotePointer
{
public:
    explicit RemotePointer(const QString &compositorBus);
    ~RemotePointer();
    RemotePointer(const RemotePointer &) = delete;
    RemotePointer &operator=(const RemotePointer &) = delete;

    // The first call that failed, with the compositor's words; empty while all went well.
    QString error() const { return m_error; }

    void moveBy(double dx, double dy);
    void left(bool pressed);

private:
    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments);
    void send(const QString &method, const QVariantList &arguments);

    QDBusConnection m_bus;
    QString m_session; // its object path; empty when none could be made
    QString m_error;
};
