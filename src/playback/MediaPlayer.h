#pragma once
// The media engine: opens a file with the decoder for its format, plays it
// through an AudioOutput and answers the window's questions.
//
// Threads. Every public function is called on the UI thread. The output calls
// renderAudio() on its audio thread. They share:
//   - m_decoderMutex, which guards the decoder and the scratch buffer. The UI
//     thread locks it (std::lock_guard) to swap, seek or rewind the decoder; the
//     audio thread only ever try-locks it and plays silence when that fails, so
//     it never waits for the UI thread's file I/O.
//   - atomics for the play state, the frame counters and the channel gains.
// Lock order: m_decoderMutex is the only lock of the engine; the outputs' own
// locks are never taken while holding it, except that discardQueued() (which
// takes none) is called under it.

#include "AudioOutput.h"
#include "Decoder.h"
#include "IMediaEngine.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class MediaPlayer : public QObject, public IMediaEngine, private velmora::playback::AudioSource {
    Q_OBJECT
public:
    // Plays through SDL2, or a real-time null output when there is no device.
    explicit MediaPlayer(QObject* parent = nullptr);
    // Plays through `output` (tests pass a ManualClockOutput).
    explicit MediaPlayer(std::unique_ptr<velmora::playback::AudioOutput> output, QObject* parent = nullptr);
    ~MediaPlayer() override;

    QString FileName() const override;
    void setFileName(const QString& path) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    int PlayState() const override;
    double CurrentPosition() const override;
    void setCurrentPosition(double seconds) override;
    double Duration() const override;
    void setVolume(int hundredthsDb) override;
    int Volume() const override;
    void setBalance(int balance) override;
    int Balance() const override;
    void setOption(int id, bool value) override;
    bool option(int id) const override;

    QString lastError() const override { return m_lastError; }
    // The whole reason, with the path and the decoder's words, for logs and tests.
    QString lastErrorDetail() const { return m_lastErrorDetail; }
    // The folder searched first for a ".sf2" soundfont (default: the program's folder),
    // and the system soundfonts tried after it (default: Debian's packages).
    void setInstallDir(const QString& dir) { m_installDir = dir; }
    void setSystemSoundfonts(const QStringList& paths) { m_systemSoundfonts = paths; }

    velmora::playback::AudioOutput& output() { return *m_output; }

private:
    static constexpr long kScratchFrames = 4096;

    void renderAudio(float* out, int frames) noexcept override; // audio thread
    void settle() const;          // notices a track that has played out
    void finishTrack();
    void rewindTo(int64_t frame); // seek the decoder and restart the counters
    int64_t unheardFrames() const;
    QString soundfont();
    void updateGains();

    std::unique_ptr<velmora::playback::AudioOutput> m_output;
    QString m_fileName;
    QString m_lastError;
    QString m_lastErrorDetail;
    QString m_installDir;
    QStringList m_systemSoundfonts;
    bool m_warnedNoSoundfont = false;
    QHash<int, bool> m_options;
    int m_volume = 0;
    int m_balance = 0;

    // Set on the UI thread while holding m_decoderMutex; read by the audio thread under it.
    std::mutex m_decoderMutex;
    std::unique_ptr<velmora::playback::Decoder> m_decoder;
    velmora::playback::AudioFormat m_format;
    int64_t m_length = 0;
    std::vector<float> m_scratch;

    std::atomic<int> m_state{StateNoFile};
    std::atomic<int64_t> m_handed{0}; // decoder frame just after the last frame handed to the output
    std::atomic<bool> m_ended{false}; // the decoder has returned its last frame
    std::atomic<int64_t> m_padded{0}; // silent frames handed since then
    std::atomic<float> m_gainLeft{1.f};
    std::atomic<float> m_gainRight{1.f};
};
