#pragma once
// An output for tests: no thread and no device. Time passes only
// when advance() is called, on the caller's thread, which then plays the role
// of the audio thread. Like a sound card it keeps `queueFrames` frames pulled
// ahead of what is heard, in blocks of `blockFrames`, and it can record what
// is heard. Its device can be taken away and given back, like a sound server
// that stops and starts again. Made `serverLike`, it behaves like a sound
// server's stream rather than a sound card: it keeps only what the source
// wrote, holds its queue while paused, applies the gains to what it plays,
// and fades out and drops its queue when asked; with setCycleFrames() it
// plays in whole cycles, as PipeWire's graph does, holding back the part of
// a cycle it has nothing more for.

#include "AudioOutput.h"

#include <deque>
#include <vector>

namespace velmora::playback {

class ManualClockOutput final : public AudioOutput
{
public:
    // `ownRate` is the rate it opens at when asked for the device's own rate.
    explicit ManualClockOutput(int queueFrames = 2048, int blockFrames = 512, int ownRate = 44100,
                               bool serverLike = false);

    // Fails while the device is unavailable.
    bool open(int sampleRate, AudioSource *source) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    int sampleRate() const override { return m_rate; }
    bool isLost() const override { return m_open && !m_available; }
    void setPaused(bool paused) override;
    int64_t queuedFrames() const override { return int64_t(m_queue.size() / 2); }
    bool queuesOnlySound() const override { return m_serverLike; }
    void discardQueued() override;
    bool setGains(float left, float right) override;
    bool fadeOutQueued(int fadeFrames, bool thenPause) override;
    const char *name() const override { return "manual"; }

    // Lets `frames` frames of time pass: the queue plays out (recorded when
    // recording) and, unless paused, is refilled from the source.
    void advance(int64_t frames);
    void advanceSeconds(double seconds) { advance(int64_t(seconds * m_rate + 0.5)); }

    // Takes the device away (an open output becomes lost: it goes on pulling
    // in time, like SDL does, but nothing more is heard) or gives it back.
    void setAvailable(bool available) { m_available = available; }

    // A server-like output that plays only whole cycles of `frames` (0: any frame).
    void setCycleFrames(int frames) { m_cycleFrames = frames; }

    // A stall of the audio thread: `frames` frames of time pass with nothing
    // taken from the source; what is queued plays on.
    void advanceWithoutPulling(int64_t frames);

    void setRecording(bool on) { m_recording = on; }
    const std::vector<float> &heard() const { return m_heard; } // interleaved stereo
    void clearHeard() { m_heard.clear(); }
    int64_t pulledFrames() const { return m_pulled; }
    int openCount() const { return m_openCount; }
    bool isPaused() const { return m_paused; }

private:
    void refill();

    void play(int64_t frames); // moves up to `frames` queued frames to what is heard

    int64_t playable(int64_t frames) const; // of `frames` of time, the frames the queue plays

    int m_queueFrames;
    bool m_serverLike;
    int m_cycleFrames = 0;
    int64_t m_playedSinceFlush = 0; // where the cycles stand
    float m_gainLeft = 1.f, m_gainRight = 1.f;
    int64_t m_holdFrames = 0; // a fade-out still to be heard; nothing is pulled until then
    bool m_pauseAfterHold = false;
    int m_blockFrames;
    int m_ownRate;
    bool m_open = false;
    bool m_available = true;
    bool m_paused = true;
    bool m_recording = false;
    int m_rate = 44100;
    int m_openCount = 0;
    int64_t m_pulled = 0;
    AudioSource *m_source = nullptr;
    std::deque<float> m_queue;
    std::vector<float> m_block;
    std::vector<float> m_heard;
};

} // namespace velmora::playback
