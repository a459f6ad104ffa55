#pragma once
// A peak limiter for interleaved stereo floats, without look-ahead: the gain
// drops at once on the sample that would pass the ceiling (so no sample ever
// does), is held while the waveform's own peaks keep coming, and then comes
// back slowly. Both channels get the same gain, so the stereo image stays put.
//
// Audio thread: process() does no allocation, locking or system call.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmora::playback {

class PeakLimiter
{
public:
    // `ceiling`: the largest magnitude let through, in (0, 1].
    // `holdSeconds`: how long the gain stays down after a peak; longer than one
    // period of the lowest bass note, or the gain would ripple with the wave.
    // `releaseSeconds`: time constant of the return to unity gain.
    PeakLimiter(int sampleRate, float ceiling, double holdSeconds, double releaseSeconds)
        : m_ceiling(ceiling),
          m_holdFrames(int64_t(std::lround(holdSeconds * sampleRate))),
          m_release(float(std::exp(-1.0 / (releaseSeconds * sampleRate)))),
          m_envelope(ceiling)
    { }

    // Back to unity gain, as after silence; for a jump to another place.
    void reset()
    {
        m_envelope = m_ceiling;
        m_holdLeft = 0;
    }

    // In place, `frames` stereo frames.
    void process(float *stereo, long frames)
    {
        for (long i = 0; i < frames; ++i) {
            float *frame = stereo + 2 * i;
            const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
            if (peak > m_envelope) {
                m_envelope = peak;
                m_holdLeft = m_holdFrames;
            } else if (m_holdLeft > 0) {
                --m_holdLeft;
            } else if (m_envelope > m_ceiling) {
                // Decays by a constant number of dB per second; it never falls
                // below the ceiling, so silence cannot drive it to denormals.
                m_envelope = std::max(m_ceiling, m_envelope * m_release);
            }
            if (m_envelope > m_ceiling) {
                // The envelope is at least this frame's peak, so the result is
                // at most the ceiling, but for the rounding of the division,
                // which the clamp takes off.
                const float gain = m_ceiling / m_envelope;
                frame[0] = std::clamp(frame[0] * gain, -m_ceiling, m_ceiling);
                frame[1] = std::clamp(frame[1] * gain, -m_ceiling, m_ceiling);
            }
        }
    }

private:
    float m_ceiling;
    int64_t m_holdFrames;
    float m_release; // envelope factor per frame while releasing
    float m_envelope;
    int64_t m_holdLeft = 0;
};

} // namespace velmora::playback
