#pragma once
// Sound through the sound server's own client library, libpulse (PulseAudio,
// and PipeWire's PulseAudio server). The stream keeps a deep buffer at the
// server (kBufferMs), so a busy machine that holds our threads back for a
// while is not heard; and because the server holds it, it still answers at
// once: pause fades what is queued and corks the stream, a seek or a new file
// fades it and flushes, volume and balance are set on the stream at the
// server, and the position heard comes from the server's own latency.
//
// Threads. libpulse's threaded main loop runs the "audio thread": the server
// asks for data and writeRequest() pulls it from the source, copying what the
// source has ready; it never waits for it. A short timer asks again while the
// source had less than the server wanted. The UI thread takes the main loop's
// lock for its calls, each a few microseconds of bookkeeping and a message to
// the server; only open() and fadeOutQueued() wait for the server's answer.

#include "AudioOutput.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

struct pa_context;
struct pa_mainloop_api;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace velmora::playback {

class PulseAudioOutput final : public AudioOutput
{
public:
    // What the stream keeps queued at the server. 350 ms rides out the
    // longest stall measured under `stress-ng --cpu 4 --io 1` (168 ms) twice over.
    static constexpr int kBufferMs = 350;
    // The server asks for at least this much at a time: about 50 wake-ups a second.
    static constexpr int kRequestMs = 20;
    // A stream that ran dry or was flushed starts again once this much is queued.
    static constexpr int kStartMs = 30;
    // While the source has less than the server asks for, it is asked again this often.
    static constexpr int kRetryMs = 5;
    // How long open() waits for a server that does not answer.
    static constexpr int kConnectTimeoutMs = 3000;

    PulseAudioOutput();
    ~PulseAudioOutput() override;

    bool open(int sampleRate, AudioSource *source) override;
    void close() override;
    bool isOpen() const override { return m_stream != nullptr; }
    int sampleRate() const override { return m_rate; }
    bool isLost() const override { return m_stream != nullptr && m_lost.load(); }
    // Corks and uncorks the stream; what is queued stays at the server.
    void setPaused(bool paused) override;
    int64_t queuedFrames() const override;
    bool queuesOnlySound() const override { return true; }
    void discardQueued() override;
    bool setGains(float left, float right) override;
    bool fadeOutQueued(int fadeFrames, bool thenPause) override;
    int64_t underflows() const override { return m_underflows.load(std::memory_order_relaxed); }
    const char *name() const override { return "pulse"; }

private:
    // libpulse callbacks: main loop thread, its lock held.
    static void contextStateChanged(pa_context *context, void *self);
    static void streamStateChanged(pa_stream *stream, void *self);
    static void writeRequest(pa_stream *stream, size_t bytes, void *self);
    static void underflow(pa_stream *stream, void *self);
    static void retryTimer(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);
    static void fadeHeard(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);
    static void fadeProgress(pa_stream *stream, int success, void *self);
    static void connectTimeout(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);
    static void operationDone(pa_operation *, void *self);

    void writeAvailable(); // main loop thread (or the UI thread), lock held
    void armRetry(); // lock held
    void endHold(); // lock held: the fade has been heard
    bool waitFor(pa_operation *operation); // UI thread, lock held; false when the server went away
    int64_t framesOf(uint64_t usec) const { return int64_t(usec * uint64_t(m_rate) / 1000000); }
    void applyGains(); // lock held

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    pa_time_event *m_retry = nullptr;
    pa_time_event *m_fadeEvent = nullptr;
    pa_time_event *m_connectEvent = nullptr;
    AudioSource *m_source = nullptr;
    int m_rate = 0;
    float m_gainLeft = 1.f, m_gainRight = 1.f;
    std::atomic<bool> m_lost{false};
    // Guarded by the main loop's lock.
    bool m_corked = true;
    bool m_holding = false; // a fade-out is queued: nothing more is written until it is heard
    bool m_pauseAfterFade = false;
    int64_t m_fadeEndIndex = -1; // the server's read index once it has taken the fade-out; -1: unknown
    uint64_t m_holdDeadline = 0; // rtclock µs: the hold ends by then, whatever the server says
    bool m_ranDry = false; // the server played everything written
    std::atomic<int64_t> m_underflows{0};
    bool m_timedOut = false;
    // The last frames written, so a fade-out can be made of what is queued.
    std::vector<float> m_history; // stereo, a power of two of frames
    int64_t m_written = 0; // frames written since open
    std::vector<float> m_fade; // the fade-out and silence written over the queue (UI thread)
    // The last latency the server told, and when: once the server is gone
    // what was queued is taken as played out in real time (UI thread).
    mutable int64_t m_lastQueued = 0;
    mutable std::chrono::steady_clock::time_point m_lastQueuedAt;
};

} // namespace velmora::playback
