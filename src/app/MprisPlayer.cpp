#include "MprisPlayer.h"

#include "IMediaEngine.h"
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
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {
constexpr double kMicroseconds = 1e6;
}

MprisPlayer::MprisPlayer(QObject *exported, frmMain &window)
    : QDBusAbstractAdaptor(exported), m_window(window),
      m_commands(window.player(), window.MediaPlayer1(), window)
{
}

QString MprisPlayer::playbackStatus() const
{
    switch (m_window.MediaPlayer1().PlayState()) {
    case IMediaEngine::StatePlaying: return QStringLiteral("Playing");
    case IMediaEngine::StatePaused: return QStringLiteral("Paused");
    default: return QStringLiteral("Stopped");
    }
}

MprisPlayer::TrackKey MprisPlayer::currentKey() const
{
    return {m_window.player().iCurrentSong, m_window.MediaPlayer1().FileName()};
}

void MprisPlayer::followTrack() const
{
    const TrackKey key = currentKey();
    if (key == m_key && m_serial != 0)
        return;
    m_key = key;
    ++m_serial;
    // The album is read once per track: the playlist keeps none.
    clsMP3Info tag;
    tag.setFilename(key.file);
    m_album = shown::text(tag.Album());
}

QDBusObjectPath MprisPlayer::trackId() const
{
    if (m_window.MediaPlayer1().FileName().isEmpty())
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    followTrack();
    return QDBusObjectPath(bus::handoverPath() + QStringLiteral("/Track/%1").arg(m_serial));
}

QVariantMap MprisPlayer::metadata() const
{
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId()));
    const IMediaEngine &engine = m_window.MediaPlayer1();
    const QString file = engine.FileName();
    if (file.isEmpty())
        return m;
    const PlaylistModel &list = m_window.playlist();
    const int k = m_key.position;
    QString title, artist;
    if (list.path(k) == file) {
        title = shown::text(list.title(k));
        artist = shown::text(list.artist(k));
    } else {
        title = shownFileName(QFileInfo(file).completeBaseName()); // the list changed under the playing file
    }
    const double duration = engine.Duration();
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
    const QSlider *s = m_window.Slider3;
    return double(s->value() - s->minimum()) / double(s->maximum() - s->minimum());
}

void MprisPlayer::setVolume(double volume)
{
    QSlider *s = m_window.Slider3;
    const double v = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    s->setValue(s->minimum() + int(std::lround(v * (s->maximum() - s->minimum()))));
    called();
}

qlonglong MprisPlayer::position() const
{
    return qlonglong(std::llround(m_window.MediaPlayer1().CurrentPosition() * kMicroseconds));
}

void MprisPlayer::called()
{
    if (afterCall)
        afterCall();
}

bool MprisPlayer::canGoNext() const { return m_window.playlist().rowCount() > 0; }
bool MprisPlayer::canGoPrevious() const { return m_window.playlist().rowCount() > 0; }
bool MprisPlayer::canPlay() const
{
    return m_window.playlist().rowCount() > 0 || !m_window.MediaPlayer1().FileName().isEmpty();
}

void MprisPlayer::Next()
{
    m_window.player().imgNext_Click();
    called();
}

void MprisPlayer::Previous()
{
    m_window.player().Label11_Click();
    called();
}

void MprisPlayer::Pause()
{
    m_commands.pause();
    called();
}

void MprisPlayer::PlayPause()
{
    m_commands.playPause();
    called();
}

void MprisPlayer::Stop()
{
    m_window.player().Label14_Click();
    called();
}

void MprisPlayer::Play()
{
    m_commands.play();
    called();
}

void MprisPlayer::Seek(qlonglong offset)
{
    if (!m_commands.canSeek())
        return;
    m_commands.seekBy(double(offset) / kMicroseconds);
    emit Seeked(position());
    called();
}

void MprisPlayer::SetPosition(const QDBusObjectPath &track, qlonglong at)
{
    // A position for a track that is no longer current, or outside the track, is ignored.
    if (!m_commands.canSeek() || track != trackId() || at < 0
        || double(at) > m_window.MediaPlayer1().Duration() * kMicroseconds)
        return;
    m_commands.seekTo(double(at) / kMicroseconds);
    emit Seeked(position());
    called();
}

void MprisPlayer::OpenUri(const QString &uri, const QDBusMessage &message)
{
    const QUrl url(uri);
    if (!url.isLocalFile())
        return;
    const QString name = fileNameFromUrl(url); // the URL's escapes are the name's bytes
    if (const QString why = outsideScanRefusal(name); !why.isEmpty()) {
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(message.createErrorReply(
            QDBusError::NotSupported, refusedScanMessage(name, why)));
    }
    // The window refuses the same paths again, with its notice.
    QTimer::singleShot(0, this, [this, name] {
        PlaylistModel &list = m_window.playlist();
        const int before = list.rowCount();
        m_window.openPaths({name});
        // The first entry it added plays, as a double click on it would start it.
        if (list.rowCount() > before) {
            m_window.selectRow(before + 1);
            m_window.player().lstPlayList1_DblClick();
        }
        called();
    });
}
