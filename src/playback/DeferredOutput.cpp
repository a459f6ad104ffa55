// The default output: the sound server through libpulse, else SDL2 (ALSA
// alone), each from its library, loaded when the device is opened the first
// time rather than at start-up (see AudioLibrary.h).
#include "AudioLibrary.h"
#include "AudioOutput.h"

namespace velmora::playback {

namespace {

// Stands in for the real output until open() makes it, then hands every call
// to it. Each open tries the sound server first and SDL2 after it, until the
// server has answered once: from then on it is the server or nothing (the
// server went away: the silent clock stands in until it is back, rather than
// SDL taking the sound card from under it). A library that cannot be loaded
// means no device: open() fails as it does without a sound server, and the
// engine plays silently.
class DeferredOutput final : public AudioOutput
{
public:
    bool open(int sampleRate, AudioSource *source) override
    {
        if (!m_pulse) {
            if (const PulseLibraryEntryPoints *library = pulseLibrary())
                m_pulse.reset(library->makeOutput());
        }
        if (m_pulse && m_pulse->open(sampleRate, source)) {
            m_real = m_pulse.get();
            m_serverAnswered = true;
            return true;
        }
        if (m_serverAnswered)
            return false;
        if (!m_sdl) {
            if (const SdlLibraryEntryPoints *library = sdlLibrary())
                m_sdl.reset(library->makeOutput());
        }
        m_real = m_sdl.get();
        return m_real && m_real->open(sampleRate, source);
    }
    void close() override
    {
        if (m_pulse)
            m_pulse->close();
        if (m_sdl)
            m_sdl->close();
    }
    bool isOpen() const override { return m_real && m_real->isOpen(); }
    int sampleRate() const override { return m_real ? m_real->sampleRate() : 0; }
    bool isLost() const override { return m_real && m_real->isLost(); }
    void setPaused(bool paused) override
    {
        if (m_real)
            m_real->setPaused(paused);
    }
    // m_real is set before the device's thread starts, and changes only while closed.
    int64_t queuedFrames() const override { return m_real ? m_real->queuedFrames() : 0; }
    void discardQueued() override
    {
        if (m_real)
            m_real->discardQueued();
    }
    bool queuesOnlySound() const override { return m_real && m_real->queuesOnlySound(); }
    bool setGains(float left, float right) override { return m_real && m_real->setGains(left, right); }
    bool fadeOutQueued(int fadeFrames, bool thenPause) override
    {
        return m_real && m_real->fadeOutQueued(fadeFrames, thenPause);
    }
    const char *name() const override { return m_real ? m_real->name() : "pulse"; }

private:
    std::unique_ptr<AudioOutput> m_pulse;
    std::unique_ptr<AudioOutput> m_sdl;
    AudioOutput *m_real = nullptr; // the one opened last; set before its thread starts
    bool m_serverAnswered = false;
};

} // namespace

std::unique_ptr<AudioOutput> makeDefaultOutput() { return std::make_unique<DeferredOutput>(); }

} // namespace velmora::playback
