/*
 * Simulates an audio output driven by the caller: advance() refills a queue of interleaved stereo
 * floats from the source and moves it into the recording. open() must come first; it resets the
 * queue and leaves the output paused until setPaused(false). In server-like mode, fadeOutQueued()
 * cuts the queue to a fade and sets a hold that stops refills until the fade has played. Cycle
 * counting in playable() relies on m_playedSinceFlush, which discardQueued() zeroes.
 */
#include "ManualClockOutput.h"

#include <algorithm>

namespace velmora::playback {

// m_block holds one block as stereo pairs: two floats per frame.
ManualClockOutput::ManualClockOutput(int queueFrames, int blockFrames, int ownRate, bool serverLike)
    : m_queueFrames(queueFrames),
      m_serverLike(serverLike),
      m_blockFrames(blockFrames),
      m_ownRate(ownRate),
      m_rate(ownRate),
      m_block(size_t(blockFrames) * 2)
{ }

bool ManualClockOutput::open(int sampleRate, AudioSource *source)
{
    close();
    if (!m_available)
        return false;
    m_open = true;
    m_paused = true;
    // A rate of 0 or less asks for the device's own rate.
    m_rate = sampleRate > 0 ? sampleRate : m_ownRate;
    m_source = source;
    m_queue.clear();
    m_holdFrames = 0;
    ++m_openCount;
    return true;
}

void ManualClockOutput::close()
{
    m_open = false;
    m_queue.clear();
}

void ManualClockOutput::setPaused(bool paused)
{
    m_paused = paused;
    if (!paused)
        refill();
}

void ManualClockOutput::discardQueued()
{
    m_queue.clear();
    m_playedSinceFlush = 0;
    m_holdFrames = 0;
    // A pause requested with a fade-out takes effect only once the queue is dropped.
    if (m_pauseAfterHold)
        m_paused = true;
    m_pauseAfterHold = false;
}

bool ManualClockOutput::setGains(float left, float right)
{
    if (!m_serverLike)
        return false;
    m_gainLeft = left;
    m_gainRight = right;
    return true;
}

bool ManualClockOutput::fadeOutQueued(int fadeFrames, bool thenPause)
{
    if (!m_serverLike || !m_open)
        return false;
    // The gain falls linearly to 0 on the last frame. With a fade of 4, the gains are 0.75, 0.5,
    // 0.25, 0. A fade of 0 discards at once, pausing if asked.
    const int64_t fade = std::min<int64_t>(fadeFrames, int64_t(m_queue.size() / 2));
    m_queue.resize(size_t(fade) * 2);
    for (int64_t i = 0; i < fade; ++i) {
        const float g = float(fade - 1 - i) / float(fade);
        m_queue[size_t(2 * i)] *= g;
        m_queue[size_t(2 * i + 1)] *= g;
    }
    m_holdFrames = fade;
    m_pauseAfterHold = thenPause;
    if (fade == 0)
        discardQueued();
    return true;
}

void ManualClockOutput::refill()
{
    if (!m_open || m_paused || m_holdFrames > 0)
        return;
    // With 2048 and 512, four full blocks are pulled. A card-like output pads short blocks with
    // zeros, so it always queues whole blocks. A server-like one stops at the first short block.
    while (int64_t(m_queue.size() / 2) < m_queueFrames) {
        m_source->waitUntilReady(m_blockFrames);
        const int got = m_source->renderAudio(m_block.data(), m_blockFrames);
        m_pulled += got;
        if (m_serverLike) {
            // A server's stream holds what was written, and asks again later.
            m_queue.insert(m_queue.end(), m_block.begin(), m_block.begin() + got * 2);
            if (got < m_blockFrames)
                break;
        } else {
            std::fill(m_block.begin() + got * 2, m_block.end(), 0.f);
            m_queue.insert(m_queue.end(), m_block.begin(), m_block.end());
        }
    }
}

void ManualClockOutput::play(int64_t n)
{
    if (m_recording && m_available) {
        const size_t from = m_heard.size();
        // `n` must not exceed the queued frames. Gains touch only the recording, never the queue.
        m_heard.insert(m_heard.end(), m_queue.begin(), m_queue.begin() + n * 2);
        for (size_t i = from; i < m_heard.size(); i += 2) {
            m_heard[i] *= m_gainLeft;
            m_heard[i + 1] *= m_gainRight;
        }
    } else if (m_recording) {
        m_heard.insert(m_heard.end(), size_t(n) * 2, 0.f); // a lost device plays nothing
    }
    m_queue.erase(m_queue.begin(), m_queue.begin() + n * 2);
    m_playedSinceFlush += n;
    // When the fade has played, what remains is discarded and a pending pause applies.
    if (m_holdFrames > 0) {
        m_holdFrames -= std::min(m_holdFrames, n);
        if (m_holdFrames == 0)
            discardQueued();
    }
}

int64_t ManualClockOutput::playable(int64_t frames) const
{
    const int64_t queued = int64_t(m_queue.size() / 2);
    if (m_serverLike && m_paused)
        return 0; // a paused server stream holds its queue
    if (!m_serverLike || m_cycleFrames <= 0)
        return std::min(frames, queued);
    // Only what completes a cycle plays; the rest waits for more.
    const int64_t whole = (m_playedSinceFlush + queued) / m_cycleFrames * m_cycleFrames - m_playedSinceFlush;
    return std::min(frames, whole);
}

void ManualClockOutput::advanceWithoutPulling(int64_t frames)
{
    const int64_t n = playable(frames);
    play(n);
    if (m_recording && frames > n)
        m_heard.insert(m_heard.end(), size_t(frames - n) * 2, 0.f);
}

void ManualClockOutput::advance(int64_t frames)
{
    while (frames > 0) {
        refill();
        const int64_t n = playable(frames);
        if (n == 0) {
            // Paused, closed, or nothing (whole) queued: the time passes in silence.
            if (m_recording)
                m_heard.insert(m_heard.end(), size_t(frames) * 2, 0.f);
            return;
        }
        play(n);
        frames -= n;
    }
    // Tops the queue up again after the last play, so queuedFrames() shows a full queue between
    // calls.
    refill();
}

} // namespace velmora::playback
