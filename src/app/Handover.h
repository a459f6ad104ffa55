#pragma once
// A second start of the program hands its paths to the running player over
// the session bus, and the player adds them as if given on its own command
// line and comes to the front. A second start without paths only brings the
// running player to the front. The desktop's activation token, given to the
// second start by whoever launched it, goes along: on Wayland a window comes
// to the front only with one.
//
// The hand-over is taken at most once: each batch carries an id, and the
// player ignores an id it has taken before (a sender that tries again cannot
// add a path twice). A batch also carries the moment its sender stops waiting;
// a player that gets it later (it was stopped, or too busy to read the bus)
// drops it, because the sender has by then told the user that the paths were
// not taken. Both ends run on one machine (a session bus is local), so the
// moment is on the system's monotonic clock.

#include "BusNames.h"

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class frmMain;

enum class HandoverResult {
    NoPlayer, // no session bus, or no player on it: run a player here
    Delivered, // the running player took the paths
    NotResponding, // a player is there but did not answer in time; it drops the batch
    Failed, // a player is there but refused; see the error text
};

// How long a second start waits for the running player's answer. A player
// answers from its event loop within milliseconds; one that has not answered
// in this time is stopped or hung, and the user hears so promptly.
constexpr int kHandoverWaitMs = 3000;

// The player's answer has this long to reach a sender that still waits: a
// batch read later than its sender's last moment minus this is dropped.
constexpr int kHandoverAnswerMarginMs = 500;

// Milliseconds on the system's monotonic clock (the same in every process).
qint64 monotonicMilliseconds();

// The activation token this process was started with (XDG_ACTIVATION_TOKEN),
// for handing on; empty when none.
QString launchActivationToken();

// Asks the player on the session bus to add `paths` (absolute, as bytes;
// none: only to come to the front), with `activationToken` for coming to the
// front. Waits for its answer up to `timeoutMs`. For NotResponding and
// Failed, `error` says what happened, in a sentence for the user.
HandoverResult handOverPaths(const QList<QByteArray> &paths, const QString &activationToken, QString *error,
                             int timeoutMs = kHandoverWaitMs);

// The receiving end, on the player's handover object:
// AddPaths(s batch, x senderWaitsUntil, aay paths, a{sv} platformData)
// answers at once; the window adds the paths and is brought to the front
// right after, with platformData's "activation-token" (a string) when it
// holds one. A batch id already taken
// is answered as taken and not added again; a batch read (nearly) after its
// sender stops waiting is dropped with a Timeout error. An empty id is never
// remembered.
class HandoverAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", VELMORA_HANDOVER_INTERFACE)
public:
    HandoverAdaptor(QObject *exported, frmMain &window);

public slots:
    void AddPaths(const QString &batch, qlonglong senderWaitsUntil, const QList<QByteArray> &paths,
                  const QVariantMap &platformData, const QDBusMessage &message);

private:
    // Remembers `batch`; false when it was taken before. Only the latest
    // kRememberedBatches ids are kept: a sender retries within seconds.
    bool takeOnce(const QString &batch);
    static constexpr int kRememberedBatches = 256;

    frmMain &m_window;
    QSet<QString> m_taken;
    QStringList m_takenOrder; // oldest first
};
