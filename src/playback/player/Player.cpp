#include "Player.h"

#include "FormatTime.h"
#include "IMediaEngine.h"
#include "PlayerFace.h"
#include "PlaylistModel.h"
#include "ShownText.h"


Player::Player(PlaylistModel &playlist, IMediaEngine &engine, PlayerFace &face)
    : m_playlist(playlist), m_engine(engine), m_face(face)
{
    m_engine.setOpenedCallback([this] { fileOpened(); });
}

Player::~Player()
{
    m_engine.setOpenedCallback({});
}

void Player::setBoldRow(int k, bool bold)
{
    if (k < 1 || k > m_playlist.rowCount())
        return; // the current position may name a removed entry
    m_playlist.setBold(k, PlaylistModel::NumberColumn, bold);
    m_playlist.setBold(k, PlaylistModel::TitleColumn, bold);
    m_playlist.setBold(k, PlaylistModel::ArtistColumn, bold);
}

void Player::SelectSong(int position)
{
    if (position > m_playlist.rowCount())
        return;
    m_engine.setFileName(m_playlist.path(position));
    m_toldToStop = true;
    m_announced = 0; // the engine forgets the next file with a new one
    m_announcedPath.clear();
    showCurrent(position);
}

void Player::showCurrent(int position)
{
    setBoldRow(iCurrentSong, false);
    iCurrentSong = qint16(position);
    showNowPlaying(position);
    sFormTitle = nowPlayingTitle(m_playlist.title(position), m_playlist.artist(position));
    if (!bScrollTitle)
        m_face.setWindowTitle(sFormTitle); // a rotating title is set by the tick
    m_face.setPositionRange(m_engine.Duration(), 0);
    m_face.selectRow(position);
    setBoldRow(position, true);
    m_face.redrawPlaylist();
}

void Player::showNowPlaying(int position)
{
    // Each field as the list shows it: up to its first NUL, so the artist still follows the title.
    const QString song = shown::text(m_playlist.title(position)) + QStringLiteral(" by ")
        + shown::text(m_playlist.artist(position));
    const QString whyNot = m_engine.PlayState() == IMediaEngine::StateNoFile ? m_engine.lastError() : QString();
    // A file that cannot be played says so, and why, where its name would stand.
    m_nowPlaying = whyNot.isEmpty() ? QStringLiteral("Current Song: ") + song
                                    : QStringLiteral("Cannot play (%1): ").arg(whyNot) + song;
    m_noticeTicks = 0;
    m_face.setNowPlaying(m_nowPlaying);
}

void Player::fileOpened()
{
    // A file that took its time to open: its length, and why it failed, are known now.
    if (iCurrentSong >= 1 && iCurrentSong <= m_playlist.rowCount()
        && m_playlist.path(iCurrentSong) == m_engine.FileName())
        showNowPlaying(iCurrentSong);
    m_face.setPositionRange(m_engine.Duration(), 0);
}

void Player::PlaySong(int position)
{
    SelectSong(position < 1 ? 1 : position);
    if (!m_engine.FileName().isEmpty()) {
        m_engine.Play();
        if (bStopped)
            m_failedRun = 0; // a fresh start may pass over entries again
        bStopped = false;
    }
}

void Player::playSelectedRow()
{
    const int row = m_face.selectedRow();
    if (row >= 1) {
        PlaySong(m_playlist.number(row).toShort());
    } else if (m_playlist.rowCount() > 0) {
        PlaySong(iCurrentSong); // nothing selected: the current entry
    }
}

void Player::Label12_Click() { playSelectedRow(); }
void Player::lstPlayList1_DblClick() { playSelectedRow(); }

void Player::Label13_Click()
{
    if (m_engine.PlayState() == IMediaEngine::StatePlaying)
        m_engine.Pause();
    else
        m_engine.Play();
}

void Player::Label14_Click()
{
    m_engine.Stop();
    m_toldToStop = true;
    m_engine.setCurrentPosition(0.0);
    bStopped = true;
}

void Player::Label11_Click()
{
    if (iCurrentSong == 1)
        PlaySong(m_playlist.rowCount());
    else
        PlaySong(iCurrentSong - 1);
}

void Player::imgNext_Click()
{
    // After the last entry, and also when the current entry is gone (the list
    // was cleared or cut short), stop with entry 1 loaded: going "past" a
    // missing entry would only start the engine's old file again.
    if (iCurrentSong >= m_playlist.rowCount()) {
        bStopped = true;
        SelectSong(1);
    } else {
        PlaySong(iCurrentSong + 1);
    }
}

void Player::Label10_Click()
{
    m_face.setWindowHeightTwips(m_face.windowHeightTwips() == kFullHeight ? kCompactHeight : kFullHeight);
}

void Player::Label4_Click() { m_face.closeWindow(); }

QString Player::statusWord(int playState)
{
    switch (playState) {
    case IMediaEngine::StateStopped: return QStringLiteral("Stopped                 ");
    case IMediaEngine::StatePaused: return QStringLiteral("Paused                  ");
    case IMediaEngine::StatePlaying: return QStringLiteral("Playing                 ");
    case IMediaEngine::StateNoFile: return QStringLiteral("No file selected        ");
    default: return QString();
    }
}

void Player::Timer1_Timer()
{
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
        if (k >= 1)
            showCurrent(k);
    }
    const int state = m_engine.PlayState();
    // Playing at the last tick and stopped now, with no word from the player:
    // the track was heard to its end. That moves on even after a Stop that
    // Pause/Resume started again (bStopped still set), as the end of a track
    // always has.
    const bool playedOut = state == IMediaEngine::StateStopped && m_lastState == IMediaEngine::StatePlaying
        && !m_toldToStop;
    m_toldToStop = false;
    if (state == IMediaEngine::StateStopped && (!bStopped || playedOut))
        imgNext_Click(); // the track ended by itself
    const QString word = statusWord(state);
    if (state == IMediaEngine::StatePlaying)
        m_face.setPositionValue(m_engine.CurrentPosition());

    if (bScrollTitle) {
        if (!sFormTitle.isEmpty()) {
            // One character (a whole surrogate pair) moves from the front to the end.
            const int n = sFormTitle.at(0).isHighSurrogate() && sFormTitle.size() > 1 ? 2 : 1;
            sFormTitle = sFormTitle.mid(n) + sFormTitle.left(n);
        }
        m_face.setWindowTitle(sFormTitle);
    }

    if (m_engine.PlayState() != IMediaEngine::StateStopped && m_engine.PlayState() != IMediaEngine::StateNoFile)
        m_face.setStatusLine(word + FormatTime(m_engine.CurrentPosition()) + u'/' + FormatTime(m_engine.Duration()));
    else
        m_face.setStatusLine(word + QStringLiteral("0:00/0:00"));

    showEngineNotice();
    advanceIfEnded();
    announceNext();
    m_lastState = m_engine.PlayState();
}

void Player::announceNext()
{
    // Only while playing: a paused or stopped player keeps what it said.
    if (bStopped || m_engine.PlayState() != IMediaEngine::StatePlaying)
        return;
    // What Next would start: the following entry; none after the last.
    const int next = iCurrentSong >= 1 && iCurrentSong < m_playlist.rowCount() ? iCurrentSong + 1 : 0;
    const QString path = next > 0 ? m_playlist.path(next) : QString();
    if (next == m_announced && path == m_announcedPath)
        return;
    m_announced = next;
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
        if (bStopped)
            return;
        if (m_failedRun >= kMaxFailedRun) {
            bStopped = true;
            return;
        }
        ++m_failedRun;
        imgNext_Click();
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
        m_face.setNowPlaying(notice);
        m_noticeTicks = kNoticeTicks;
    } else if (m_noticeTicks > 0 && --m_noticeTicks == 0) {
        m_face.setNowPlaying(m_nowPlaying);
    }
}

void Player::volumeSliderMoved(int value) { m_engine.setVolume(value); }
void Player::balanceSliderMoved(int value) { m_engine.setBalance(value); }

void Player::HCSSlider1_Moved()
{
    const double duration = m_engine.Duration();
    m_engine.setCurrentPosition(duration * (m_face.positionPercent() / 100.0));
}
