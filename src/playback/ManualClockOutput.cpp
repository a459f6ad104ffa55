/*
 * An output with no device behind it. Time moves only when advance() is given a frame count: it
 * pulls blocks from the source into an interleaved stereo queue and consumes them. While
 * recording, it appends what would be heard to m_heard. open() leaves it paused; setPaused(false)
 * fills the queue.
 */
#include "ManualClockOutput.h"

#include <algorithm>

namespace velmora::playback {

ManualClockOutput::ManualClockOutput(int queueFrames, int blockFrames, int ownRate)
    : m_queueFrames(queueFrames), m_blockFrames(blockFrames), m_ownRate(ownRate), m_rate(ownRate),
      m_block(size_t(blockFrames) * 2)
{
}

bool ManualClockOutput::open(int sampleRate, AudioSource* source)
{
    close();
    if (!m_available)
        return false;
    m_open = true;
    m_paused = true;
    // A rate of zero or less falls back to the output's own rate.
    m_rate = sampleRate > 0 ? sampleRate : m_ownRate;
    m_source = source;
    m_queue.clear();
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

void ManualClockOutput::refill()
{
    if (!m_open || m_paused)
        return;
    // The queue is refilled in whole blocks, so it can overshoot. With queueFrames 1000 and
    // blockFrames 256 it fills to 1024 frames.
    while (int64_t(m_queue.size() / 2) < m_queueFrames) {
        m_source->renderAudio(m_block.data(), m_blockFrames);
        m_pulled += m_blockFrames;
        m_queue.insert(m_queue.end(), m_block.begin(), m_block.end());
    }
}

void ManualClockOutput::advance(int64_t frames)
{
    while (frames > 0) {
        refill();
        const int64_t n = std::min<int64_t>(frames, int64_t(m_queue.size() / 2));
        if (n == 0) {
            // Paused or closed with nothing queued: the time passes in silence.
            if (m_recording)
                m_heard.insert(m_heard.end(), size_t(frames) * 2, 0.f);
            return;
        }
        // With the device unavailable, queued sound is still consumed but recorded as silence.
        if (m_recording && m_available)
            m_heard.insert(m_heard.end(), m_queue.begin(), m_queue.begin() + n * 2);
        else if (m_recording)
            m_heard.insert(m_heard.end(), size_t(n) * 2, 0.f); // a lost device plays nothing
        m_queue.erase(m_queue.begin(), m_queue.begin() + n * 2);
        frames -= n;
    }
    refill();
}

} // namespace velmora::playback
