// What the output pulls: the file rendered at the output's rate with the
// gains and the fades. renderAudio() runs on the audio thread: it only
// try-locks m_decoderMutex, so it never waits for the UI thread, and the
// engine allocates nothing here (the scratch buffer is sized when a file is
// opened, the fade-out's when the engine is made).
#include "MediaPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace velmora::playback;

void MediaPlayer::startFadeIn()
{
    m_fadeInLength = std::min(fadeFrames(m_outRate), kMaxFadeFrames);
    m_fadeInDone = 0;
}

void MediaPlayer::fadeOut()
{
    if (m_state.load() != StatePlaying || !m_outputRunning || m_outRate <= 0 || m_fadeOutLeft.load() > 0)
        return;
    const int length = std::min(fadeFrames(m_outRate), kMaxFadeFrames);
    const int n = renderFile(m_fadeOut.data(), length);
    for (int i = 0; i < n; ++i) {
        const float g = float(length - 1 - i) / float(length);
        m_fadeOut[2 * size_t(i)] *= g;
        m_fadeOut[2 * size_t(i) + 1] *= g;
    }
    m_fadeOutRead = 0;
    m_fadeOutLeft.store(n);
}

int MediaPlayer::renderFile(float* out, int frames)
{
    if (!m_decoder || m_ended.load(std::memory_order_relaxed))
        return 0;
    const float gl = m_gainLeft.load(std::memory_order_relaxed);
    const float gr = m_gainRight.load(std::memory_order_relaxed);
    const int channels = m_converter ? m_converter->channels() : m_format.channels;
    int done = 0;
    bool reachedEnd = false;
    while (done < frames) {
        const long want = std::min<long>(frames - done, kScratchFrames);
        const long n = m_converter ? m_converter->read(m_scratch.data(), want) : m_decoder->read(m_scratch.data(), want);
        if (n > 0) {
            float* dst = out + size_t(done) * 2;
            const float* src = m_scratch.data();
            if (channels == 1) {
                for (long i = 0; i < n; ++i) {
                    dst[2 * i] = src[i] * gl;
                    dst[2 * i + 1] = src[i] * gr;
                }
            } else {
                for (long i = 0; i < n; ++i) {
                    dst[2 * i] = src[i * channels] * gl;
                    dst[2 * i + 1] = src[i * channels + 1] * gr;
                }
            }
            done += int(n);
        }
        // The converter gives fewer frames than asked only once all is out.
        if (n <= 0 || (m_converter && n < want)) {
            reachedEnd = true;
            break;
        }
    }
    for (int i = 0; i < done && m_fadeInLength > 0; ++i) {
        const float g = float(++m_fadeInDone) / float(m_fadeInLength);
        out[2 * size_t(i)] *= g;
        out[2 * size_t(i) + 1] *= g;
        if (m_fadeInDone >= m_fadeInLength)
            m_fadeInLength = 0;
    }
    if (m_converter)
        m_handed.store(std::llround(m_converter->nextInputFrame()));
    else
        m_handed.fetch_add(done);
    if (reachedEnd)
        m_ended.store(true); // after the count, so the UI never sees the end without the last frames
    return done;
}

// Audio thread.
void MediaPlayer::renderAudio(float* out, int frames) noexcept
{
    int done = 0;
    std::unique_lock lock(m_decoderMutex, std::try_to_lock);
    if (lock.owns_lock()) { // else the UI thread is swapping or seeking: a moment of silence
        const int fadeLeft = m_fadeOutLeft.load(std::memory_order_relaxed);
        if (fadeLeft > 0) {
            done = std::min(fadeLeft, frames);
            std::memcpy(out, m_fadeOut.data() + size_t(m_fadeOutRead) * 2, size_t(done) * 2 * sizeof(float));
            m_fadeOutRead += done;
            m_fadeOutLeft.store(fadeLeft - done);
        }
        if (m_state.load(std::memory_order_acquire) == StatePlaying)
            done += renderFile(out + size_t(done) * 2, frames - done);
    }
    if (done < frames)
        std::memset(out + size_t(done) * 2, 0, size_t(frames - done) * 2 * sizeof(float));
    m_silentRun.store((done > 0 ? 0 : m_silentRun.load(std::memory_order_relaxed)) + (frames - done));
}
