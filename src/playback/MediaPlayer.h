#pragma once
// The media engine: opens a file with the decoder for its format, plays it
// through one AudioOutput and answers the window's questions.
//
// One output at one rate. The output is opened at the device's own rate and
// stays open across files; a file at another rate or channel count goes
// through a RateConverter in front of it, so a change of file never reopens
// the device. When the device is missing or its server goes away, a silent
// real-time clock stands in (OutputKeeper) at the same position, and the device
// is tried again on Play, on setFileName and every few seconds while playing.
// Stopped or paused for a few seconds, the output is closed (no wake-ups, no
// traffic to the sound server); Play opens it again.
//
// Clicks. Playback that starts in the middle of a file fades in over
// kFadeMs; Pause, Stop and a new file while playing fade out over kFadeMs,
// rendered at once on the UI thread and played after what the output holds.
//
// Threads. Every public function is called on the UI thread. The output calls
// renderAudio() on its audio thread. They share:
//   - m_decoderMutex, which guards the decoder, the converter, the scratch
//     buffer, the fade-out and the fade-in. The UI thread locks it
//     (std::lock_guard) to swap, seek, rewind or fade; the audio thread only
//     ever try-locks it and plays silence when that fails, so it never waits
//     for the UI thread's file I/O.
//   - atomics for the play state, the frame counters and the channel gains.
// Lock order: m_decoderMutex is the only lock of the engine; the outputs' own
// locks are never taken while holding it (outputs are opened, closed, paused
// with it released), except that discardQueued() (which takes none) is called
// under it.

#include "AudioOutput.h"
#include "Decoder.h"
#include "IMediaEngine.h"
#include "OutputKeeper.h"
#include "RateConverter.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class MediaPlayer : public QObject, public IMediaEngine, private velmora::playback::AudioSource {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kFadeMs = 5;
    // Closed after this long stopped or paused.
    static constexpr std::chrono::milliseconds kIdleClose{5000};
    // While playing silently, the device is tried again this often.
    static constexpr std::chrono::milliseconds kRetryDevice{3000};

    // Plays through SDL2, or a real-time silent clock while there is no device.
    explicit MediaPlayer(QObject* parent = nullptr);
    // Plays through `output` (tests pass a ManualClockOutput); null means SDL2.
    explicit MediaPlayer(std::unique_ptr<velmora::playback::AudioOutput> output, QObject* parent = nullptr);
    // `silentClock` stands in while `output` cannot play (default: a NullAudioOutput).
    MediaPlayer(std::unique_ptr<velmora::playback::AudioOutput> output,
                std::unique_ptr<velmora::playback::AudioOutput> silentClock, QObject* parent = nullptr);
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
    QString takeNotice() override { return m_outputs.takeNotice(); }
    // The whole reason, with the path and the decoder's words, for logs and tests.
    QString lastErrorDetail() const { return m_lastErrorDetail; }
    // The folder searched first for a ".sf2" soundfont (default: the program's folder),
    // and the system soundfonts tried after it (default: Debian's packages).
    void setInstallDir(const QString& dir) { m_installDir = dir; }
    void setSystemSoundfonts(const QStringList& paths) { m_systemSoundfonts = paths; }

    // The output in use: the device, or the silent clock standing in for it.
    velmora::playback::AudioOutput& output() { return m_outputs.current(); }
    // Closes the device and the silent clock, as the destructor does; no render call runs after this.
    void closeOutput() override;
    const velmora::playback::AudioOutput& output() const { return m_outputs.current(); }

    // UI thread. What the engine's timer does every second while an output is
    // open: notices a lost device, tries the device again while playing
    // silently, closes the output when idle. Tests call it directly.
    void maintainOutput();
    // Tests: where the engine reads the time for its idle and retry delays.
    void setClock(std::function<Clock::time_point()> now) { m_now = std::move(now); }

    // Frames of a fade at `rate`.
    static int fadeFrames(int rate) { return rate * kFadeMs / 1000; }

private:
    static constexpr long kScratchFrames = 4096;
    // The longest fade: kFadeMs at the highest output rate (192 kHz).
    static constexpr int kMaxFadeFrames = 192000 * kFadeMs / 1000;

    // Every private function runs on the UI thread unless it says otherwise.
    void renderAudio(float* out, int frames) noexcept override; // audio thread
    // m_decoderMutex held. Renders at the output rate, with gains and fade-in;
    // fewer frames only at the end of the file. Audio thread, or UI thread for a fade-out.
    int renderFile(float* out, int frames);
    void fadeOut();     // m_decoderMutex held; UI thread, just before playback halts
    void startFadeIn(); // m_decoderMutex held; UI thread, as playback starts mid-file
    void settle() const; // notices a track that has played out, pauses an output whose fade-out is out
    void finishTrack();
    // Seek the decoder and restart the counters; rewindLocked() with m_decoderMutex held.
    void rewindTo(int64_t frame, bool keepFadeOut = false);
    void rewindLocked(int64_t frame, bool keepFadeOut);
    double unheardFrames() const; // in the file's frames
    double heardFrame() const;    // the file frame the listener is at
    void startOutput();           // opens the output when closed, silent or lost (device first); paused
    void resumeOn(double heardAt); // playing, after the output changed: on from that frame
    void switchedOutput(double heardAt); // after the output changed: its rate, and the frame to go on from
    void idleFrom();
    QString soundfont();
    void updateGains();

    // UI thread only.
    velmora::playback::OutputKeeper m_outputs;
    QTimer m_outputTimer;
    std::function<Clock::time_point()> m_now = [] { return Clock::now(); };
    Clock::time_point m_idleSince;
    Clock::time_point m_lastDeviceTry;
    int m_outRate = 0;            // rate of the output (the last one, while closed); 0 before the first
    bool m_outputRunning = false; // the output is not paused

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
    std::unique_ptr<velmora::playback::RateConverter> m_converter; // null when the rates match
    velmora::playback::AudioFormat m_format;
    int64_t m_length = 0;
    std::vector<float> m_scratch;
    std::vector<float> m_fadeOut; // stereo, at the output rate, up to one fade long
    int m_fadeOutRead = 0;
    int m_fadeInDone = 0;  // frames of the current fade-in already played
    int m_fadeInLength = 0; // 0: no fade-in running

    std::atomic<int> m_state{StateNoFile};
    std::atomic<int64_t> m_handed{0};     // decoder frame just after the last frame handed to the output
    std::atomic<bool> m_ended{false};     // the decoder (and the converter) have given their last frame
    std::atomic<int64_t> m_silentRun{0};  // silent frames handed since the last frame of sound
    std::atomic<int> m_fadeOutLeft{0};    // frames of the fade-out not handed to the output yet
    std::atomic<float> m_gainLeft{1.f};
    std::atomic<float> m_gainRight{1.f};
};
