// The real program's command line: options and their exit status, paths
// added in order on a first start, handed to the running player on a second
// start over a private session bus, and each start its own player when there
// is no bus. What a player holds is read back through its MPRIS interface.

#include "BitmapFile.h"
#include "BusNames.h"
#include "PlayerRun.h"
#include "PrivateBus.h"
#include "SkinCatalogue.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusArgument>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The program run to its end with `arguments`, its output kept apart.
struct Finished
{
    int exitCode = -1;
    QByteArray out, err;
};
Finished runToEnd(const QStringList &arguments)
{
    PlayerRun home; // a scratch home and the test environment
    QProcess p;
    p.setProcessEnvironment(home.env);
    p.start(QStringLiteral(VELMORA_PLAYER_BIN), arguments);
    Finished f;
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
        return f;
    }
    f.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    f.out = p.readAllStandardOutput();
    f.err = p.readAllStandardError();
    return f;
}

struct OptionRow
{
    const char *name;
    QStringList arguments;
    int exitCode;
    const char *outStart; // what standard output starts with
    const char *err; // standard error, whole
};
void PrintTo(const OptionRow &row, std::ostream *os) { *os << row.name; }

class Options : public testing::TestWithParam<OptionRow>
{ };

TEST_P(Options, AnswerAndExit)
{
    const OptionRow &row = GetParam();
    const Finished f = runToEnd(row.arguments);
    EXPECT_EQ(f.exitCode, row.exitCode);
    EXPECT_TRUE(f.out.startsWith(row.outStart)) << f.out.toStdString();
    EXPECT_EQ(f.err.toStdString(), row.err);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Options,
    testing::Values(
        OptionRow{"Help", {"--help"}, 0, "Usage: velmora-player [--help] [--version] [PATH...]\n", ""},
        // Nothing left to add: no player is started for it.
        OptionRow{"WholeFileSystem", {"/"}, 1, "", "velmora-player: not scanning /: it is the whole file system\n"},
        OptionRow{"SystemFolders",
                  {"/proc", "/sys/", "/dev/shm"},
                  1,
                  "",
                  "velmora-player: not scanning /proc: it is a system folder, not music\n"
                  "velmora-player: not scanning /sys: it is a system folder, not music\n"
                  "velmora-player: not scanning /dev/shm: it is a system folder, not music\n"},
        OptionRow{"Version", {"--version"}, 0, "velmora-player " VELMORA_VERSION "\n", ""},
        OptionRow{
            "UnknownOption", {"a.mp3", "--bogus"}, 2, "", "velmora-player: unknown option '--bogus' (see --help)\n"},
        OptionRow{
            "QtOption", {"-platform", "xcb"}, 2, "", "velmora-player: unknown option '-platform' (see --help)\n"}),
    [](const testing::TestParamInfo<OptionRow> &info) { return std::string(info.param.name); });

// The built-in skin written without any display: the catalogue's twenty
// bitmaps in their sizes and the thumb; a folder that cannot be made says so.
TEST(ExportSkin, WritesTheTwentyOneBitmapsWithoutADisplay)
{
    PlayerRun home;
    home.env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QTemporaryDir dir;
    auto run = [&](const QString &folder) {
        QProcess p;
        p.setProcessEnvironment(home.env);
        p.start(QStringLiteral(VELMORA_PLAYER_BIN), {QStringLiteral("--export-skin"), folder});
        EXPECT_TRUE(p.waitForFinished(20000));
        return std::pair(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError());
    };
    const QString folder = dir.filePath(QStringLiteral("new/skin"));
    const auto [status, err] = run(folder);
    EXPECT_EQ(status, 0) << err.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 21);
    for (const SkinEntry &entry : kSkinCatalogue) {
        const BitmapRead read = readBitmap(folder + u'/' + QLatin1String(entry.file));
        EXPECT_EQ(read.image.size(), skinSpotSize(entry.spot)) << entry.file << read.error.toStdString();
    }
    EXPECT_EQ(readBitmap(folder + u'/' + QLatin1String(kSkinThumbFile)).image.size(), QSize(9, 17));

    QFile(dir.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
    const auto [failed, why] = run(dir.filePath(QStringLiteral("file/skin")));
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(why.contains("velmora-player: Could not create ")) << why.toStdString();
}

// A WAV file of a minute's silence (8 kHz, 8 bits, mono): long enough not to end during a test.
void writeWav(const QString &path)
{
    const quint32 frames = 8000 * 60;
    QByteArray h("RIFF");
    auto u32 = [&](quint32 v) { h.append(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](quint16 v) { h.append(reinterpret_cast<const char *>(&v), 2); };
    u32(36 + frames);
    h += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    h += "data";
    u32(frames);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(h + QByteArray(frames, char(128)));
}

// Files to add: a.wav, the folder "tree" (b1.wav, b2.wav), list.mpl (c.wav,
// d.wav elsewhere) and another player's list.m3u (e.wav, relative to it).
class Paths : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *f : kFiles)
            writeWav(files.filePath(QString::fromLatin1(f)));
        QFile list(files.filePath("list.mpl"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(QFile::encodeName(files.filePath("elsewhere/c.wav")) + "\r\n"
                   + QFile::encodeName(files.filePath("elsewhere/d.wav")) + "\r\n");
        QFile m3u(files.filePath("list.m3u"));
        ASSERT_TRUE(m3u.open(QIODevice::WriteOnly));
        m3u.write("#EXTM3U\r\n#EXTINF:60,Someone - E\r\nelsewhere/e.wav\r\n");
    }

    static constexpr const char *kFiles[] = {"a.wav",           "tree/b1.wav",     "tree/b2.wav",
                                             "elsewhere/c.wav", "elsewhere/d.wav", "elsewhere/e.wav"};

    // Relative on purpose: the paths are resolved where they were given.
    const QStringList arguments{QStringLiteral("a.wav"), QStringLiteral("tree"), QStringLiteral("list.mpl"),
                                QStringLiteral("list.m3u")};
    QStringList expectedFiles() const
    {
        QStringList out;
        for (const char *f : kFiles)
            out << QUrl::fromLocalFile(files.filePath(QString::fromLatin1(f))).toString();
        return out;
    }

    QTemporaryDir files;
};

// A client of the private bus that asks the player there.
class Remote
{
public:
    explicit Remote(const QString &address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("remote-%1").arg(quintptr(this))))
    { }
    ~Remote() { QDBusConnection::disconnectFromBus(m_bus.name()); }

    bool waitForPlayer(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (m_bus.interface()->isServiceRegistered(bus::serviceName()))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    void player(const QString &method)
    {
        m_bus.call(QDBusMessage::createMethodCall(bus::serviceName(), bus::mprisPath(),
                                                  QStringLiteral(VELMORA_MPRIS_PLAYER_INTERFACE), method),
                   QDBus::Block, 5000);
    }
    QString url()
    {
        QDBusMessage get =
            QDBusMessage::createMethodCall(bus::serviceName(), bus::mprisPath(),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral(VELMORA_MPRIS_PLAYER_INTERFACE) << QStringLiteral("Metadata");
        const QDBusMessage reply = m_bus.call(get, QDBus::Block, 5000);
        if (reply.arguments().isEmpty())
            return reply.errorMessage();
        const auto m = qdbus_cast<QVariantMap>(reply.arguments().first().value<QDBusVariant>().variant());
        return m.value(QStringLiteral("xesam:url")).toString();
    }
    QString status()
    {
        QDBusMessage get =
            QDBusMessage::createMethodCall(bus::serviceName(), bus::mprisPath(),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral(VELMORA_MPRIS_PLAYER_INTERFACE) << QStringLiteral("PlaybackStatus");
        const QDBusMessage reply = m_bus.call(get, QDBus::Block, 5000);
        if (reply.arguments().isEmpty())
            return reply.errorMessage();
        return reply.arguments().first().value<QDBusVariant>().variant().toString();
    }
    // Plays entry 1, then steps with Next: the file of each entry in turn.
    QStringList entries(int n)
    {
        QStringList out;
        player(QStringLiteral("Play"));
        out << url();
        for (int i = 1; i < n; ++i) {
            player(QStringLiteral("Next"));
            out << url();
        }
        return out;
    }

private:
    QDBusConnection m_bus;
};

TEST_F(Paths, FirstStartAddsThemInOrder)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << bus.whyNot().toStdString();
    PlayerRun player;
    player.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(player.start(arguments, files.path()));
    Remote remote(bus.address());
    ASSERT_TRUE(remote.waitForPlayer(20000)) << player.output().toStdString();
    EXPECT_EQ(remote.entries(6), expectedFiles());
    EXPECT_TRUE(player.signalAndWait(SIGTERM, 10000));
    EXPECT_EQ(player.exitCode(), 0);
}

TEST_F(Paths, SecondStartHandsThemToTheRunningPlayerAndEnds)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << bus.whyNot().toStdString();
    PlayerRun first;
    first.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(first.start()); // in its own folder, with nothing to add
    Remote remote(bus.address());
    ASSERT_TRUE(remote.waitForPlayer(20000)) << first.output().toStdString();

    PlayerRun second;
    second.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(second.start(arguments, files.path()));
    // Bounded, not timed: scripts/measure-handover measures how fast.
    ASSERT_TRUE(second.waitForEnd(10000)) << "the second start did not end";
    std::printf("second start ended after %lld ms\n", static_cast<long long>(t.elapsed()));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.output(), QByteArray());

    EXPECT_EQ(remote.entries(6), expectedFiles());
    EXPECT_TRUE(first.signalAndWait(SIGTERM, 10000));
    EXPECT_EQ(first.exitCode(), 0);
}

// A start with no paths beside a running player (on X11, as on a desktop)
// opens no second player: the running one comes to the front, and the start
// ends with status 0 and says nothing. Before, it ran a player of its own.
TEST_F(Paths, ASecondStartWithoutPathsOpensNoSecondPlayer)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << bus.whyNot().toStdString();
    XServer x;
    PlayerRun first;
    first.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    if (!x.display().isEmpty()) {
        first.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        first.env.insert(QStringLiteral("DISPLAY"), x.display());
    }
    ASSERT_TRUE(first.start(arguments, files.path()));
    Remote remote(bus.address());
    ASSERT_TRUE(remote.waitForPlayer(20000)) << first.output().toStdString();

    PlayerRun second;
    second.env = first.env;
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.waitForEnd(10000)) << "the second start runs a player of its own";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.output().toStdString(), "");
    const QStringList names = QDBusConnection::connectToBus(bus.address(), QStringLiteral("names"))
                                  .interface()
                                  ->registeredServiceNames()
                                  .value();
    QDBusConnection::disconnectFromBus(QStringLiteral("names"));
    EXPECT_EQ(names.filter(QStringLiteral("velmoraplayer")), QStringList{bus::serviceName()});
    EXPECT_EQ(remote.entries(6), expectedFiles()) << "the running player's list changed";
    EXPECT_TRUE(first.signalAndWait(SIGTERM, 10000));
    EXPECT_EQ(first.exitCode(), 0);
}

// A second start beside a player that does not answer (stopped with SIGSTOP
// here) waits a few seconds, says so plainly and ends; the player, let go
// again, does not add the paths it was too late for, so trying again adds
// them once.
TEST_F(Paths, SecondStartBesideAStoppedPlayerSaysSoAndARetryAddsOnce)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << bus.whyNot().toStdString();
    PlayerRun first;
    first.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(first.start());
    Remote remote(bus.address());
    ASSERT_TRUE(remote.waitForPlayer(20000)) << first.output().toStdString();
    ASSERT_EQ(::kill(pid_t(first.pid()), SIGSTOP), 0);

    const QStringList song{QStringLiteral("a.wav")};
    PlayerRun second;
    second.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(second.start(song, files.path()));
    const bool ended = second.waitForEnd(15000);
    std::printf("the second start beside a stopped player ended after %lld ms\n", static_cast<long long>(t.elapsed()));
    ::kill(pid_t(first.pid()), SIGCONT);
    ASSERT_TRUE(ended) << "the second start did not end";
    EXPECT_EQ(second.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(second.output());
    EXPECT_TRUE(said.startsWith(QStringLiteral("velmora-player: the running player (process %1) is not responding, "
                                               "so the paths were not added.")
                                    .arg(first.pid())))
        << said.toStdString();

    // Going on, the first player reads the late batch; a round trip after it
    // and a moment for anything it queued.
    remote.status();
    QThread::msleep(500);
    PlayerRun retry;
    retry.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(retry.start(song, files.path()));
    ASSERT_TRUE(retry.waitForEnd(10000));
    EXPECT_EQ(retry.exitCode(), 0) << retry.output().toStdString();
    QThread::msleep(500);

    // One entry: it plays, and Next after the last entry stops the player.
    EXPECT_EQ(remote.entries(1), QStringList{QUrl::fromLocalFile(files.filePath("a.wav")).toString()});
    EXPECT_EQ(remote.status(), QStringLiteral("Playing"));
    remote.player(QStringLiteral("Next"));
    EXPECT_EQ(remote.status(), QStringLiteral("Stopped")) << "a second entry: the late batch was added after all";
    EXPECT_TRUE(first.signalAndWait(SIGTERM, 10000));
}

TEST_F(Paths, WithoutASessionBusEachStartIsItsOwnSilentPlayer)
{
    PlayerRun first, second; // their runtime folders hold no bus
    ASSERT_TRUE(first.start(arguments, files.path()));
    ASSERT_TRUE(first.waitUntilReady(20000)) << first.output().toStdString();
    ASSERT_TRUE(second.start(arguments, files.path()));
    ASSERT_TRUE(second.waitUntilReady(20000))
        << "the second start must run a player of its own: " << second.output().toStdString();
    for (PlayerRun *run : {&first, &second}) {
        EXPECT_TRUE(run->signalAndWait(SIGTERM, 10000));
        EXPECT_EQ(run->exitCode(), 0);
        EXPECT_EQ(run->output().toStdString(), "") << "nothing to say about a missing bus";
    }
}

} // namespace
