#pragma once
// An output with no device: a thread consumes audio in real time and throws it
// away, so position and end of track behave as they do with sound.

#include "AudioOutput.h"
#include "TimedQueue.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::playback {

class NullAudioOutput final : public AudioOutput
{
public:
    static constexpr int kBlockFrames = 1024;

    NullAudioOutput() = default;
    ~NullAudioOutput() override;

    bool open(int sampleRate, AudioSource *source) override;
    void close() override;
    bool isOpen() const override { return m_thread.joinable(); }
    int sampleRate() const override { return m_rate; }
    void setPaused(bool paused) override;
    int64_t queuedFrames() const override { return m_queue.queued(); }
    void discardQueued() override { m_queue.clear(); }
    const char *name() const override { return "null"; }

private:
    void run(); // audio thread

    std::thread m_thread;
    std::mutex m_mutex; // guards m_paused and m_quit only; never held while rendering
    std::condition_variable m_wake;
    bool m_paused = true;
    bool m_quit = false;
    int m_rate = 0;
    AudioSource *m_source = nullptr;
    std::vector<float> m_buffer;
    TimedQueue m_queue;
};

} // namespace velmora::playback
