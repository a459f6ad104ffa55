#include "SdlAudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace velmora::playback {

namespace {

// About 21-23 ms per buffer at 44.1 and 48 kHz: the next track's first frames
// follow the end of the last one within a buffer, pause and resume feel
// immediate, and closing the device (SDL plays out two buffers first, twice
// more with ALSA) takes under a tenth of a second; for about 45 wake-ups a second.
int bufferFramesFor(int rate)
{
    int frames = 256;
    while (frames * 50 < rate)
        frames *= 2;
    return frames;
}

} // namespace

SdlAudioOutput::SdlAudioOutput() = default;

SdlAudioOutput::~SdlAudioOutput()
{
    close();
    stopSdlAudio();
}

bool SdlAudioOutput::startSdlAudio()
{
    if (m_initialised)
        return true;
    // SDL would otherwise turn SIGINT and SIGTERM into quit events that
    // nobody reads, and the player could no longer be ended by a signal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // How the sound server lists our stream (pactl, pavucontrol).
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Velmora Player");
    m_initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return m_initialised;
}

void SdlAudioOutput::stopSdlAudio()
{
    if (m_initialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_initialised = false;
}

bool SdlAudioOutput::open(int sampleRate, AudioSource *source)
{
    close();
    if (m_restartFirst)
        stopSdlAudio();
    m_restartFirst = false;
    const bool wasRunning = m_initialised;
    if (openDevice(sampleRate, source))
        return true;
    // A server that came up since SDL's audio started is only seen by a
    // fresh start of its audio subsystem: one more try that way, at once.
    if (wasRunning) {
        stopSdlAudio();
        if (openDevice(sampleRate, source))
            return true;
    }
    m_restartFirst = true;
    return false;
}

bool SdlAudioOutput::openDevice(int sampleRate, AudioSource *source)
{
    if (!startSdlAudio())
        return false;
    if (sampleRate <= 0) {
        SDL_AudioSpec own{};
        sampleRate = SDL_GetDefaultAudioInfo(nullptr, &own, 0) == 0 && own.freq > 0 ? own.freq : kFallbackRate;
    }
    m_source = source;
    m_rate = sampleRate;
    m_queue.setRate(sampleRate);
    m_queue.clear();

    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(bufferFramesFor(sampleRate));
    want.callback = &SdlAudioOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts rate and sample format for the device.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return m_device != 0; // an open device starts paused
}

void SdlAudioOutput::close()
{
    if (m_device != 0) {
        if (isLost())
            m_restartFirst = true;
        SDL_CloseAudioDevice(m_device); // joins SDL's audio thread
        m_device = 0;
    }
    m_queue.clear();
}

bool SdlAudioOutput::isLost() const { return m_device != 0 && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED; }

void SdlAudioOutput::setPaused(bool paused)
{
    if (m_device != 0)
        SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
}

const char *SdlAudioOutput::driverName() const { return m_initialised ? SDL_GetCurrentAudioDriver() : nullptr; }

// Audio thread.
void SdlAudioOutput::callback(void *self, uint8_t *stream, int len)
{
    auto *out = static_cast<SdlAudioOutput *>(self);
    const int frames = len / int(2 * sizeof(float));
    const int got = std::max(0, out->m_source->renderAudio(reinterpret_cast<float *>(stream), frames));
    // SDL plays whatever the buffer holds: the rest is silence.
    std::memset(stream + size_t(got) * 2 * sizeof(float), 0, size_t(frames - got) * 2 * sizeof(float));
    out->m_queue.pulled(frames);
}

} // namespace velmora::playback
