#include "Player.h"

#include "FormatTime.h"
#include "IMediaEngine.h"
#include "PlayerFace.h"
#include "PlaylistModel.h"
#include "ShownText.h"

#include <algorithm>

Player::Player(PlaylistModel &playlist, IMediaEngine &engine, PlayerFace &face, QObject *parent)
    : QObject(parent),
      m_playlist(playlist),
      m_engine(engine),
      m_face(face)
{
    m_engine.setOpenedCallback([this] { fileOpened(); });
}

Player::~Player() { m_engine.setOpenedCallback({}); }

void Player::setBoldRow(int entry, bool bold)
{
    if (entry < 1 || entry > m_playlist.rowCount())
        return; // the current entry may be one that was removed
    m_playlist.setBold(entry, PlaylistModel::NumberColumn, bold);
    m_playlist.setBold(entry, PlaylistModel::TitleColumn, bold);
    m_playlist.setBold(entry, PlaylistModel::ArtistColumn, bold);
}

void Player::startFresh()
{
    m_stopped = true;
    m_currentEntry = 1;
}

void Player::selectEntry(int entry)
{
    loadEntry(entry);
    tellState();
}

void Player::loadEntry(int entry)
{
    if (entry > m_playlist.rowCount())
        return;
    m_engine.setFileName(m_playlist.path(entry));
    m_toldToStop = true;
    m_announced = 0; // the engine forgets the next file with a new one
    m_announcedPath.clear();
    showCurrent(entry);
}

void Player::showCurrent(int entry)
{
    setBoldRow(m_currentEntry, false);
    m_currentEntry = entry;
    showNowPlaying(entry);
    m_titleText = nowPlayingTitle(m_playlist.title(entry), m_playlist.artist(entry));
    if (!m_scrollTitle)
        m_face.setWindowTitle(m_titleText); // a rotating title is set by the tick
    m_face.setPositionRange(m_engine.Duration(), 0);
    m_face.selectRow(entry);
    setBoldRow(entry, true);
    m_face.redrawPlaylist();
    emit currentEntryChanged(entry);
}

void Player::showNowPlaying(int entry)
{
    // Each field as the list shows it: up to its first NUL, so the artist still follows the title.
    const QString title = shown::text(m_playlist.title(entry));
    const QString artist = shown::text(m_playlist.artist(entry));
    const QString whyNot = m_engine.PlayState() == IMediaEngine::StateNoFile ? m_engine.lastError() : QString();
    if (whyNot.isEmpty()) {
        // The last failure stays in view until something plays.
        if (m_showingFailure && m_engine.PlayState() != IMediaEngine::StatePlaying)
            return;
        m_showingFailure = false;
        m_nowPlayingTail = QStringLiteral(" by ") + artist;
        m_nowPlaying = QStringLiteral("Current Song: ") + title + m_nowPlayingTail;
    } else {
        // A file that cannot be played says so, and why, where its name would
        // stand; with no artist there is no " by " left dangling. Its row keeps
        // the reason until the file plays.
        m_playlist.setFailure(entry, whyNot);
        m_showingFailure = true;
        m_nowPlayingTail = artist.isEmpty() ? QString() : QStringLiteral(" by ") + artist;
        m_nowPlaying = QStringLiteral("Cannot play (%1): ").arg(whyNot) + title + m_nowPlayingTail;
    }
    m_noticeTicks = 0;
    m_face.setNowPlaying(m_nowPlaying, m_nowPlayingTail);
}

void Player::notePlaying()
{
    if (m_engine.PlayState() != IMediaEngine::StatePlaying || m_engine.opening())
        return;
    if (m_playlist.hasFailure(m_currentEntry) && m_playlist.path(m_currentEntry) == m_engine.FileName())
        m_playlist.setFailure(m_currentEntry, QString());
    if (m_showingFailure) {
        m_showingFailure = false;
        if (m_currentEntry >= 1 && m_currentEntry <= m_playlist.rowCount())
            showNowPlaying(m_currentEntry);
    }
}

void Player::fileOpened()
{
    // A file that took its time to open: its length, and why it failed, are known now.
    const bool same = m_currentEntry >= 1 && m_currentEntry <= m_playlist.rowCount()
        && m_playlist.path(m_currentEntry) == m_engine.FileName();
    if (same)
        showNowPlaying(m_currentEntry);
    m_face.setPositionRange(m_engine.Duration(), 0);
    if (same)
        emit currentEntryChanged(m_currentEntry);
    tellState();
}

void Player::playEntry(int entry)
{
    loadEntry(entry < 1 ? 1 : entry); // the state is told once, after Play
    if (!m_engine.FileName().isEmpty()) {
        m_engine.Play();
        if (m_stopped)
            m_failedRun = 0; // a fresh start may pass over entries again
        m_stopped = false;
        m_order.started(m_currentEntry);
    }
    tellState();
}

void Player::playSelected()
{
    const QModelIndexList rows = m_selection ? m_selection->selectedRows() : QModelIndexList();
    if (!rows.isEmpty())
        playEntry(rows.first().row() + 1);
    else if (m_playlist.rowCount() > 0)
        playEntry(m_currentEntry); // nothing selected: the current entry
}

IMediaEngine::State Player::freshState()
{
    m_engine.poll();
    return m_engine.PlayState();
}

void Player::pauseResume()
{
    if (freshState() == IMediaEngine::StatePlaying)
        m_engine.Pause();
    else
        m_engine.Play();
    tellState();
}

void Player::stop()
{
    m_engine.Stop();
    m_toldToStop = true;
    m_engine.setCurrentPosition(0.0);
    m_stopped = true;
    tellState();
}

void Player::previous() { playEntry(m_order.previous(m_currentEntry)); }

void Player::next() { moveOn(PlayOrder::Move::Skip); }

void Player::moveOn(PlayOrder::Move why)
{
    // After the last entry, and also when the current entry is gone (the list
    // was cleared or cut short), stop with entry 1 loaded: going "past" a
    // missing entry would only start the engine's old file again.
    if (const int following = m_order.next(m_currentEntry, why)) {
        playEntry(following);
    } else {
        m_stopped = true;
        selectEntry(1);
    }
}

void Player::trackEnded()
{
    if (!m_stopAfterCurrent) {
        moveOn(PlayOrder::Move::TrackEnded);
        return;
    }
    // Stopped, with what would have followed ready to play.
    setStopAfterCurrent(false);
    m_stopped = true;
    const int following = m_order.next(m_currentEntry, PlayOrder::Move::Skip);
    selectEntry(following != 0 ? following : 1);
}

void Player::setRepeat(RepeatMode mode)
{
    if (mode == m_order.repeat())
        return;
    m_order.setRepeat(mode);
    announceNext();
    emit playModesChanged();
}

void Player::setShuffle(bool on)
{
    if (on == m_order.shuffle())
        return;
    m_order.setShuffle(on);
    // What plays now (or is paused) is the first of the round.
    const IMediaEngine::State state = m_engine.PlayState();
    if (on && (state == IMediaEngine::StatePlaying || state == IMediaEngine::StatePaused)
        && m_engine.FileName() == m_playlist.path(m_currentEntry))
        m_order.started(m_currentEntry);
    announceNext();
    emit playModesChanged();
}

void Player::setStopAfterCurrent(bool on)
{
    if (on == m_stopAfterCurrent)
        return;
    m_stopAfterCurrent = on;
    announceNext();
    emit playModesChanged();
}

void Player::toggleCompact()
{
    m_face.setWindowHeightTwips(m_face.windowHeightTwips() == kFullHeight ? kCompactHeight : kFullHeight);
}

void Player::close() { m_face.closeWindow(); }

void Player::bringToFront(const QString &activationToken) { m_face.bringToFront(activationToken); }

void Player::play()
{
    const IMediaEngine::State state = freshState();
    if (state == IMediaEngine::StatePlaying)
        return;
    if (state == IMediaEngine::StatePaused)
        pauseResume();
    else
        playSelected();
}

void Player::pause()
{
    if (freshState() == IMediaEngine::StatePlaying)
        pauseResume();
}

void Player::playPause()
{
    const IMediaEngine::State state = freshState();
    if (state == IMediaEngine::StatePlaying || state == IMediaEngine::StatePaused)
        pauseResume();
    else
        playSelected();
}

bool Player::canSeek() const
{
    const IMediaEngine::State state = m_engine.PlayState();
    return state == IMediaEngine::StatePlaying || state == IMediaEngine::StatePaused;
}

void Player::seekBy(double seconds)
{
    m_engine.poll();
    if (canSeek())
        seekWithinTrack(m_engine.CurrentPosition() + seconds);
}

void Player::seekTo(double seconds)
{
    m_engine.poll();
    if (canSeek())
        seekWithinTrack(seconds);
}

void Player::seekWithinTrack(double seconds)
{
    const double target = std::clamp(seconds, 0.0, m_engine.Duration());
    m_engine.setCurrentPosition(target);
    m_face.setPositionValue(target);
    emit positionJumped(target);
}

void Player::seekToPercent(int percent)
{
    const double target = m_engine.Duration() * (percent / 100.0);
    m_engine.setCurrentPosition(target);
    emit positionJumped(m_engine.CurrentPosition());
}

void Player::tellState()
{
    notePlaying();
    const IMediaEngine::State state = m_engine.PlayState();
    if (state == m_toldState)
        return;
    m_toldState = state;
    emit stateChanged(state);
}

QString Player::statusWord(IMediaEngine::State playState)
{
    switch (playState) {
    case IMediaEngine::StateStopped: return QStringLiteral("Stopped                 ");
    case IMediaEngine::StatePaused: return QStringLiteral("Paused                  ");
    case IMediaEngine::StatePlaying: return QStringLiteral("Playing                 ");
    case IMediaEngine::StateNoFile: return QStringLiteral("No file selected        ");
    default: return QString();
    }
}

void Player::tick()
{
    m_engine.poll();
    // The engine went on by itself into the entry named to it: that entry is
    // heard now, and becomes the current one.
    if (m_engine.takeMovedOn()) {
        int k = m_announced;
        if (k < 1 || k > m_playlist.rowCount() || m_playlist.path(k) != m_engine.FileName()) {
            // The list changed since: the entry that holds the file.
            k = 0;
            for (int row = 1; row <= m_playlist.rowCount() && k == 0; ++row)
                if (m_playlist.path(row) == m_engine.FileName())
                    k = row;
        }
        m_announced = 0;
        m_announcedPath.clear();
        if (k >= 1) {
            showCurrent(k);
            m_order.started(k);
        }
    }
    const IMediaEngine::State state = m_engine.PlayState();
    // Playing at the last tick and stopped now, with no word from the player:
    // the track was heard to its end. That moves on even after a Stop that
    // Pause/Resume started again (still stopped for the player), as the end of a track
    // always has.
    const bool playedOut =
        state == IMediaEngine::StateStopped && m_lastState == IMediaEngine::StatePlaying && !m_toldToStop;
    m_toldToStop = false;
    if (state == IMediaEngine::StateStopped && (!m_stopped || playedOut))
        trackEnded(); // by itself
    const QString word = statusWord(state);
    if (state == IMediaEngine::StatePlaying)
        m_face.setPositionValue(m_engine.CurrentPosition());

    if (m_scrollTitle) {
        if (!m_titleText.isEmpty()) {
            // One character (a whole surrogate pair) moves from the front to the end.
            const int n = m_titleText.at(0).isHighSurrogate() && m_titleText.size() > 1 ? 2 : 1;
            m_titleText = m_titleText.mid(n) + m_titleText.left(n);
        }
        m_face.setWindowTitle(m_titleText);
    }

    if (m_engine.PlayState() != IMediaEngine::StateStopped && m_engine.PlayState() != IMediaEngine::StateNoFile)
        m_face.setStatusLine(word + FormatTime(m_engine.CurrentPosition()) + u'/' + FormatTime(m_engine.Duration()));
    else {
        m_face.setStatusLine(word + QStringLiteral("0:00/0:00"));
        m_face.setPositionValue(0); // the thumb agrees with the line
    }

    showEngineNotice();
    advanceIfEnded();
    announceNext();
    m_lastState = m_engine.PlayState();
    tellState();
}

void Player::announceNext()
{
    // Only while playing: a paused or stopped player keeps what it said.
    if (m_stopped || m_engine.PlayState() != IMediaEngine::StatePlaying)
        return;
    // What the end of this track starts: by the play modes, the following
    // entry (none after the last); nothing when the player stops after it.
    const int following = m_stopAfterCurrent ? 0 : m_order.following(m_currentEntry);
    const QString path = following > 0 ? m_playlist.path(following) : QString();
    if (following == m_announced && path == m_announcedPath)
        return;
    m_announced = following;
    m_announcedPath = path;
    m_engine.setNextFileName(path);
}

void Player::advanceIfEnded()
{
    // An engine that was never given a file has nothing to end.
    if (m_engine.FileName().isEmpty())
        return;
    if (m_engine.PlayState() == IMediaEngine::StateNoFile) {
        // The current entry could not be opened: pass over it, unless the user
        // stopped or a whole run of entries failed (then stop for good).
        if (m_stopped)
            return;
        if (m_failedRun >= kMaxFailedRun) {
            m_stopped = true;
            return;
        }
        ++m_failedRun;
        next();
        return;
    }
    // The end of a track is the engine's: it stops after the last frame has
    // been heard (or goes on into the next entry by itself), and the stopped
    // state above moves on.
    m_failedRun = 0;
}

void Player::showEngineNotice()
{
    const QString notice = m_engine.takeNotice();
    if (!notice.isEmpty()) {
        m_face.setNowPlaying(notice, QString());
        m_noticeTicks = kNoticeTicks;
    } else if (m_noticeTicks > 0 && --m_noticeTicks == 0) {
        m_face.setNowPlaying(m_nowPlaying, m_nowPlayingTail);
    }
}

void Player::setVolume(int hundredthsDb)
{
    const int before = m_engine.Volume();
    m_engine.setVolume(hundredthsDb);
    if (m_engine.Volume() != before)
        emit volumeChanged(m_engine.Volume());
}

void Player::setBalance(int balance) { m_engine.setBalance(balance); }
