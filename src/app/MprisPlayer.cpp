/*
 * Exposes the player through MPRIS's Player interface by turning each bus property or method into
 * a call on the window's Player and PlaylistModel. Times cross the bus in microseconds and are
 * seconds on the player side. Volume is rescaled to 0..1, and the loop status is mapped through a
 * small table. followTrack caches the track id and album per (entry, file) key, and each changing
 * method ends in called(), which runs the optional afterCall hook.
 */
#include "MprisPlayer.h"

#include "NativeName.h"
#include "PathMessages.h"
#include "Player.h"
#include "PlaylistModel.h"
#include "ShownText.h"
#include "SystemFolders.h"
#include "clsMP3Info.h"
#include "frmMain.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {
// MPRIS times are microseconds; the player works in seconds.
constexpr double kMicroseconds = 1e6;
}

MprisPlayer::MprisPlayer(QObject *exported, frmMain &window)
    : QDBusAbstractAdaptor(exported),
      m_window(window),
      m_player(window.player()),
      m_playlist(window.playlist())
{ }

QString MprisPlayer::playbackStatus() const
{
    switch (m_player.state()) {
    case IMediaEngine::StatePlaying: return QStringLiteral("Playing");
    case IMediaEngine::StatePaused: return QStringLiteral("Paused");
    default: return QStringLiteral("Stopped");
    }
}

MprisPlayer::TrackKey MprisPlayer::currentKey() const { return {m_player.currentEntry(), m_player.fileName()}; }

void MprisPlayer::followTrack() const
{
    const TrackKey key = currentKey();
    // A serial of 0 means no track was followed yet, so the first call reads the tags even when
    // the key equals the default one.
    if (key == m_key && m_serial != 0)
        return;
    m_key = key;
    // Each change of entry or file gets a new serial and so a new track id, even when the same
    // file plays again from another row.
    ++m_serial;
    // The album is read once per track: the playlist keeps none.
    clsMP3Info tag;
    tag.setFilename(key.file);
    m_album = shown::text(tag.Album());
}

QDBusObjectPath MprisPlayer::trackId() const
{
    if (!m_player.hasFile())
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    followTrack();
    return QDBusObjectPath(bus::handoverPath() + QStringLiteral("/Track/%1").arg(m_serial));
}

QVariantMap MprisPlayer::metadata() const
{
    QVariantMap m;
    // trackId() runs followTrack first, which brings m_key and m_album up to date before they are
    // read below.
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId()));
    const QString file = m_player.fileName();
    if (file.isEmpty())
        return m;
    const PlaylistModel &list = m_playlist;
    const int k = m_key.position;
    QString title, artist;
    // The list's title and artist are used only while the row at the followed position still holds
    // the playing file.
    if (list.path(k) == file) {
        title = shown::text(list.title(k));
        artist = shown::text(list.artist(k));
    } else {
        title = shownFileName(QFileInfo(file).completeBaseName()); // the list changed under the playing file
    }
    const double duration = m_player.duration();
    // Only a known positive duration is sent; 2.5 seconds becomes 2500000.
    if (duration > 0)
        m.insert(QStringLiteral("mpris:length"), qlonglong(std::llround(duration * kMicroseconds)));
    m.insert(QStringLiteral("xesam:title"), title);
    if (!artist.isEmpty())
        m.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    if (!m_album.isEmpty())
        m.insert(QStringLiteral("xesam:album"), m_album);
    m.insert(QStringLiteral("xesam:url"), fileUrlFromName(file));
    return m;
}

double MprisPlayer::volume() const
{
    // Maps the player's kQuietest..kLoudest range linearly onto 0..1.
    return double(m_player.volume() - Player::kQuietest) / double(Player::kLoudest - Player::kQuietest);
}

void MprisPlayer::setVolume(double volume)
{
    // NaN becomes 0 and values outside 0..1 are clamped, so 1.7 sets kLoudest; the scaled value is
    // rounded to the nearest whole step.
    const double v = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    m_player.setVolume(Player::kQuietest + int(std::lround(v * (Player::kLoudest - Player::kQuietest))));
    called();
}

qlonglong MprisPlayer::position() const { return qlonglong(std::llround(m_player.position() * kMicroseconds)); }

bool MprisPlayer::canSeek() const { return m_player.canSeek(); }

void MprisPlayer::called()
{
    if (afterCall)
        afterCall();
}

namespace {
const std::pair<RepeatMode, const char *> kLoopStatuses[] = {
    {RepeatMode::Off, "None"}, {RepeatMode::List, "Playlist"}, {RepeatMode::Track, "Track"}};
}

QString MprisPlayer::loopStatus() const
{
    for (const auto &[mode, name] : kLoopStatuses)
        if (mode == m_player.repeat())
            return QString::fromLatin1(name);
    return QStringLiteral("None");
}

void MprisPlayer::setLoopStatus(const QString &status)
{
    // An unknown status matches no entry and leaves the mode unchanged, yet afterCall still runs.
    for (const auto &[mode, name] : kLoopStatuses)
        if (status == QLatin1String(name))
            m_player.setRepeat(mode);
    called();
}

bool MprisPlayer::shuffle() const { return m_player.shuffle(); }

void MprisPlayer::setShuffle(bool on)
{
    m_player.setShuffle(on);
    called();
}

bool MprisPlayer::canGoNext() const { return m_playlist.rowCount() > 0; }
bool MprisPlayer::canGoPrevious() const { return m_playlist.rowCount() > 0; }
bool MprisPlayer::canPlay() const { return m_playlist.rowCount() > 0 || m_player.hasFile(); }

void MprisPlayer::Next()
{
    m_player.next();
    called();
}

void MprisPlayer::Previous()
{
    m_player.previous();
    called();
}

void MprisPlayer::Pause()
{
    m_player.pause();
    called();
}

void MprisPlayer::PlayPause()
{
    m_player.playPause();
    called();
}

void MprisPlayer::Stop()
{
    m_player.stop();
    called();
}

void MprisPlayer::Play()
{
    m_player.play();
    called();
}

// Seeked goes out from the service, for every seek the player makes.
void MprisPlayer::Seek(qlonglong offset)
{
    if (!m_player.canSeek())
        return;
    // The offset is relative and in microseconds, so -5000000 moves back five seconds.
    m_player.seekBy(double(offset) / kMicroseconds);
    called();
}

// Comparing with trackId() follows the current track first, so an id handed out for an earlier
// track no longer matches and the request is dropped.
void MprisPlayer::SetPosition(const QDBusObjectPath &track, qlonglong at)
{
    // A position for a track that is no longer current, or outside the track, is ignored.
    if (!m_player.canSeek() || track != trackId() || at < 0 || double(at) > m_player.duration() * kMicroseconds)
        return;
    m_player.seekTo(double(at) / kMicroseconds);
    called();
}

void MprisPlayer::OpenUri(const QString &uri, const QDBusMessage &message)
{
    const QUrl url(uri);
    // A URI that is not a local file is ignored, and the call gets QtDBus's automatic empty reply.
    if (!url.isLocalFile())
        return;
    const QString name = fileNameFromUrl(url); // the URL's escapes are the name's bytes
    if (const QString why = outsideScanRefusal(name); !why.isEmpty()) {
        // The error reaches the caller at once; the delayed-reply flag keeps a second, empty reply
        // from being sent.
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(
            message.createErrorReply(QDBusError::NotSupported, refusedScanMessage(name, why)));
    }
    // The window refuses the same paths again, with its notice.
    QTimer::singleShot(0, this, [this, name] {
        // The row count from before the open shows whether openPaths added anything; an entry is
        // played only then.
        const int before = m_playlist.rowCount();
        m_window.openPaths({name});
        // The first entry it added plays, as a double click on it would start it.
        if (m_playlist.rowCount() > before)
            m_player.playEntry(before + 1);
        called();
    });
}
