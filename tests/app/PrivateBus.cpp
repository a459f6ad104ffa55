/*
 * Starts a dbus-daemon of the test's own from a config file written into a temporary folder, then
 * records either the address it listens on or a reason it could not start. The constructor writes
 * the config and launches the daemon with --print-address=1, so the address arrives as the first
 * line of stdout. Each failure path sets m_whyNot and leaves the address empty. The destructor
 * stops the daemon.
 */
#include "PrivateBus.h"

#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

PrivateBus::PrivateBus()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        m_whyNot = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) {
        m_whyNot = QStringLiteral("cannot write ") + config;
        return;
    }
    // Session type, a unix socket in the temporary folder, EXTERNAL authentication and a policy
    // that allows every send, eavesdrop and name.
    f.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:path="
            + QFile::encodeName(m_dir.filePath(QStringLiteral("bus")))
            + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
              "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
              "<allow own=\"*\"/></policy></busconfig>\n");
    // The file is closed before the daemon starts so it reads the whole config.
    f.close();

    // The daemon prints its address once it listens.
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.setStandardErrorFile(QProcess::nullDevice()); // "cannot raise the fd limit" as non-root and the like
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // The first line is the full address, for example unix:path=...,guid=...; the wait ends on a
    // newline, after 10 s, or when the daemon exits.
    while (!out.contains('\n') && t.elapsed() < 10000 && m_daemon.state() != QProcess::NotRunning) {
        m_daemon.waitForReadyRead(100);
        out += m_daemon.readAllStandardOutput();
    }
    if (out.contains('\n'))
        m_address = QString::fromLocal8Bit(out.left(out.indexOf('\n')).trimmed());
    else
        m_whyNot = QStringLiteral("dbus-daemon did not start");
}

PrivateBus::~PrivateBus() { stopProcess(m_daemon, 5000); }
