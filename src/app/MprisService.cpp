/*
 * Puts the player on the session bus and keeps the bus told what changed. start() makes two
 * exported objects: one carrying the MPRIS root and Player adaptors, so one path offers both
 * interfaces, and one carrying the handover adaptor. It registers their paths before claiming the
 * name. Afterwards every player or playlist signal, and every adaptor call, arms a single-shot
 * timer. Its refresh() compares a fresh property snapshot with m_told and signals only the values
 * that differ. The destructor unregisters whatever start() got as far as registering.
 */
#include "MprisService.h"

#include "BusNames.h"
#include "Handover.h"
#include "MprisPlayer.h"
#include "MprisRoot.h"
#include "Player.h"
#include "PlaylistModel.h"
#include "frmMain.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

#include <utility>

namespace {

// The Player properties that PropertiesChanged reports (Position never is).
QVariantMap signalledProperties(const MprisPlayer &p)
{
    // Built fresh on each call. refresh() compares each value with m_told by QVariant equality, so
    // a Metadata map that differs in any key counts as changed.
    return {{QStringLiteral("PlaybackStatus"), p.playbackStatus()},
            {QStringLiteral("Metadata"), p.metadata()},
            {QStringLiteral("Volume"), p.volume()},
            {QStringLiteral("CanGoNext"), p.canGoNext()},
            {QStringLiteral("CanGoPrevious"), p.canGoPrevious()},
            {QStringLiteral("CanPlay"), p.canPlay()},
            {QStringLiteral("CanPause"), p.canPause()},
            {QStringLiteral("CanSeek"), p.canSeek()},
            {QStringLiteral("LoopStatus"), p.loopStatus()},
            {QStringLiteral("Shuffle"), p.shuffle()}};
}

} // namespace

MprisService::MprisService(frmMain &window) : QObject(&window), m_window(window) { }

MprisService::~MprisService()
{
    // Empty when start() never ran or failed at its first registerObject. A later failure leaves
    // paths recorded here, and they are still unregistered.
    if (m_objectPaths.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The name goes first, the reverse of start()'s order, so nobody can find the name and then
    // call an object that is already gone.
    if (!m_serviceName.isEmpty())
        bus.unregisterService(m_serviceName);
    for (const QString &path : m_objectPaths)
        bus.unregisterObject(path);
}

bool MprisService::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;

    // Both adaptors are attached to this object, and it is a child of this service, so they are
    // deleted with it.
    m_mprisObject = new QObject(this);
    new MprisRoot(m_mprisObject, m_window);
    m_player = new MprisPlayer(m_mprisObject, m_window);
    m_handoverObject = new QObject(this);
    new HandoverAdaptor(m_handoverObject, m_window);
    for (auto [path, object] :
         {std::pair{bus::mprisPath(), m_mprisObject}, std::pair{bus::handoverPath(), m_handoverObject}}) {
        // On failure the paths registered before stay in m_objectPaths for the destructor to
        // unregister.
        if (!bus.registerObject(path, object, QDBusConnection::ExportAdaptors))
            return false;
        m_objectPaths << path;
    }
    // The objects are there before the name is, so whoever sees the name can call them.
    QString name = bus::serviceName();
    if (!bus.registerService(name)) {
        // When the usual name is already owned, process 4321 tries that name with ".instance4321"
        // appended instead.
        name += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        if (!bus.registerService(name))
            return false;
    }
    m_serviceName = name;

    // The baseline, so the first refresh() reports only what changed after joining.
    m_told = signalledProperties(*m_player);

    // Told from the event loop, never from inside the player's own work.
    m_soon = new QTimer(this);
    m_soon->setSingleShot(true);
    // A zero interval plus single-shot means any number of refreshSoon() calls in one pass of the
    // event loop lead to one refresh().
    m_soon->setInterval(0);
    connect(m_soon, &QTimer::timeout, this, &MprisService::refresh);
    m_player->afterCall = [this] { refreshSoon(); };
    Player *player = &m_window.player();
    connect(player, &Player::currentEntryChanged, this, &MprisService::refreshSoon);
    connect(player, &Player::stateChanged, this, &MprisService::refreshSoon);
    connect(player, &Player::volumeChanged, this, &MprisService::refreshSoon);
    connect(player, &Player::playModesChanged, this, &MprisService::refreshSoon);
    // Sent at once rather than through the timer, with the position read right after the jump.
    connect(player, &Player::positionJumped, m_player, [this] { emit m_player->Seeked(m_player->position()); });
    PlaylistModel *list = &m_window.playlist();
    connect(list, &PlaylistModel::rowsInserted, this, &MprisService::refreshSoon);
    connect(list, &PlaylistModel::rowsRemoved, this, &MprisService::refreshSoon);
    connect(list, &PlaylistModel::modelReset, this, &MprisService::refreshSoon);
    connect(list, &PlaylistModel::dataChanged, this, &MprisService::refreshSoon);
    connect(list, &PlaylistModel::layoutChanged, this, &MprisService::refreshSoon);
    return true;
}

void MprisService::refreshSoon()
{
    // m_soon exists only after start() succeeded, so changes before then are not queued.
    if (m_soon && !m_soon->isActive())
        m_soon->start();
}

void MprisService::refresh()
{
    // refresh() is public and may run before start() or after it failed.
    if (!m_player)
        return;
    const QVariantMap now = signalledProperties(*m_player);
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (m_told.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    if (changed.isEmpty())
        return;
    m_told = now;
    QDBusMessage signal = QDBusMessage::createSignal(
        bus::mprisPath(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The last argument lists invalidated properties; it is empty because every changed value is
    // sent.
    signal << QStringLiteral(VELMORA_MPRIS_PLAYER_INTERFACE) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

void MprisService::flush()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!isRegistered() || !bus.isConnected())
        return;
    // Messages on one connection leave in order: once the bus has answered
    // this, everything queued before it has been sent.
    bus.interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus"));
}
