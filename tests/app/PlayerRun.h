#pragma once
// The real velmora-player binary, run the way a user's session runs it: in a
// temporary home whose registry points at a temporary installation folder
// holding a skin.ini left from an earlier run, which the normal shut-down
// (the settings flag is off) removes. Every wait is bounded.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

class PlayerRun
{
public:
    PlayerRun();
    ~PlayerRun(); // a player still running is killed

    // The player's environment: offscreen, the dummy sound driver, no session
    // bus, and a tag that every process it starts inherits. Change it before start().
    QProcessEnvironment env;
    QString runtimeDir() const { return m_home.filePath(QStringLiteral("run")); }
    QString skinIni() const { return m_home.filePath(QStringLiteral("install/skin.ini")); }
    QString tag() const { return m_tag; }

    // Starts the player with `arguments` in `workingFolder` (empty: this one).
    bool start(const QStringList &arguments = {}, const QString &workingFolder = {});
    qint64 pid() const { return m_process.processId(); }
    // True once the player catches SIGTERM, SIGINT and SIGHUP, which it does
    // from the end of its start-up on.
    bool waitUntilReady(int timeoutMs);
    // Waits for the end. False on timeout.
    bool waitForEnd(int timeoutMs) { return m_process.waitForFinished(timeoutMs); }
    // Sends `signalNumber` and waits for the end. False on timeout.
    bool signalAndWait(int signalNumber, int timeoutMs);
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    int exitCode() const { return m_process.exitCode(); }
    QByteArray output(); // stdout and stderr, from where the last call stopped
    // Waits until the output since the last output() call holds a match of
    // `pattern` (output() still returns all of it); the first match, or none
    // on timeout or when the player ended first.
    QRegularExpressionMatch waitForOutput(const QRegularExpression &pattern, int timeoutMs);

    // Processes alive now whose environment carries this run's tag: the
    // player and whatever it started, however far they moved away from it.
    std::vector<qint64> taggedProcesses() const;

private:
    QTemporaryDir m_home;
    QString m_tag;
    QProcess m_process;
    QByteArray m_unread; // read by waitForOutput, not yet by output()
};

// A private X server on a free display; empty display() when there is none.
class XServer
{
public:
    XServer();
    ~XServer();
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};
