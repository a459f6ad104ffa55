#pragma once
// Estimate of what a device that consumes in real time still holds: after each
// pull of `frames` frames, that many are queued and drain at the sample rate.
// Written by the audio thread, read by any thread; all fields are atomics.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace velmora::playback {

class TimedQueue
{
public:
    using Clock = std::chrono::steady_clock;

    void setRate(int rate) { m_rate.store(rate); }

    // Audio thread, right after a pull of `frames` frames.
    void pulled(int frames)
    {
        m_pulledAt.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        m_frames.store(frames, std::memory_order_release);
    }

    void clear() { m_frames.store(0); }

    int64_t queued() const
    {
        const int64_t frames = m_frames.load(std::memory_order_acquire);
        if (frames <= 0)
            return 0;
        const auto since =
            Clock::now() - Clock::time_point(Clock::duration(m_pulledAt.load(std::memory_order_relaxed)));
        const int64_t heard =
            std::chrono::duration_cast<std::chrono::microseconds>(since).count() * m_rate.load() / 1000000;
        return heard >= frames ? 0 : frames - heard;
    }

private:
    std::atomic<int> m_rate{44100};
    std::atomic<int64_t> m_frames{0};
    std::atomic<Clock::rep> m_pulledAt{0};
};

} // namespace velmora::playback
