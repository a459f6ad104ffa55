#pragma once
// Sound through SDL2's audio device. SDL runs the audio thread and calls us
// for each buffer; SDL converts our float stereo to whatever the device takes.
//
// SDL keeps one connection to the sound server for as long as its audio
// subsystem runs; once that server has gone away (or when there was none at
// start) no device opens again on it. So after a failed open or a lost device
// the next open() restarts SDL's audio subsystem first, and a server that came
// back (or came up) is found. One SdlAudioOutput per process: the restart is
// process-wide.

#include "AudioOutput.h"
#include "TimedQueue.h"

#include <cstdint>

namespace velmora::playback {

class SdlAudioOutput final : public AudioOutput {
public:
    SdlAudioOutput();
    ~SdlAudioOutput() override;

    // UI thread. With `sampleRate` 0, the rate of SDL's default device
    // (SDL_GetDefaultAudioInfo: the sound server's own rate), else kFallbackRate.
    bool open(int sampleRate, AudioSource* source) override;
    void close() override;
    bool isOpen() const override { return m_device != 0; }
    int sampleRate() const override { return m_rate; }
    // SDL reports a device whose server went away as stopped; from then on
    // its thread goes on calling us in real time, but nothing is heard.
    bool isLost() const override;
    void setPaused(bool paused) override;
    int64_t queuedFrames() const override { return m_queue.queued(); }
    void discardQueued() override { m_queue.clear(); }
    const char* name() const override { return "sdl"; }

    // The driver SDL picked ("pulseaudio", "alsa", "dummy"...), or null before open.
    const char* driverName() const;

private:
    static void callback(void* self, uint8_t* stream, int len); // audio thread

    bool startSdlAudio();
    void stopSdlAudio();
    bool openDevice(int sampleRate, AudioSource* source);

    bool m_initialised = false;
    bool m_restartFirst = false; // the last open failed or the device was lost
    uint32_t m_device = 0;
    int m_rate = 0;
    AudioSource* m_source = nullptr;
    TimedQueue m_queue;
};

} // namespace velmora::playback
