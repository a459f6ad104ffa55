// The default output: SDL2 from the audio library, which is loaded when the
// device is opened the first time rather than at start-up (see AudioLibrary.h).
#include "AudioLibrary.h"
#include "AudioOutput.h"

namespace velmora::playback {

namespace {

// Stands in for the SDL output until the first open() makes it, then hands
// every call to it. A library that cannot be loaded means no device: open()
// fails as it does without a sound server, and the engine plays silently.
class DeferredOutput final : public AudioOutput {
public:
    bool open(int sampleRate, AudioSource* source) override
    {
        if (!m_real) {
            if (const SdlLibraryEntryPoints* library = sdlLibrary())
                m_real.reset(library->makeOutput());
        }
        return m_real && m_real->open(sampleRate, source);
    }
    void close() override
    {
        if (m_real)
            m_real->close();
    }
    bool isOpen() const override { return m_real && m_real->isOpen(); }
    int sampleRate() const override { return m_real ? m_real->sampleRate() : 0; }
    bool isLost() const override { return m_real && m_real->isLost(); }
    void setPaused(bool paused) override
    {
        if (m_real)
            m_real->setPaused(paused);
    }
    // Any thread: m_real is set before the device's thread starts and never changes after.
    int64_t queuedFrames() const override { return m_real ? m_real->queuedFrames() : 0; }
    void discardQueued() override
    {
        if (m_real)
            m_real->discardQueued();
    }
    const char* name() const override { return "sdl"; }

private:
    std::unique_ptr<AudioOutput> m_real;
};

} // namespace

std::unique_ptr<AudioOutput> makeDefaultOutput()
{
    return std::make_unique<DeferredOutput>();
}

} // namespace velmora::playback
