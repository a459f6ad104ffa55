/*
 * Builds a sealed-off world for one player run inside a temporary directory (home, install and
 * runtime folders, a stripped environment carrying a unique tag) and then watches the launched
 * binary from outside through /proc. Callers change env before start(), because start() copies it
 * into the process; waitUntilReady() and the signal helpers only make sense after that. Readiness
 * comes from the caught-signal mask in /proc/<pid>/status, and leftovers come from scanning every
 * /proc/<pid>/environ for the tag. Output pulled by waitForOutput() is kept in m_unread until
 * output() hands it out. XServer starts Xvfb and reads back the display number it picked.
 */
#include "PlayerRun.h"

#include "ChildProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <csignal>

namespace {

// Parent folders are created first so nested paths such as home/.config/... work on a fresh tree;
// true only when the whole buffer was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The signal mask of what the process catches, from /proc; 0 when unreadable.
quint64 caughtSignals(qint64 pid)
{
    // SigCgt is a hex mask where bit n-1 stands for signal n; returning 0 when the file is
    // unreadable means no wanted bit is set, so waitUntilReady keeps polling.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

// Signal numbers start at 1, so SIGHUP (1) gives 0x1, SIGINT (2) gives 0x2 and SIGTERM (15) gives
// 0x4000.
quint64 bit(int signalNumber) { return quint64(1) << (signalNumber - 1); }

} // namespace

// Id128 gives the UUID as 32 hex digits with no braces or dashes, so it fits cleanly in an
// environment value.
PlayerRun::PlayerRun() : m_tag(QUuid::createUuid().toString(QUuid::Id128))
{
    const QString home = m_home.filePath(QStringLiteral("home"));
    const QString install = m_home.filePath(QStringLiteral("install"));
    QDir().mkpath(install);
    QDir().mkpath(runtimeDir());
    // Owner-only access (0700) is what the XDG base directory rules require of XDG_RUNTIME_DIR; Qt
    // warns about a runtime folder with other permissions.
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A whole settings file that keeps nothing: a shut-down that runs deletes it.
    writeFile(skinIni(),
              "0 //Playlist Font Color\r\nArial //Playlist Font Name\r\n16777215 //Playlist Background "
              "Color\r\n0 //All Other Background Color\r\nFalse //Confirm Delete\r\nFalse //Save "
              "Playlist\r\nFalse //Save Settings\r\nFalse //Scroll Title\r\n0 //Volume\r\n //Player "
              "Title\r\n");
    // The registry's Path entry points at the temporary install folder, so the player finds the
    // skin.ini written above.
    writeFile(home + QStringLiteral("/.config/VelmoraPlayer/registry.reg"),
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SoftWare\\VE3Zeriva]\r\n\"Path\"=\"" + QFile::encodeName(install)
                  + "/\"\r\n");

    // The caller's bus address, displays and session manager are removed so the player reaches
    // none of them unless a test puts one back, as the X tests do with DISPLAY.
    env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "SESSION_MANAGER"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    // Every child inherits this variable, which is how taggedProcesses finds processes that have
    // detached from the player.
    env.insert(QStringLiteral("VELMORA_TEST_TAG"), m_tag);
    // Merged channels let output() return stdout and stderr interleaved in the order they were
    // written.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

PlayerRun::~PlayerRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool PlayerRun::start(const QStringList &arguments, const QString &workingFolder)
{
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(workingFolder);
    // The binary path is fixed at build time through a macro.
    m_process.start(QStringLiteral(VELMORA_PLAYER_BIN), arguments);
    return m_process.waitForStarted(10000);
}

bool PlayerRun::waitUntilReady(int timeoutMs)
{
    // With the values above, wanted is 0x4003, and all three bits must be set at once.
    const quint64 wanted = bit(SIGTERM) | bit(SIGINT) | bit(SIGHUP);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // A player that has already exited can never become ready, so the loop stops early instead
        // of running out the timeout.
        if (m_process.state() != QProcess::Running)
            return false;
        if ((caughtSignals(pid()) & wanted) == wanted)
            return true;
        QThread::msleep(20);
    }
    return false;
}

QByteArray PlayerRun::output()
{
    // Bytes already taken from the process by waitForOutput sit in m_unread; putting them first
    // keeps the result complete and in order.
    QByteArray all = m_unread + m_process.readAll();
    m_unread.clear();
    return all;
}

QRegularExpressionMatch PlayerRun::waitForOutput(const QRegularExpression &pattern, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        m_unread += m_process.readAll();
        // The whole accumulated buffer is matched again on each pass, so a match split across two
        // reads is still found.
        QRegularExpressionMatch match = pattern.match(QString::fromLocal8Bit(m_unread));
        if (match.hasMatch() || t.elapsed() >= timeoutMs || m_process.state() == QProcess::NotRunning)
            return match;
        // Blocks for at most 50 ms, so the timeout and the process state are checked again soon.
        m_process.waitForReadyRead(50);
    }
}

bool PlayerRun::signalAndWait(int signalNumber, int timeoutMs)
{
    ::kill(pid_t(pid()), signalNumber);
    return m_process.waitForFinished(timeoutMs);
}

std::vector<qint64> PlayerRun::taggedProcesses() const
{
    // Entries are split on NUL and compared whole, so only an exact VELMORA_TEST_TAG=<tag> entry
    // counts, not a longer value that merely starts the same way.
    const QByteArray needle = "VELMORA_TEST_TAG=" + m_tag.toLatin1();
    std::vector<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        // Entries that are not numbers, such as "self", are skipped.
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!environ.open(QIODevice::ReadOnly))
            continue; // gone meanwhile, or a zombie
        if (environ.readAll().split('\0').contains(needle))
            found.push_back(pid);
    }
    return found;
}

XServer::XServer()
{
    // Without Xvfb m_display stays empty, which the tests take as a reason to skip.
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return;
    // -displayfd: the server picks a free display and writes its number to stdout.
    m_process.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("800x600x24")});
    QElapsedTimer t;
    t.start();
    QByteArray out;
    // The loop stops at the first newline, after 10 s, or when Xvfb exits.
    while (!out.contains('\n') && t.elapsed() < 10000 && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
    }
    if (out.contains('\n'))
        m_display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
}

XServer::~XServer() { stopProcess(m_process, 5000); }
