#pragma once
// Where rendered audio goes. An output pulls interleaved stereo float frames
// from one AudioSource on its own thread (the "audio thread") and tells the
// engine how much of what it pulled the listener has not heard yet.

#include <cstdint>
#include <memory>

namespace velmora::playback {

class AudioSource
{
public:
    virtual ~AudioSource() = default;
    // Audio thread. Writes up to `frames` stereo frames (2 * frames floats) and
    // returns how many it wrote; fewer (down to 0) when it has no more sound
    // ready, and the output then pads with silence or waits, as it does best.
    // Must not block, allocate or wait on the UI thread.
    virtual int renderAudio(float *out, int frames) noexcept = 0;
    // Outputs driven by a test's clock only, on their caller's thread, never
    // on an audio thread: waits (a moment at most) until the source has
    // `frames` frames ready or nothing more to give for now, so that what
    // such an output pulls does not depend on how fast another thread ran.
    virtual void waitUntilReady(int /*frames*/) { }
};

class AudioOutput
{
public:
    // The rate an output runs at when it cannot tell what its device prefers.
    static constexpr int kFallbackRate = 48000;

    virtual ~AudioOutput() = default;

    // UI thread. Opens the device for stereo float at `sampleRate`, or at the
    // device's own rate when `sampleRate` is 0 (kFallbackRate when it cannot
    // tell), pulling from `source`; starts paused. sampleRate() then tells the
    // rate in use. Returns false when no device is available; calling open()
    // again later is how a device that was missing or lost is tried again.
    virtual bool open(int sampleRate, AudioSource *source) = 0;
    // UI thread. After close() returns the source is never called again.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int sampleRate() const = 0;

    // UI thread. True once an open device has stopped working (its sound
    // server went away): nothing pulled is heard any more, and only close()
    // and a new open() can bring sound back. False when closed.
    virtual bool isLost() const { return false; }

    // UI thread. While paused the source is not called; what was queued stays
    // (a device with a small buffer plays it out, a sound server holds it).
    virtual void setPaused(bool paused) = 0;

    // UI thread (Null and SDL outputs: any thread). Frames already taken from
    // the source that are not heard yet.
    virtual int64_t queuedFrames() const = 0;
    // True when the queue holds only what the source wrote (a sound server);
    // false when the output pads it with silence where the source had nothing.
    virtual bool queuesOnlySound() const { return false; }
    // UI thread. Forgets what is queued, so that it is never heard. After it
    // returns the source is not called with anything taken before.
    virtual void discardQueued() = 0;

    // UI thread. Applies the channel gains to what is heard from now on, also
    // to what is queued, and returns true; false when the output cannot, and
    // the source applies them to what it renders.
    virtual bool setGains(float /*left*/, float /*right*/) { return false; }

    // UI thread. Replaces what is queued by a fade-out of its next
    // `fadeFrames` frames and silence after, so that a deep queue falls silent
    // at once without a click; once the fade has been heard the queue is
    // flushed (and the output paused, with `thenPause`), and until then the
    // source is not called. Returns false when the output cannot (a small
    // queue that plays out soon): the source then fades what it renders next.
    virtual bool fadeOutQueued(int /*fadeFrames*/, bool /*thenPause*/) { return false; }

    // Times the device played everything it had been given while running.
    virtual int64_t underflows() const { return 0; }
    virtual const char *name() const = 0;
};

// SDL2 audio (PulseAudio, PipeWire, ALSA... whatever SDL finds), from the
// audio library, which its first open() loads. It fails to open when there is
// no usable device (or no library); the engine then plays on a silent clock.
std::unique_ptr<AudioOutput> makeDefaultOutput();

} // namespace velmora::playback
