// Rendering: the decoding thread renders the files at the output's rate into
// the ring, ahead of time; the audio thread copies from the ring with the
// gains and the fades. renderAudio() takes no lock and allocates nothing: the
// ring is sized when the output's rate is known, and a generation the audio
// thread has not reached yet, or a ring that ran dry, is answered with fewer
// frames, never with waiting.
#include "MediaPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace velmora::playback;

namespace {

constexpr uint64_t kGenMask = 0xFFFF;
constexpr uint64_t kIndexMask = (uint64_t(1) << 48) - 1;

uint32_t nextGen(uint32_t gen) { return uint32_t((gen + 1) & kGenMask); }

} // namespace

// ---- the audio thread ------------------------------------------------------------

int MediaPlayer::renderAudio(float *out, int frames) noexcept
{
    // Read in this order: Pause asks for the fade before it stops the playing.
    const bool playing = m_playing.load(std::memory_order_acquire);
    const int fadeOutAsk = m_fadeOutAsk.load(std::memory_order_acquire);
    const float gl = m_gainLeft.load(std::memory_order_relaxed);
    const float gr = m_gainRight.load(std::memory_order_relaxed);
    int done = 0;

    if (fadeOutAsk != m_fadeOutSeen) {
        m_fadeOutSeen = fadeOutAsk;
        m_fadeOutDone = 0;
        m_fadeOutLeft = m_halted ? 0 : m_fadeLength.load(std::memory_order_relaxed); // silence needs no fade
    }
    if (m_fadeOutLeft > 0) {
        // What was playing, ramped down to nothing.
        const int length = m_fadeOutDone + m_fadeOutLeft;
        const int n = m_ring.read(out, std::min(frames, m_fadeOutLeft));
        for (int i = 0; i < n; ++i) {
            const float g = float(length - 1 - (m_fadeOutDone + i)) / float(length);
            out[2 * i] *= gl * g;
            out[2 * i + 1] *= gr * g;
        }
        m_fadeOutDone += n;
        m_fadeOutLeft = n > 0 ? m_fadeOutLeft - n : 0;
        done = n;
        m_halted = true;
        if (m_fadeOutLeft > 0) {
            m_silentRun.store(0, std::memory_order_relaxed);
            return done;
        }
    }
    if (m_fadeOutLeft == 0)
        m_fadeOutPending.store(false, std::memory_order_release);

    if (playing) {
        const uint32_t want = m_wantGen.load(std::memory_order_acquire);
        bool ready = m_readGen.load(std::memory_order_relaxed) == want;
        if (!ready) {
            // The decoding thread says where the new generation starts once it is there.
            const uint64_t start = m_genStart.load(std::memory_order_acquire);
            if ((start >> 48) == want) {
                m_ring.skipTo(int64_t(start & kIndexMask));
                m_readGen.store(want, std::memory_order_release);
                m_lastTurnFull = false; // a new start, not a shortfall
                ready = true;
            }
        }
        if (ready) {
            const int fadeInAsk = m_fadeInAsk.load(std::memory_order_acquire);
            if (fadeInAsk != m_fadeInSeen) {
                m_fadeInSeen = fadeInAsk;
                m_fadeInDone = 0;
                m_fadeInLeft = m_fadeLength.load(std::memory_order_relaxed);
            }
            float *dst = out + size_t(done) * 2;
            const int n = m_ring.read(dst, frames - done);
            for (int i = 0; i < n; ++i) {
                float g = 1.f;
                if (m_fadeInLeft > 0) {
                    ++m_fadeInDone;
                    --m_fadeInLeft;
                    g = float(m_fadeInDone) / float(m_fadeInDone + m_fadeInLeft);
                }
                dst[2 * i] *= gl * g;
                dst[2 * i + 1] *= gr * g;
            }
            if (n > 0) {
                m_halted = false;
                m_endPadRun.store(0, std::memory_order_relaxed);
            }
            done += n;
            if (done < frames && m_lastTurnFull && m_soundEnd.load(std::memory_order_relaxed) < 0)
                m_ringRanShort.fetch_add(1, std::memory_order_relaxed);
        }
    }
    m_lastTurnFull = playing && done == frames;
    const int sound = done;
    if (playing && done < frames)
        done += padAfterEnd(out + size_t(done) * 2, frames - done);
    const int64_t silent = frames - sound;
    m_silentRun.store((sound > 0 ? 0 : m_silentRun.load(std::memory_order_relaxed)) + silent,
                      std::memory_order_relaxed);
    return done;
}

int MediaPlayer::padAfterEnd(float *out, int frames) noexcept
{
    const int64_t end = m_soundEnd.load(std::memory_order_acquire);
    if (end < 0 || m_readGen.load(std::memory_order_relaxed) != m_wantGen.load(std::memory_order_acquire)
        || m_ring.readIndex() < end)
        return 0;
    if (end != m_endPadFor) {
        m_endPadFor = end;
        m_endPadRun.store(0, std::memory_order_relaxed);
    }
    const int64_t padded = m_endPadRun.load(std::memory_order_relaxed);
    const int n = int(std::clamp<int64_t>(m_endPadLength.load(std::memory_order_relaxed) - padded, 0, frames));
    std::fill(out, out + size_t(n) * 2, 0.f);
    m_endPadRun.store(padded + n, std::memory_order_relaxed);
    return n;
}

// ---- the decoding thread -----------------------------------------------------------

void MediaPlayer::restartAt(Track *track, int64_t frame)
{
    if (m_decoding && m_next && m_decoding == m_next.get() && track != m_next.get()) {
        // The next file had begun: it starts from its first frame again when its turn comes.
        m_next->decoder->seek(0);
        if (m_next->converter)
            m_next->converter->restart(0);
    }
    m_decoding = track;
    m_decodeEnded = track == nullptr;
    m_soundEnd.store(-1, std::memory_order_release);
    m_pausedAt = frame;
    const int64_t at = m_ring.writeIndex();
    m_segments.clear();
    if (track) {
        track->decoder->seek(frame);
        if (track->converter)
            track->converter->restart(frame);
        m_segments.push_back(
            {at, -1, frame, m_outRate > 0 ? double(track->format.sampleRate) / m_outRate : 1.0, track->serial});
    }
    const uint32_t gen = nextGen(m_wantGen.load());
    m_genStart.store(uint64_t(gen) << 48 | uint64_t(at), std::memory_order_release);
    m_lookSoonUntil = std::chrono::steady_clock::now() + kSettle;
    m_wantGen.store(gen, std::memory_order_release);
    m_idle = false;
    m_wake.notify_all();
}

int64_t MediaPlayer::framesAhead() const
{
    const int64_t start = int64_t(m_genStart.load(std::memory_order_relaxed) & kIndexMask);
    return m_ring.writeIndex() - std::max(m_ring.readIndex(), start);
}

bool MediaPlayer::wantsBlock() const
{
    if (!m_decoding || m_decodeEnded || !m_ring.allocated() || m_outRate <= 0)
        return false;
    return framesAhead() < int64_t(m_outRate) * kAheadMs / 1000 && m_ring.space() >= kBlockFrames;
}

std::chrono::milliseconds MediaPlayer::untilRefill() const
{
    if (m_outRate <= 0)
        return std::chrono::milliseconds(kRefillMs);
    const int64_t refillAt = int64_t(m_outRate) * (kAheadMs - kRefillMs) / 1000;
    const int64_t ms = (framesAhead() - refillAt) * 1000 / m_outRate;
    return std::chrono::milliseconds(std::clamp<int64_t>(ms, 5, 2 * kRefillMs));
}

void MediaPlayer::decodeLoop()
{
    std::unique_lock lock(m_work);
    while (!m_quit) {
        if (!wantsBlock()) {
            m_idle = true;
            m_ready.notify_all();
            // The audio thread makes room without a word: while it plays, come
            // back once it has taken kRefillMs; else Play wakes us.
            if (m_decoding && !m_decodeEnded && m_playing.load()) {
                const bool settling = std::chrono::steady_clock::now() < m_lookSoonUntil;
                m_wake.wait_for(lock, settling ? std::chrono::milliseconds(kLookSoonMs) : untilRefill());
            } else {
                m_wake.wait(lock);
            }
            continue;
        }
        m_idle = false;
        if (m_beforeDecode) {
            lock.unlock();
            m_beforeDecode();
            lock.lock();
            if (m_quit || !wantsBlock())
                continue;
        }
        renderBlock();
        m_ready.notify_all();
    }
}

bool MediaPlayer::renderBlock()
{
    Track &t = *m_decoding;
    const int channels = t.converter ? t.converter->channels() : std::max(1, t.format.channels);
    if (m_scratch.size() < size_t(kBlockFrames) * size_t(channels))
        m_scratch.resize(size_t(kBlockFrames) * size_t(channels));
    if (m_stereo.size() < size_t(kBlockFrames) * 2)
        m_stereo.resize(size_t(kBlockFrames) * 2);
    const long n = t.converter ? t.converter->read(m_scratch.data(), kBlockFrames)
                               : t.decoder->read(m_scratch.data(), kBlockFrames);
    if (n > 0) {
        const float *src = m_scratch.data();
        float *dst = m_stereo.data();
        if (channels == 1) {
            for (long i = 0; i < n; ++i)
                dst[2 * i] = dst[2 * i + 1] = src[i];
        } else {
            for (long i = 0; i < n; ++i) {
                dst[2 * i] = src[i * channels];
                dst[2 * i + 1] = src[i * channels + 1];
            }
        }
        m_ring.write(dst, n);
    }
    // The converter gives fewer frames than asked only once all is out.
    if (n > 0 && !(t.converter && n < kBlockFrames))
        return true;
    const int64_t end = m_ring.writeIndex();
    if (!m_segments.empty())
        m_segments.back().ringEnd = end;
    if (m_next && m_decoding != m_next.get()) {
        // Straight on into the next file, from its first frame.
        m_decoding = m_next.get();
        m_segments.push_back({end, -1, 0, double(m_next->format.sampleRate) / m_outRate, m_next->serial});
        return true;
    }
    m_decodeEnded = true;
    m_soundEnd.store(end, std::memory_order_release);
    return false;
}

void MediaPlayer::waitUntilReady(int frames)
{
    waitForNextOpen();
    m_wake.notify_all(); // the audio thread may have made room
    std::unique_lock lock(m_work);
    m_ready.wait_for(lock, std::chrono::seconds(5), [&] {
        const uint32_t want = m_wantGen.load();
        const int64_t start = int64_t(m_genStart.load() & kIndexMask);
        const int64_t from = m_readGen.load() == want ? m_ring.readIndex() : start;
        return m_quit || m_ring.writeIndex() - from >= frames || (m_idle && !wantsBlock());
    });
}
