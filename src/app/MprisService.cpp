#include "MprisService.h"

#include "BusNames.h"
#include "ClickArea.h"
#include "Handover.h"
#include "IMediaEngine.h"
#include "MprisPlayer.h"
#include "MprisRoot.h"
#include "PlaylistModel.h"
#include "frmMain.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSlider>
#include <QTimer>
#include <QTreeView>

#include <utility>

namespace {

// The Player properties that PropertiesChanged reports (Position never is).
QVariantMap signalledProperties(const MprisPlayer &p)
{
    return {{QStringLiteral("PlaybackStatus"), p.playbackStatus()},
            {QStringLiteral("Metadata"), p.metadata()},
            {QStringLiteral("Volume"), p.volume()},
            {QStringLiteral("CanGoNext"), p.canGoNext()},
            {QStringLiteral("CanGoPrevious"), p.canGoPrevious()},
            {QStringLiteral("CanPlay"), p.canPlay()},
            {QStringLiteral("CanPause"), p.canPause()},
            {QStringLiteral("CanSeek"), p.canSeek()}};
}

} // namespace

MprisService::MprisService(frmMain &window) : QObject(&window), m_window(window) {}

MprisService::~MprisService()
{
    if (m_objectPaths.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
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

    m_mprisObject = new QObject(this);
    new MprisRoot(m_mprisObject, m_window);
    m_player = new MprisPlayer(m_mprisObject, m_window);
    m_handoverObject = new QObject(this);
    new HandoverAdaptor(m_handoverObject, m_window);
    for (auto [path, object] : {std::pair{bus::mprisPath(), m_mprisObject}, std::pair{bus::handoverPath(), m_handoverObject}}) {
        if (!bus.registerObject(path, object, QDBusConnection::ExportAdaptors))
            return false;
        m_objectPaths << path;
    }
    // The objects are there before the name is, so whoever sees the name can call them.
    QString name = bus::serviceName();
    if (!bus.registerService(name)) {
        name += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        if (!bus.registerService(name))
            return false;
    }
    m_serviceName = name;

    m_told = signalledProperties(*m_player);
    m_lastPosition = m_window.MediaPlayer1().CurrentPosition();
    m_sinceLast.start();

    m_soon = new QTimer(this);
    m_soon->setSingleShot(true);
    m_soon->setInterval(0);
    connect(m_soon, &QTimer::timeout, this, &MprisService::refresh);
    // Connected after the window's own handlers, so these run once the player has acted.
    connect(m_window.Timer1, &QTimer::timeout, this, &MprisService::refresh);
    m_player->afterCall = [this] { refreshSoon(); };
    // A seek told by the method itself is the new start for noticing the next one.
    connect(m_player, &MprisPlayer::Seeked, this, [this] {
        m_lastPosition = m_window.MediaPlayer1().CurrentPosition();
        m_sinceLast.restart();
    });
    for (ClickArea *area : {m_window.Label11, m_window.Label12, m_window.Label13, m_window.Label14, m_window.imgNext})
        connect(area, &ClickArea::clicked, this, &MprisService::refreshSoon);
    connect(m_window.lstPlayList1, &QTreeView::doubleClicked, this, &MprisService::refreshSoon);
    connect(&m_window, &frmMain::playlistViewRenewed, this, [this](QTreeView *, QTreeView *now) {
        connect(now, &QTreeView::doubleClicked, this, &MprisService::refreshSoon);
    });
    connect(m_window.Slider3, &QSlider::valueChanged, this, &MprisService::refreshSoon);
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
    if (m_soon && !m_soon->isActive())
        m_soon->start();
}

void MprisService::refresh()
{
    if (!m_player)
        return;
    const QVariantMap now = signalledProperties(*m_player);
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (m_told.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());

    // A seek: same track, same state, and a position that playing does not explain.
    const IMediaEngine &engine = m_window.MediaPlayer1();
    const double position = engine.CurrentPosition();
    const double elapsed = m_sinceLast.restart() / 1000.0;
    const int state = engine.PlayState();
    const bool moving = state == IMediaEngine::StatePlaying;
    const bool sameTrack = !changed.contains(QStringLiteral("Metadata"))
        && !changed.contains(QStringLiteral("PlaybackStatus"));
    if (sameTrack && (moving || state == IMediaEngine::StatePaused)) {
        const double expected = m_lastPosition + (moving ? elapsed : 0.0);
        // Playing can only fall behind the clock (a stalled output), never run ahead.
        if (position > expected + kSeekToleranceSeconds || position < m_lastPosition - kSeekToleranceSeconds / 2)
            emit m_player->Seeked(m_player->position());
    }
    m_lastPosition = position;

    if (changed.isEmpty())
        return;
    m_told = now;
    QDBusMessage signal = QDBusMessage::createSignal(bus::mprisPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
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
