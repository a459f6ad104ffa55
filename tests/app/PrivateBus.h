#pragma once
// A session bus of the test's own: a dbus-daemon with a session bus's type
// and a listening socket in a temporary folder, and no services to activate,
// so it starts nothing by itself. Stopped when this goes. Bounded waits.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateBus
{
public:
    PrivateBus(); // starts it; address() is empty when that failed
    ~PrivateBus(); // ends it

    // For DBUS_SESSION_BUS_ADDRESS; empty when dbus-daemon is missing or did not start.
    QString address() const { return m_address; }
    QString whyNot() const { return m_whyNot; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_whyNot;
};
