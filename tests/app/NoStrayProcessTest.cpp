// On an X display without a session bus the player must not autolaunch one
// (a dbus-daemon that would outlive it), and with the user bus in its runtime
// folder it must use that one. Both need an X server (Xvfb): Qt's
// accessibility bridge, which asks for the session bus, only runs on X.

#include "PlayerRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

std::string listed(const std::vector<qint64> &pids)
{
    std::string s;
    for (const qint64 pid : pids) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const QByteArray args = cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll().replace('\0', ' ') : "?";
        s += std::to_string(pid) + ": " + args.toStdString() + "\n";
    }
    return s;
}

// Ends what the test found, so a failure leaves nothing behind either.
void killAll(const std::vector<qint64> &pids)
{
    for (const qint64 pid : pids)
        ::kill(pid_t(pid), SIGKILL);
}

// Closes the player through its normal shut-down, then lists what is left of it.
std::vector<qint64> closeAndListLeftovers(PlayerRun &player)
{
    EXPECT_TRUE(player.signalAndWait(SIGTERM, 10000));
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0) << player.output().toStdString();
    // A bus launched on its behalf detaches at once; give stragglers a moment.
    QThread::msleep(300);
    return player.taggedProcesses();
}

TEST(NoStrayProcess, NoSessionBusIsLaunchedForThePlayer)
{
    XServer x;
    if (x.display().isEmpty())
        GTEST_SKIP() << "no X server: Xvfb is not installed or did not start";
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty())
        std::printf("note: dbus-launch is not installed, so no bus could be autolaunched here anyway\n");

    PlayerRun player;
    player.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    player.env.insert(QStringLiteral("DISPLAY"), x.display());
    ASSERT_TRUE(player.start());
    ASSERT_TRUE(player.waitUntilReady(20000)) << player.output().toStdString();
    QThread::msleep(300); // the window maps and the event loop runs

    const std::vector<qint64> left = closeAndListLeftovers(player);
    EXPECT_TRUE(left.empty()) << "left running after the player ended:\n" << listed(left);
    killAll(left);
}

TEST(NoStrayProcess, TheUserBusInTheRuntimeFolderIsUsed)
{
    XServer x;
    if (x.display().isEmpty())
        GTEST_SKIP() << "no X server: Xvfb is not installed or did not start";
    for (const char *tool : {"dbus-daemon", "dbus-send"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    PlayerRun player;
    player.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    player.env.insert(QStringLiteral("DISPLAY"), x.display());

    // A bus of the user's own, where dbus-user-session keeps it: no services
    // to activate, so it starts nothing either.
    const QString socket = player.runtimeDir() + QStringLiteral("/bus");
    const QString config = player.runtimeDir() + QStringLiteral("/bus.conf");
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:path="
                + QFile::encodeName(socket)
                + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                  "<allow own=\"*\"/></policy></busconfig>\n");
    }
    QProcess bus;
    bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--nopidfile")});
    ASSERT_TRUE(bus.waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(socket) && t.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(socket)) << "the bus did not come up";

    ASSERT_TRUE(player.start());
    ASSERT_TRUE(player.waitUntilReady(20000)) << player.output().toStdString();

    // Ask the bus for the process behind each connection until the player's shows.
    const QString address = QStringLiteral("--bus=unix:path=") + socket;
    auto ask = [&](const QStringList &call) {
        QProcess p;
        p.start(QStringLiteral("dbus-send"),
                QStringList{address, QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                            QStringLiteral("/org/freedesktop/DBus")}
                    + call);
        return p.waitForFinished(5000) ? QString::fromLatin1(p.readAllStandardOutput()) : QString();
    };
    bool connected = false;
    t.restart();
    while (!connected && t.elapsed() < 10000) {
        const QString names = ask({QStringLiteral("org.freedesktop.DBus.ListNames")});
        for (const auto &m : QRegularExpression(QStringLiteral("string \"(:[0-9.]+)\"")).globalMatch(names)) {
            const QString pid = ask({QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
                                     QStringLiteral("string:") + m.captured(1)});
            connected = connected || pid.contains(QStringLiteral("uint32 %1\n").arg(player.pid()));
        }
        if (!connected)
            QThread::msleep(100);
    }
    EXPECT_TRUE(connected) << "the player did not connect to the bus at " << socket.toStdString();

    const std::vector<qint64> left = closeAndListLeftovers(player);
    EXPECT_TRUE(left.empty()) << "left running after the player ended:\n" << listed(left);
    killAll(left);
    bus.terminate();
    if (!bus.waitForFinished(5000)) {
        bus.kill();
        bus.waitForFinished(5000);
    }
}

} // namespace
