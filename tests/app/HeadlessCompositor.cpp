/*
 * Provides a Wayland compositor for the tests: either one named by environment variables, or
 * mutter started headless with its own session bus, runtime folder and home. For mutter, the
 * constructor cuts the caller's display variables from the environment, starts the process, and
 * polls for its socket. Success leaves display() and busAddress() set; any failure leaves them
 * empty and a reason in whyNot(). qtCanRunOnWayland separately checks whether Qt has its Wayland
 * platform plugin.
 */
#include "HeadlessCompositor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QThread>

HeadlessCompositor::HeadlessCompositor()
{
    // Another compositor the user started (KDE's kwin_wayland --virtual, say).
    const QString given = qEnvironmentVariable("VELMORA_TEST_WAYLAND_DISPLAY");
    if (!given.isEmpty()) {
        // A relative path or one that does not exist is refused rather than tried.
        if (QFileInfo(given).isAbsolute() && QFileInfo::exists(given))
            m_display = given;
        else
            m_whyNot = QStringLiteral("VELMORA_TEST_WAYLAND_DISPLAY is not the absolute path of a socket: ") + given;
        // The bus address is taken as given, even when the socket was refused.
        m_busAddress = qEnvironmentVariable("VELMORA_TEST_WAYLAND_BUS");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("mutter")).isEmpty()) {
        m_whyNot = QStringLiteral("mutter is not installed (scripts/install-deps run test)");
        return;
    }
    // The private bus is started only once mutter is known to be installed.
    m_bus.emplace();
    if (m_bus->address().isEmpty()) {
        m_whyNot = QStringLiteral("no session bus for mutter: ") + m_bus->whyNot();
        return;
    }
    // Owner-only access, as the XDG base directory rules require of a runtime folder.
    QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these keeps the desktop the tests run in from reaching mutter.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // HOME in the temporary folder keeps mutter's files out of the user's own.
    env.insert(QStringLiteral("HOME"), m_runtime.path());
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory")); // no dconf service to start
    m_mutter.process.setProcessEnvironment(env);
    m_mutter.process.setProcessChannelMode(QProcess::MergedChannels);
    m_mutter.process.start(QStringLiteral("mutter"),
                           {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                            QStringLiteral("--virtual-monitor"), QStringLiteral("1024x768"),
                            QStringLiteral("--wayland-display=wayland-test")});
    // mutter creates the socket named by --wayland-display inside XDG_RUNTIME_DIR, so this is its
    // full path.
    const QString socket = m_runtime.filePath(QStringLiteral("wayland-test"));
    QElapsedTimer t;
    t.start();
    // Polls every 20 ms for at most 20 s, and stops early if mutter exits.
    while (t.elapsed() < 20000 && m_mutter.process.state() != QProcess::NotRunning && !QFileInfo(socket).exists())
        QThread::msleep(20);
    // Only the socket counts as success; on a timeout or an exit, the merged output says why.
    if (QFileInfo(socket).exists()) {
        m_display = socket;
        m_busAddress = m_bus->address();
    } else
        m_whyNot = QStringLiteral("mutter did not start: ") + QString::fromLocal8Bit(m_mutter.process.readAll());
}

bool HeadlessCompositor::qtCanRunOnWayland()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    // The generic Wayland plugin's file in Qt's platforms folder is taken as the sign that Qt can
    // run there.
    return !platforms.entryList({QStringLiteral("libqwayland-generic.so")}).isEmpty();
}
