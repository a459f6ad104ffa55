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
    virtual ~AudioOutput() = default;

    // UI thread. Opens the device for stereo float at `sampleRate`, pulling
    // from `source`; starts paused. Reopening with another rate is allowed.
    // Returns false when no device is available.
    virtual bool open(int sampleRate, AudioSource* source) = 0;
    // UI thread. After close() returns the source is never called again.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int sampleRate() const = 0;

    // UI thread. While paused the source is not called; what was queued still plays out.
    virtual void setPaused(bool paused) = 0;

    // Any thread. Frames already taken from the source that are not heard yet.
    virtual int64_t queuedFrames() const = 0;
    // UI thread. Forget what is queued (after a seek the old audio no longer counts).
    virtual void discardQueued() = 0;

    virtual const char* name() const = 0;
};

// SDL2 audio (PulseAudio, PipeWire, ALSA... whatever SDL finds); falls back to
// a real-time null output when SDL has no usable device.
std::unique_ptr<AudioOutput> makeDefaultOutput();

} // namespace velmora::playback
