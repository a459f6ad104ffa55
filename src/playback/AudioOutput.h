#pragma once
// Where rendered audio goes. An output pulls interleaved stereo float frames
// from one AudioSource on its own thread (the "audio thread") and tells the
// engine how much of what it pulled the listener has not heard yet.

#include <cstdint>
#include <memory>

namespace velmora::playback {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Audio thread. Fills `frames` stereo frames (2 * frames floats). Must not
    // block, allocate or wait on the UI thread; writes silence when it has nothing.
    virtual void renderAudio(float* out, int frames) noexcept = 0;
};

class AudioOutput {
public:
    // The rate an output runs at when it cannot tell what its device prefers.
    static constexpr int kFallbackRate = 48000;

    virtual ~AudioOutput() = default;

    // UI thread. Opens the device for stereo float at `sampleRate`, or at the
    // device's own rate when `sampleRate` is 0 (kFallbackRate when it cannot
    // tell), pulling from `source`; starts paused. sampleRate() then tells the
    // rate in use. Returns false when no device is available; calling open()
    // again later is how a device that was missing or lost is tried again.
    virtual bool open(int sampleRate, AudioSource* source) = 0;
    // UI thread. After close() returns the source is never called again.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int sampleRate() const = 0;

    // UI thread. True once an open device has stopped working (its sound
    // server went away): nothing pulled is heard any more, and only close()
    // and a new open() can bring sound back. False when closed.
    virtual bool isLost() const { return false; }

    // UI thread. While paused the source is not called; what was queued still plays out.
    virtual void setPaused(bool paused) = 0;

    // Any thread. Frames already taken from the source that are not heard yet.
    virtual int64_t queuedFrames() const = 0;
    // UI thread. Forget what is queued (after a seek the old audio no longer counts).
    virtual void discardQueued() = 0;

    virtual const char* name() const = 0;
};

// SDL2 audio (PulseAudio, PipeWire, ALSA... whatever SDL finds), from the
// audio library, which its first open() loads. It fails to open when there is
// no usable device (or no library); the engine then plays on a silent clock.
std::unique_ptr<AudioOutput> makeDefaultOutput();

} // namespace velmora::playback
