#pragma once
// The player on the D-Bus session bus: MPRIS2 (org.mpris.MediaPlayer2 and
// its Player interface) under the name desktops look for, and the handover
// object that a second start of the program gives its paths to.
//
// With no session bus this does nothing and says nothing; it never starts a
// bus (main() makes sure the D-Bus library cannot autolaunch one).
//
// PropertiesChanged goes out when the play state, the current track, the
// volume, the play modes or what can be done changes: checked after each method call and
// whenever the player or the playlist announces a change, whoever made it
// (the window, a key, the end of a track). Every seek the player makes is
// told with Seeked. UI thread only.

#include <QObject>
#include <QStringList>
#include <QVariantMap>

class MprisPlayer;
class QTimer;
class frmMain;

class MprisService : public QObject
{
    Q_OBJECT
public:
    // A child of the window.
    explicit MprisService(frmMain &window);
    ~MprisService() override; // leaves the bus

    // Joins the session bus. False when there is no bus or the objects could
    // not be registered; the player runs on without.
    bool start();
    bool isRegistered() const { return !m_serviceName.isEmpty(); }
    QString serviceName() const { return m_serviceName; }

    // Waits until everything sent so far has left for the bus (a Quit's
    // answer), before the process ends without running destructors.
    void flush();

    // Compares the player with what the bus was last told, and tells it what changed.
    void refresh();
    // The Player properties as the bus was last told them.
    QVariantMap lastTold() const { return m_told; }

private:
    void refreshSoon();

    frmMain &m_window;
    QObject *m_mprisObject = nullptr;
    QObject *m_handoverObject = nullptr;
    MprisPlayer *m_player = nullptr;
    QTimer *m_soon = nullptr;
    QString m_serviceName;
    QStringList m_objectPaths; // registered, to unregister
    QVariantMap m_told; // the Player properties as last signalled
};
