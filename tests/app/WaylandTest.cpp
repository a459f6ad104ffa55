// The real player on a Wayland desktop: GNOME's compositor, run headless by
// the test. What the player asks of the compositor is read from Wayland's own
// protocol log (WAYLAND_DEBUG=client, on its standard error): the first
// frame, the token it brings its window forward with, and that it draws
// without OpenGL. And where the window's place is kept: on X11 only.

#include "HeadlessCompositor.h"
#include "PlayerRun.h"
#include "RemotePointer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

constexpr int kWaitMs = 20000;

QString mapsOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLatin1(maps.readAll()) : QString();
}

class OnWayland : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!HeadlessCompositor::qtCanRunOnWayland())
            GTEST_SKIP() << "Qt's Wayland plugin is not installed (qt6-wayland)";
        compositor = std::make_unique<HeadlessCompositor>();
        if (compositor->display().isEmpty())
            GTEST_SKIP() << compositor->whyNot().toStdString();
    }

    // The run goes to the compositor, with its protocol log on.
    void onWayland(PlayerRun &run, bool protocolLog = true)
    {
        run.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        run.env.insert(QStringLiteral("WAYLAND_DISPLAY"), compositor->display());
        if (protocolLog)
            run.env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    }

    // Waits for the player's window to reach the screen: its surface gets the
    // toplevel role, then a buffer. The surface's object id, or empty.
    static QString waitForFirstFrame(PlayerRun &run)
    {
        const auto role = run.waitForOutput(
            QRegularExpression(QStringLiteral(R"(get_xdg_surface\(new id xdg_surface@\d+, wl_surface@(\d+)\))")),
            kWaitMs);
        if (!role.hasMatch())
            return {};
        const QString surface = role.captured(1);
        const auto frame = run.waitForOutput(
            QRegularExpression(
                QStringLiteral(R"(wl_surface@%1\.attach\(wl_buffer@\d+, 0, 0\).*wl_surface@%1\.commit\(\))")
                    .arg(surface),
                QRegularExpression::DotMatchesEverythingOption),
            kWaitMs);
        return frame.hasMatch() ? surface : QString();
    }

    // A second start on the running player's session bus, launched with
    // `token`: it hands over, says nothing and ends with status 0.
    void startSecond(const QString &busAddress, const QString &token, const QStringList &arguments = {})
    {
        PlayerRun second;
        onWayland(second, false);
        second.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        second.env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), token);
        ASSERT_TRUE(second.start(arguments));
        ASSERT_TRUE(second.waitForEnd(10000)) << "the second start did not end";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(second.output().toStdString(), "");
    }

    std::unique_ptr<HeadlessCompositor> compositor;
};

// Mesa's EGL and its drivers (swrast_dri.so without a GPU) cost about 50 ms
// at start and are of no use to a window painted with QPainter. A user who
// asks Qt for EGL still gets it.
TEST_F(OnWayland, TheFirstFrameComesWithoutOpenGlUnlessTheUserAsksForIt)
{
    const struct
    {
        const char *bufferChoice; // QT_WAYLAND_CLIENT_BUFFER_INTEGRATION; null: unset
        bool mesaLoaded;
    } cases[] = {{nullptr, false}, {"wayland-egl", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bufferChoice ? c.bufferChoice : "not set");
        PlayerRun player;
        onWayland(player);
        if (c.bufferChoice)
            player.env.insert(QStringLiteral("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), QLatin1String(c.bufferChoice));
        ASSERT_TRUE(player.start());
        ASSERT_FALSE(waitForFirstFrame(player).isEmpty()) << player.output().toStdString();
        const QString maps = mapsOf(player.pid());
        ASSERT_TRUE(maps.contains(QLatin1String("libQt6WaylandClient"))) << "not on Wayland";
        EXPECT_EQ(maps.contains(QLatin1String("libEGL_mesa")) || maps.contains(QLatin1String("_dri.so")), c.mesaLoaded);
        EXPECT_TRUE(player.signalAndWait(SIGTERM, 10000));
        EXPECT_EQ(player.exitCode(), 0);
        const QString said = QString::fromLocal8Bit(player.output());
        EXPECT_FALSE(said.contains(QLatin1String("client buffer integration"))) << "a warning about our own choice";
    }
}

// A second start, launched by the desktop with an activation token, hands
// the token to the running player, which gives it to the compositor for its
// own window; with no paths that is all it asks, and it ends with status 0
// without a player of its own.
TEST_F(OnWayland, ASecondStartBringsTheRunningPlayerForwardWithTheLaunchersToken)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << bus.whyNot().toStdString();
    QTemporaryDir files;
    QFile song(files.filePath(QStringLiteral("a.wav")));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    song.close();

    PlayerRun first;
    onWayland(first);
    first.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(first.start());
    const QString surface = waitForFirstFrame(first);
    ASSERT_FALSE(surface.isEmpty()) << first.output().toStdString();
    ASSERT_TRUE(first.waitUntilReady(kWaitMs));

    const struct
    {
        const char *name;
        QStringList arguments;
        QString token;
    } starts[] = {
        {"no paths", {}, QStringLiteral("launcher-token-1")},
        {"a file", {files.filePath(QStringLiteral("a.wav"))}, QStringLiteral("launcher-token-2")},
    };
    for (const auto &s : starts) {
        SCOPED_TRACE(s.name);
        ASSERT_NO_FATAL_FAILURE(startSecond(bus.address(), s.token, s.arguments));
        const auto activated = first.waitForOutput(
            QRegularExpression(QStringLiteral(R"(xdg_activation_v1@\d+\.activate\("%1", wl_surface@(\d+)\))")
                                   .arg(QRegularExpression::escape(s.token))),
            kWaitMs);
        ASSERT_TRUE(activated.hasMatch()) << "the running player did not pass the token on";
        EXPECT_EQ(activated.captured(1), surface) << "activated another surface than the window's";
        first.output(); // the next start's token is looked for in what follows
    }
    EXPECT_TRUE(first.signalAndWait(SIGTERM, 10000));
    EXPECT_EQ(first.exitCode(), 0);
}

// On GNOME a window comes forward only with a token the compositor tied to
// the user's own click or key. A launcher's click gives one; the second
// start it makes hands it over and the running player takes the front from
// the launcher. A token nobody was given leaves the launcher in front, which
// shows the test can tell the two apart.
TEST_F(OnWayland, ASecondStartFromALaunchersClickTakesTheFront)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << bus.whyNot().toStdString();
    PlayerRun first;
    onWayland(first);
    first.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(first.start());
    ASSERT_FALSE(waitForFirstFrame(first).isEmpty()) << first.output().toStdString();
    ASSERT_TRUE(first.waitUntilReady(kWaitMs));

    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), compositor->display());
    launcher.setProcessEnvironment(env);
    launcher.start(QStringLiteral(VELMORA_LAUNCHER_BIN), {});
    ASSERT_TRUE(launcher.waitForStarted(kWaitMs));
    QByteArray said;
    const auto waitForLine = [&](const QRegularExpression &line, int timeoutMs) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            const auto m = line.match(QString::fromUtf8(said));
            if (m.hasMatch() || t.elapsed() > timeoutMs || launcher.state() != QProcess::Running)
                return m;
            launcher.waitForReadyRead(50);
            said += launcher.readAllStandardOutput();
        }
    };
    ASSERT_TRUE(
        waitForLine(QRegularExpression(QStringLiteral("^activated$"), QRegularExpression::MultilineOption), kWaitMs)
            .hasMatch())
        << "the launcher did not get the front: " << launcher.readAllStandardError().toStdString();

    // The remote pointer appears on the seat when its session starts; it is
    // moved until the launcher sees it come over its window. A compositor
    // without GNOME's remote input (KDE's) is asked for a token without a
    // click, which it grants to the window in front.
    RemotePointer pointer(compositor->busAddress());
    if (pointer.error().isEmpty()) {
        const QRegularExpression over(QStringLiteral("^pointer$"), QRegularExpression::MultilineOption);
        for (int i = 0; i < 100 && !waitForLine(over, 50).hasMatch(); ++i)
            pointer.moveBy(1, 1);
        ASSERT_TRUE(waitForLine(over, 0).hasMatch()) << "the pointer never came over the launcher";
        pointer.left(true);
        pointer.left(false);
        ASSERT_TRUE(pointer.error().isEmpty()) << pointer.error().toStdString();
    } else {
        launcher.write("token\n");
    }
    const auto token = waitForLine(
        QRegularExpression(QStringLiteral(R"(^token (\S+)$)"), QRegularExpression::MultilineOption), kWaitMs);
    ASSERT_TRUE(token.hasMatch()) << "the click gave no token: " << launcher.readAllStandardError().toStdString();

    const struct
    {
        const char *name;
        QString token;
        bool playerComesForward;
    } starts[] = {
        {"a token nobody was given", QStringLiteral("made-up-token"), false},
        {"the click's token", token.captured(1), true},
    };
    const QRegularExpression lostFront(QStringLiteral("^deactivated$"), QRegularExpression::MultilineOption);
    for (const auto &s : starts) {
        SCOPED_TRACE(s.name);
        ASSERT_NO_FATAL_FAILURE(startSecond(bus.address(), s.token));
        // Coming forward is quick; staying behind is only seen by waiting.
        EXPECT_EQ(waitForLine(lostFront, s.playerComesForward ? kWaitMs : 2000).hasMatch(), s.playerComesForward);
    }
    launcher.closeWriteChannel();
    EXPECT_TRUE(launcher.waitForFinished(5000));
    EXPECT_TRUE(first.signalAndWait(SIGTERM, 10000));
}

// A program cannot read or choose its window's place on Wayland: the place
// kept from an X11 session stays as it was, and none is made up. On X11 the
// place is written (the case that shows this test can see a write).
TEST_F(OnWayland, TheKeptWindowPlaceIsWrittenOnlyWhereTheProgramKnowsIt)
{
    XServer x;
    const struct
    {
        const char *name;
        bool wayland;
        bool keptBefore;
        bool keptAfter;
    } cases[] = {
        {"Wayland, a place kept from X11", true, true, true},
        {"Wayland, none kept", true, false, false},
        {"X11, none kept", false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.wayland && x.display().isEmpty()) {
            std::printf("skipped: %s, Xvfb is not installed\n", c.name);
            continue;
        }
        PlayerRun player;
        QFile skin(player.skinIni());
        ASSERT_TRUE(skin.open(QIODevice::ReadOnly));
        const QByteArray saving = skin.readAll().replace("False //Save Settings", "True //Save Settings");
        skin.close();
        ASSERT_TRUE(skin.open(QIODevice::WriteOnly | QIODevice::Truncate));
        skin.write(saving);
        skin.close();
        const QString state =
            player.env.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/VelmoraPlayer/state.ini");
        if (c.keptBefore) {
            QSettings ini(state, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Window/Left"), 90);
            ini.setValue(QStringLiteral("Window/Top"), 107);
        }
        if (c.wayland) {
            onWayland(player);
        } else {
            player.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            player.env.insert(QStringLiteral("DISPLAY"), x.display());
        }
        ASSERT_TRUE(player.start());
        ASSERT_TRUE(player.waitUntilReady(kWaitMs)) << player.output().toStdString();
        if (c.wayland) {
            ASSERT_FALSE(waitForFirstFrame(player).isEmpty());
        }
        EXPECT_TRUE(player.signalAndWait(SIGTERM, 10000));
        EXPECT_EQ(player.exitCode(), 0);

        QSettings ini(state, QSettings::IniFormat);
        ASSERT_TRUE(QFile::exists(state)) << "the state was not written";
        EXPECT_EQ(ini.contains(QStringLiteral("Window/Left")), c.keptAfter);
        EXPECT_EQ(ini.contains(QStringLiteral("Window/Top")), c.keptAfter);
        if (c.keptBefore) {
            EXPECT_EQ(ini.value(QStringLiteral("Window/Left")).toInt(), 90);
            EXPECT_EQ(ini.value(QStringLiteral("Window/Top")).toInt(), 107);
        }
    }
}

} // namespace
