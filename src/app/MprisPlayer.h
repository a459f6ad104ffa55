#pragma once
// The MPRIS Player interface. Every method is a command of the player, the
// same the window's click areas give, so a desktop's media controls and the
// window never disagree. Volume is the player's, its range mapped onto 0 .. 1.
// LoopStatus and Shuffle are the player's repeat mode and shuffle play.

#include "BusNames.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <functional>

class Player;
class PlaylistModel;
class frmMain;

class MprisPlayer : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", VELMORA_MPRIS_PLAYER_INTERFACE)
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
public:
    MprisPlayer(QObject *exported, frmMain &window);

    QString playbackStatus() const; // "Playing", "Paused" or "Stopped"
    double rate() const { return 1.0; }
    void setRate(double) { } // one speed only; MinimumRate = MaximumRate = 1
    // mpris:trackid, and with a file current also mpris:length (when known),
    // xesam:title, xesam:artist, xesam:album (when the tag or the file name
    // gives one) and xesam:url.
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume); // below 0 counts as 0, above 1 as 1
    qlonglong position() const; // microseconds
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const { return canPlay(); }
    bool canSeek() const;
    bool canControl() const { return true; }
    // "None", "Playlist" or "Track"; any other text changes nothing.
    QString loopStatus() const;
    void setLoopStatus(const QString &status);
    bool shuffle() const;
    void setShuffle(bool on);

    // The current track's id: a new one each time another entry or file
    // becomes current. "/org/mpris/MediaPlayer2/TrackList/NoTrack" while the
    // engine holds no file.
    QDBusObjectPath trackId() const;

    // Called after each method that may have changed the player, for the
    // service to tell the bus what changed. Not a signal: every signal of an
    // adaptor is part of its interface on the bus.
    std::function<void()> afterCall;

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position);
    // Answers at once and adds the file or folder afterwards, from the event
    // loop: a folder scan, and any message it ends with, never holds up the
    // caller. The whole file system and system folders are refused with a
    // NotSupported error (and a notice in the window).
    void OpenUri(const QString &uri, const QDBusMessage &message);

signals:
    void Seeked(qlonglong Position);

private:
    // What names the current track: the entry's position and the engine's file.
    struct TrackKey
    {
        int position = 0;
        QString file;
        bool operator==(const TrackKey &) const = default;
    };
    TrackKey currentKey() const;
    void followTrack() const; // a new id and album when the track changed
    void called();

    frmMain &m_window; // adds what OpenUri names, as the window's Open does
    Player &m_player;
    PlaylistModel &m_playlist;
    mutable TrackKey m_key;
    mutable quint64 m_serial = 0;
    mutable QString m_album;
};
