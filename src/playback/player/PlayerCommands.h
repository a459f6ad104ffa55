#pragma once
// The commands that keys and the desktop's media controls give the player
// beyond the click areas. Each one is a click-area handler of Player chosen
// by the play state, or a seek, so the window, the keyboard and the session
// bus always do the same thing. Holds nothing of its own. UI thread only.

class IMediaEngine;
class Player;
class PlayerFace;

class PlayerCommands
{
public:
    PlayerCommands(Player &player, IMediaEngine &engine, PlayerFace &face);

    // Playing: nothing. Paused: the pause area (resume where it paused).
    // Otherwise the play area: the selected entry, or the current one.
    void play();
    // The pause area while playing; nothing otherwise.
    void pause();
    // The pause area while playing or paused; otherwise play().
    void playPause();

    // A seek means something only while a track is playing or paused.
    bool canSeek() const;
    // Moves by `seconds` (negative: back) within the track, kept within its
    // start and end; past the end, the status tick moves on as at any end.
    // The position thumb follows. Nothing happens unless canSeek().
    void seekBy(double seconds);
    // Moves to `seconds` from the start, kept within the track, as seekBy.
    void seekTo(double seconds);

private:
    Player &m_player;
    IMediaEngine &m_engine;
    PlayerFace &m_face;
};
