#pragma once

// The one door to playback. The window, the keys and the desktop's media
// controls give their commands here; the player drives the engine, shows the
// result on its face (the window, as PlayerFace) and announces what changed
// with signals, so whoever shows the state (MPRIS) listens here and to the
// playlist, never to widgets. Reads change nothing. UI thread only.

#include "IMediaEngine.h"
#include "NowPlayingTitle.h"
#include "PlayOrder.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QPointer>
#include <QString>

class PlayerFace;
class PlaylistModel;

class Player : public QObject
{
    Q_OBJECT
public:
    // The volume's range in hundredths of a decibel, and the balance's limit either way.
    static constexpr int kQuietest = -3000;
    static constexpr int kLoudest = 0;
    static constexpr int kBalanceLimit = 3000;
    // Heights of the full and the compact view, in twips.
    static constexpr int kFullHeight = 5190;
    static constexpr int kCompactHeight = 2370;

    Player(PlaylistModel &playlist, IMediaEngine &engine, PlayerFace &face, QObject *parent = nullptr);
    ~Player() override;

    // ---- commands ----

    // Makes entry `entry` current and loads it into the engine without
    // starting it. An entry past the last changes nothing.
    void selectEntry(int entry);
    // selectEntry (an entry below 1 counts as 1), then starts whatever file
    // the engine holds, if any.
    void playEntry(int entry);
    // The play area: the selected entry (see setSelection), or with none
    // selected the current one; nothing on an empty list.
    void playSelected();
    // The pause area: pause while playing, otherwise start the engine's file
    // (resume after a pause).
    void pauseResume();
    void stop();
    void previous(); // from the first entry: the last (see PlayOrder for the play modes)
    void next(); // after the last: stopped, with entry 1 loaded (see PlayOrder)
    void toggleCompact(); // full / compact view
    void close();
    // Shows the window in front: a second start of the program, or the
    // desktop's media controls, asked for the player. `activationToken`: see
    // PlayerFace::bringToFront.
    void bringToFront(const QString &activationToken = {});

    // Playing: nothing. Paused: resume. Otherwise playSelected().
    void play();
    // Pause while playing; nothing otherwise.
    void pause();
    // pauseResume() while playing or paused; otherwise playSelected().
    void playPause();

    // A seek means something only while a track is playing or paused.
    bool canSeek() const;
    // Moves by `seconds` (negative: back) within the track, kept within its
    // start and end; past the end, the tick moves on as at any end. The
    // position thumb follows. Nothing happens unless canSeek().
    void seekBy(double seconds);
    // Moves to `seconds` from the start, kept within the track, as seekBy.
    void seekTo(double seconds);
    // The position thumb was put at `percent` of the track (any state).
    void seekToPercent(int percent);

    void setVolume(int hundredthsDb); // kQuietest .. kLoudest
    void setBalance(int balance); // -kBalanceLimit .. kBalanceLimit

    // Every 500 ms: the entry the engine went on to by itself, status line,
    // position thumb, title rotation, the move to the next entry when a
    // track has ended, and which entry follows the one playing.
    void tick();

    // Where the user's selection of entries lives: the list view's selection
    // model (the window hands over a new one with a new view).
    void setSelection(QItemSelectionModel *selection) { m_selection = selection; }
    // The state at start-up: stopped, entry 1 current.
    void startFresh();
    // The window title rotates one character per tick.
    void setScrollTitle(bool on) { m_scrollTitle = on; }
    // The window title: the current entry's "title - artist", the player's name before that.
    void setTitleText(const QString &title) { m_titleText = title; }

    // Play modes, all off at start (PlayOrder says what each does). Each
    // change is told by playModesChanged.
    void setRepeat(RepeatMode mode);
    void setShuffle(bool on);
    // Once the track playing now ends by itself, stop with the entry that
    // would have followed loaded; then this turns itself off.
    void setStopAfterCurrent(bool on);
    // Fixes shuffle play's draws (tests).
    void seedShuffle(unsigned value) { m_order.seed(value); }

    // ---- reads ----

    RepeatMode repeat() const { return m_order.repeat(); }
    bool shuffle() const { return m_order.shuffle(); }
    bool stopAfterCurrent() const { return m_stopAfterCurrent; }

    int currentEntry() const { return m_currentEntry; }
    // Stopped by the user (or never started): the end of a track does not move on.
    bool stopped() const { return m_stopped; }
    bool scrollTitle() const { return m_scrollTitle; }
    QString titleText() const { return m_titleText; }
    IMediaEngine::State state() const { return m_engine.PlayState(); }
    double position() const { return m_engine.CurrentPosition(); }
    double duration() const { return m_engine.Duration(); }
    int volume() const { return m_engine.Volume(); }
    QString fileName() const { return m_engine.FileName(); }
    bool hasFile() const { return !m_engine.FileName().isEmpty(); }

    // Status words, each exactly 24 characters.
    static QString statusWord(IMediaEngine::State playState);

    // The automatic advance passes over at most this many entries in a row
    // that cannot be opened, then leaves the player stopped.
    static constexpr int kMaxFailedRun = 10;
    // Ticks for which an engine notice stays in the now-playing line.
    static constexpr int kNoticeTicks = 10;

signals:
    // Another entry is current, or the current one's file has opened (its
    // length is known now).
    void currentEntryChanged(int entry);
    // The engine's play state changed.
    void stateChanged(IMediaEngine::State state);
    // A seek: playback jumped to `seconds`.
    void positionJumped(double seconds);
    void volumeChanged(int hundredthsDb);
    // Repeat, shuffle play or stop-after-this-track changed, whoever changed it.
    void playModesChanged();

private:
    // Moves on from the current entry as PlayOrder says; with nothing to
    // follow, stops with entry 1 loaded.
    void moveOn(PlayOrder::Move why);
    // The current track was heard to its end.
    void trackEnded();
    // selectEntry without telling the state.
    void loadEntry(int entry);
    // Makes `entry` the current one on the face: now-playing line, title, slider range, bold row.
    void showCurrent(int entry);
    // The now-playing line for `entry`: its song, or why its file cannot be played.
    void showNowPlaying(int entry);
    // Something plays: the current entry's failure mark goes, and a failure
    // kept in the now-playing line gives way to the song.
    void notePlaying();
    // The engine has ended a slow open of the current file.
    void fileOpened();
    // Tells the engine the entry to follow the playing one without a gap.
    void announceNext();
    void setBoldRow(int entry, bool bold);
    // The pass over entries that could not be opened.
    void advanceIfEnded();
    void showEngineNotice();
    // Moves to `seconds`, kept within the track; the thumb follows. The caller has polled and checked canSeek().
    void seekWithinTrack(double seconds);
    // The engine's state once it has taken in what playback did by itself; for commands that choose by it.
    IMediaEngine::State freshState();
    // Emits stateChanged when the engine's state differs from the last one told.
    void tellState();

    PlaylistModel &m_playlist;
    IMediaEngine &m_engine;
    PlayerFace &m_face;
    PlayOrder m_order{m_playlist};
    bool m_stopAfterCurrent = false;
    int m_currentEntry = 1;
    bool m_stopped = true;
    bool m_scrollTitle = false;
    QString m_titleText = playerTitle();
    QPointer<QItemSelectionModel> m_selection;
    int m_failedRun = 0; // entries passed over in a row because they could not be opened
    QString m_nowPlaying; // what the now-playing line says when no notice covers it
    QString m_nowPlayingTail; // its " by artist" end, kept in view when the line is shortened
    int m_noticeTicks = 0; // ticks left before the line shows m_nowPlaying again
    bool m_showingFailure = false; // m_nowPlaying tells why a file cannot be played; kept until something plays
    IMediaEngine::State m_lastState = IMediaEngine::StateNoFile; // the engine's state at the end of the last tick
    IMediaEngine::State m_toldState = IMediaEngine::StateNoFile; // the last state stateChanged announced
    bool m_toldToStop = false; // the player stopped the engine (Stop, a new file) since the last tick
    int m_announced = 0; // the entry the engine was told follows (0: none)
    QString m_announcedPath;
};
