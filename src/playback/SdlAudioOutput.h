#pragma once
// Sound through SDL2's audio device. SDL runs the audio thread and calls us
// for each buffer; SDL converts our float stereo to whatever the device takes.

#include "AudioOutput.h"
#include "TimedQueue.h"

#include <cstdint>

namespace velmora::playback {

class SdlAudioOutput final : public AudioOutput {
public:
    SdlAudioOutput();
    ~SdlAudioOutput() override;

    bool open(int sampleRate, AudioSource* source) override;
    void close() override;
    bool isOpen() const override { return m_device != 0; }
    int sampleRate() const override { return m_rate; }
    void setPaused(bool paused) override;
    int64_t queuedFrames() const override { return m_queue.queued(); }
    void discardQueued() override { m_queue.clear(); }
    const char* name() const override { return "sdl"; }

    // The driver SDL picked ("pulseaudio", "alsa", "dummy"...), or null before open.
    const char* driverName() const;

private:
    static void callback(void* self, uint8_t* stream, int len); // audio thread

    bool m_initialised = false;
    uint32_t m_device = 0;
    int m_rate = 0;
    AudioSource* m_source = nullptr;
    TimedQueue m_queue;
};

} // namespace velmora::playback
