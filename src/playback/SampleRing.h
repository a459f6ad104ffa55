#pragma once
// A ring of stereo float frames from one producer thread to one consumer
// thread, without locks: each side owns its own index and reads the other's.
// The indices count frames from the start and never wrap; the buffer does.
// The consumer may jump ahead (skipTo) over frames it is not to play.
//
// allocate() runs while neither side uses the ring.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmora::playback {

class SampleRing
{
public:
    // At least `frames` frames (a power of two); empties the ring.
    void allocate(int frames)
    {
        size_t n = 1;
        while (n < size_t(frames))
            n <<= 1;
        m_buffer.assign(n * 2, 0.f);
        m_mask = int64_t(n) - 1;
        m_write.store(0);
        m_read.store(0);
    }
    int64_t capacity() const { return m_mask + 1; }
    bool allocated() const { return !m_buffer.empty(); }

    int64_t writeIndex() const { return m_write.load(std::memory_order_acquire); }
    int64_t readIndex() const { return m_read.load(std::memory_order_acquire); }

    // Producer. Room for this many frames.
    int64_t space() const { return capacity() - (m_write.load(std::memory_order_relaxed) - readIndex()); }
    // Producer. Appends `frames` frames; the caller checked space().
    void write(const float *stereo, int64_t frames)
    {
        int64_t w = m_write.load(std::memory_order_relaxed);
        while (frames > 0) {
            const int64_t at = w & m_mask;
            const int64_t n = std::min(frames, capacity() - at);
            std::memcpy(m_buffer.data() + at * 2, stereo, size_t(n) * 2 * sizeof(float));
            stereo += n * 2;
            frames -= n;
            w += n;
        }
        m_write.store(w, std::memory_order_release);
    }

    // Consumer. Takes up to `frames` frames; returns how many.
    int read(float *stereo, int frames)
    {
        int64_t r = m_read.load(std::memory_order_relaxed);
        const int got = int(std::min<int64_t>(frames, writeIndex() - r));
        int left = got;
        while (left > 0) {
            const int64_t at = r & m_mask;
            const int n = int(std::min<int64_t>(left, capacity() - at));
            std::memcpy(stereo, m_buffer.data() + at * 2, size_t(n) * 2 * sizeof(float));
            stereo += n * 2;
            left -= n;
            r += n;
        }
        m_read.store(r, std::memory_order_release);
        return got;
    }
    // Consumer. Drops everything before frame `index` (at most the write index).
    void skipTo(int64_t index)
    {
        m_read.store(std::max(m_read.load(std::memory_order_relaxed), index), std::memory_order_release);
    }

private:
    std::vector<float> m_buffer;
    int64_t m_mask = -1;
    std::atomic<int64_t> m_write{0};
    std::atomic<int64_t> m_read{0};
};

} // namespace velmora::playback
