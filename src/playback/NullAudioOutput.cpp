/*
 * Stands in for a sound device: open starts a thread that, while not paused, asks the source for
 * kBlockFrames stereo frames once per block time of the steady clock, throws them away and reports
 * each block to m_queue. setPaused and close reach that thread only through the mutex and the
 * condition variable.
 */
#include "NullAudioOutput.h"

namespace velmora::playback {

NullAudioOutput::~NullAudioOutput() { close(); }

bool NullAudioOutput::open(int sampleRate, AudioSource *source)
{
    // A second open joins the running thread before its state is replaced.
    close();
    m_rate = sampleRate > 0 ? sampleRate : kFallbackRate;
    m_source = source;
    m_buffer.assign(size_t(kBlockFrames) * 2, 0.f);
    m_queue.setRate(m_rate);
    m_queue.clear();
    m_paused = true;
    m_quit = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void NullAudioOutput::close()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_queue.clear();
}

void NullAudioOutput::setPaused(bool paused)
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
    }
    m_wake.notify_all();
}

// Audio thread: one block per block-time of the clock, like a sound card would ask.
void NullAudioOutput::run()
{
    using Clock = std::chrono::steady_clock;
    // 1024 frames at 48000 Hz give 21,333,333 ns per block.
    const auto blockTime = std::chrono::nanoseconds(int64_t(kBlockFrames) * 1000000000 / m_rate);
    auto next = Clock::now();
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_paused) {
                m_wake.wait(lock, [this] { return m_quit || !m_paused; });
                // Restarting the schedule after a pause keeps the thread from rendering the paused
                // time in one burst.
                next = Clock::now();
            } else {
                m_wake.wait_until(lock, next, [this] { return m_quit || m_paused; });
            }
            if (m_quit)
                return;
            if (m_paused || Clock::now() < next)
                continue;
        }
        // What the source leaves unwritten is thrown away with the rest.
        m_source->renderAudio(m_buffer.data(), kBlockFrames);
        m_queue.pulled(kBlockFrames);
        // Advancing from the scheduled time, not from now, means a late wake renders the missed
        // blocks back to back until the clock is caught up.
        next += blockTime;
    }
}

} // namespace velmora::playback
