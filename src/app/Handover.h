#pragma once
// A second start of the program hands its paths to the running player over
// the session bus, and the player adds them as if given on its own command
// line and comes to the front.

#include "BusNames.h"

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QList>
#include <QString>

class frmMain;

enum class HandoverResult {
    NoPlayer,  // no session bus, or no player on it: run a player here
    Delivered, // the running player took the paths
    Failed,    // a player is there but did not take them; see the error text
};

// Asks the player on the session bus to add `paths` (absolute, as bytes).
// Waits for its answer up to `timeoutMs`.
HandoverResult handOverPaths(const QList<QByteArray> &paths, QString *error, int timeoutMs = 25000);

// The receiving end, on the player's handover object: AddPaths(aay) answers
// at once; the window adds the paths and is raised right after.
class HandoverAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", VELMORA_HANDOVER_INTERFACE)
public:
    HandoverAdaptor(QObject *exported, frmMain &window);

public slots:
    void AddPaths(const QList<QByteArray> &paths);

private:
    frmMain &m_window;
};

// Shows the window in front, as far as the desktop lets a program do that.
void raiseWindow(frmMain &window);
