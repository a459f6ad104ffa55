/*
 * Turns play, pause and play/pause commands into Player::Label13_Click or Player::Label12_Click,
 * chosen by the engine's current play state, and performs seeks on the engine directly. Each call
 * reads the state afresh. Seeks happen only while playing or paused, and the position thumb is set
 * to the same clamped target.
 */
#include "PlayerCommands.h"

#include "IMediaEngine.h"
#include "Player.h"
#include "PlayerFace.h"

#include <algorithm>

PlayerCommands::PlayerCommands(Player &player, IMediaEngine &engine, PlayerFace &face)
    : m_player(player), m_engine(engine), m_face(face)
{
}

void PlayerCommands::play()
{
    const int state = m_engine.PlayState();
    if (state == IMediaEngine::StatePlaying)
        return;
    if (state == IMediaEngine::StatePaused)
        m_player.Label13_Click();
    else
        m_player.Label12_Click();
}

void PlayerCommands::pause()
{
    if (m_engine.PlayState() == IMediaEngine::StatePlaying)
        m_player.Label13_Click();
}

void PlayerCommands::playPause()
{
    const int state = m_engine.PlayState();
    if (state == IMediaEngine::StatePlaying || state == IMediaEngine::StatePaused)
        m_player.Label13_Click();
    else
        m_player.Label12_Click();
}

bool PlayerCommands::canSeek() const
{
    const int state = m_engine.PlayState();
    return state == IMediaEngine::StatePlaying || state == IMediaEngine::StatePaused;
}

void PlayerCommands::seekBy(double seconds)
{
    if (canSeek())
        seekTo(m_engine.CurrentPosition() + seconds);
}

void PlayerCommands::seekTo(double seconds)
{
    if (!canSeek())
        return;
    // Clamped to the track: with a 180-second track, seekTo(200) gives 180, and seekBy(-10) at 5
    // seconds gives 0.
    const double target = std::clamp(seconds, 0.0, m_engine.Duration());
    m_engine.setCurrentPosition(target);
    m_face.setPositionValue(target);
}
