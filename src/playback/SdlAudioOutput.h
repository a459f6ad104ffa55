#pragma once
// Sound through SDL2's audio device. SDL runs the audio thread and calls us
// for each buffer; SDL converts our float stereo to whatever the device takes.
//
// SDL picks its driver, and connects to PulseAudio, when its audio subsystem
// starts: started while no server ran, it never sees one that comes up later
// (it fails, or settles on ALSA). So after a failed open or a lost device the
// next open() restarts SDL's audio subsystem first (a few ms), and a server
// that came up or came back is found. (SDL 2.26 alone does reopen on a server
// that went away and came back.) One SdlAudioOutput per process: the restart
// is process-wide.

#include "AudioOutput.h"
#include "TimedQueue.h"

#include <cstdint>

namespace velmora::playback {

class SdlAudioOutput final : public AudioOutput
{
public:
    SdlAudioOutput();
    ~SdlAudioOutput() override;

    // UI thread. With `sampleRate` 0, the rate of SDL's default device
    // (SDL_GetDefaultAudioInfo: the sound server's own rate), else kFallbackRate.
    bool open(int sampleRate, AudioSource *source) override;
    void close() override;
    bool isOpen() const override { return m_device != 0; }
    int sampleRate() const override { return m_rate; }
    // SDL reports a device whose server went away as stopped; from then on
    // its thread goes on calling us in real time, but nothing is heard.
    bool isLost() const override;
    void setPaused(bool paused) override;
    int64_t queuedFrames() const override { return m_queue.queued(); }
    void discardQueued() override { m_queue.clear(); }
    const char *name() const override { return "sdl"; }

    // The driver SDL picked ("pulseaudio", "alsa", "dummy"...), or null before open.
    const char *driverName() const;

private:
    static void callback(void *self, uint8_t *stream, int len); // audio thread

    bool startSdlAudio();
    void stopSdlAudio();
    bool openDevice(int sampleRate, AudioSource *source);

    bool m_initialised = false;
    bool m_restartFirst = false; // the last open failed or the device was lost
    uint32_t m_device = 0;
    int m_rate = 0;
    AudioSource *m_source = nullptr;
    TimedQueue m_queue;
};

} // namespace velmora::playback
