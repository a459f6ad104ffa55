#pragma once

// The player's transport: which playlist entry is current, starting it, the
// click areas (play, pause/resume, stop, previous, next, view toggle, close),
// the half-second status tick and the three sliders. Each handler carries the
// name of the control it serves. UI thread only.

#include "IMediaEngine.h"
#include "NowPlayingTitle.h"

#include <QString>

class PlayerFace;
class PlaylistModel;

class Player
{
public:
    // Heights of the full and the compact view, in twips.
    static constexpr int kFullHeight = 5190;
    static constexpr int kCompactHeight = 2370;

    Player(PlaylistModel &playlist, IMediaEngine &engine, PlayerFace &face);
    ~Player();
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    // Makes entry `position` current and loads it into the engine without
    // starting it. A position past the last entry changes nothing.
    void SelectSong(int position);
    // SelectSong (a position below 1 counts as 1), then starts whatever file
    // the engine holds, if any.
    void PlaySong(int position);

    void Label12_Click();          // play the selected entry
    void lstPlayList1_DblClick();  // the same, for a double-clicked row
    void Label13_Click();          // pause / resume
    void Label14_Click();          // stop
    void Label11_Click();          // previous (from the first: the last)
    void imgNext_Click();          // next (after the last: stop with entry 1 loaded)
    void Label10_Click();          // full / compact view
    void Label4_Click();           // close

    // Every 500 ms: the entry the engine went on to by itself, status line,
    // position thumb, title rotation, the move to the next entry when a
    // track has ended, and which entry follows the one playing.
    void Timer1_Timer();

    void volumeSliderMoved(int value);  // -3000 .. 0
    void balanceSliderMoved(int value); // -3000 .. 3000
    void HCSSlider1_Moved();            // jump to the thumb's percentage

    qint16 iCurrentSong = 1;
    bool bStopped = true;
    bool bScrollTitle = false;
    // The window's title: the current entry's "title - artist" (SelectSong
    // sets it), the player's name before that.
    QString sFormTitle = playerTitle();

    // Status words, each exactly 24 characters.
    static QString statusWord(int playState);

    // The automatic advance passes over at most this many entries in a row
    // that cannot be opened, then leaves the player stopped.
    static constexpr int kMaxFailedRun = 10;
    // Ticks for which an engine notice stays in the now-playing line.
    static constexpr int kNoticeTicks = 10;

private:
    void playSelectedRow();
    // Makes `position` the current entry on the face: now-playing line, title, slider range, bold row.
    void showCurrent(int position);
    // The now-playing line for entry `position`: its song, or why its file cannot be played.
    void showNowPlaying(int position);
    // The engine has ended a slow open of the current file.
    void fileOpened();
    // Tells the engine the entry to follow the playing one without a gap.
    void announceNext();
    void setBoldRow(int k, bool bold);
    // The pass over entries that could not be opened.
    void advanceIfEnded();
    void showEngineNotice();

    PlaylistModel &m_playlist;
    IMediaEngine &m_engine;
    PlayerFace &m_face;
    int m_failedRun = 0;   // entries passed over in a row because they could not be opened
    QString m_nowPlaying;  // what the now-playing line says when no notice covers it
    int m_noticeTicks = 0; // ticks left before the line shows m_nowPlaying again
    int m_lastState = IMediaEngine::StateNoFile; // the engine's state at the end of the last tick
    bool m_toldToStop = false; // the player stopped the engine (Stop, a new file) since the last tick
    int m_announced = 0;   // the entry the engine was told follows (0: none)
    QString m_announcedPath;
};
