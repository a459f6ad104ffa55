#include "SdlAudioOutput.h"

#include "NullAudioOutput.h"

#include <SDL.h>

#include <cstdio>

namespace velmora::playback {

namespace {

// The largest power of two within 1/20 s (at least 512 frames): about 46 ms
// at 44.1 kHz. Few wake-ups per second, yet pause feels immediate; and
// closing the device, which waits for SDL to play out two buffers (twice
// more with ALSA), stays well under a third of a second.
int bufferFramesFor(int rate)
{
    int frames = 512;
    while (frames * 2 * 20 <= rate)
        frames *= 2;
    return frames;
}

// Opens the real device, or falls back to the null output when there is none.
class FallbackOutput final : public AudioOutput {
public:
    bool open(int sampleRate, AudioSource* source) override
    {
        if (!m_useNull) {
            if (m_sdl.open(sampleRate, source))
                return true;
            std::fprintf(stderr, "velmora: no audio device (%s); playing silently\n", SDL_GetError());
            m_useNull = true;
        }
        return m_null.open(sampleRate, source);
    }
    void close() override { current().close(); }
    bool isOpen() const override { return current().isOpen(); }
    int sampleRate() const override { return current().sampleRate(); }
    void setPaused(bool paused) override { current().setPaused(paused); }
    int64_t queuedFrames() const override { return current().queuedFrames(); }
    void discardQueued() override { current().discardQueued(); }
    const char* name() const override { return current().name(); }

private:
    AudioOutput& current() { return m_useNull ? static_cast<AudioOutput&>(m_null) : m_sdl; }
    const AudioOutput& current() const { return m_useNull ? static_cast<const AudioOutput&>(m_null) : m_sdl; }
    SdlAudioOutput m_sdl;
    NullAudioOutput m_null;
    bool m_useNull = false;
};

} // namespace

std::unique_ptr<AudioOutput> makeDefaultOutput()
{
    return std::make_unique<FallbackOutput>();
}

SdlAudioOutput::SdlAudioOutput() = default;

SdlAudioOutput::~SdlAudioOutput()
{
    close();
    if (m_initialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::open(int sampleRate, AudioSource* source)
{
    close();
    if (!m_initialised) {
        // SDL would otherwise turn SIGINT and SIGTERM into quit events that
        // nobody reads, and the player could no longer be ended by a signal.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        m_initialised = true;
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
        SDL_CloseAudioDevice(m_device); // joins SDL's audio thread
        m_device = 0;
    }
    m_queue.clear();
}

void SdlAudioOutput::setPaused(bool paused)
{
    if (m_device != 0)
        SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
}

const char* SdlAudioOutput::driverName() const
{
    return m_initialised ? SDL_GetCurrentAudioDriver() : nullptr;
}

void SdlAudioOutput::callback(void* self, uint8_t* stream, int len)
{
    auto* out = static_cast<SdlAudioOutput*>(self);
    const int frames = len / int(2 * sizeof(float));
    out->m_source->renderAudio(reinterpret_cast<float*>(stream), frames);
    out->m_queue.pulled(frames);
}

} // namespace velmora::playback
