#pragma once
// SIGTERM (the session logs out), SIGINT (Ctrl+C) and SIGHUP (the terminal
// went away) are turned into requested() on the UI thread, so the player can
// end through the same shut-down as its close button.
//
// The handler does the only things a handler may: it writes the signal's
// number into one end of a socket pair and returns. A QSocketNotifier on the
// other end reads it in the event loop. A second signal after the first ends
// the process at once with the signal's default action, for a shut-down that
// hangs (a message box nobody answers).
//
// One instance at a time; UI thread only.

#include <QObject>

#include <csignal>

class QSocketNotifier;

class ShutdownSignals : public QObject
{
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject *parent = nullptr);
    ~ShutdownSignals() override; // the signals get their earlier actions back

    // False when the socket pair or a handler could not be set up; the
    // signals then keep whatever action they had.
    bool isActive() const { return m_active; }

signals:
    void requested(int signalNumber);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous[3]{};
    bool m_active = false;
};
