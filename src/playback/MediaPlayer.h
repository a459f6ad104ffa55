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
// Decoding ahead. The engine's own decoding thread renders the file at the
// output's rate into a ring (kAheadMs ahead of what the output has taken), so
// the output never waits for a decoder: not for a MIDI synthesizer, a cold
// disk or a network folder. When a file ends the thread goes straight on into
// the next one, if the player named it (setNextFileName): the two meet without
// a gap, and the engine moves on to it when its first frame is heard.
//
// Clicks. Playback that starts in the middle of a file fades in over kFadeMs;
// Pause, Stop, a seek and a new file while playing fade out over kFadeMs. An
// output with a deep queue (the sound server) makes the fade of what it holds
// and drops the rest; with a small one the audio thread fades what it renders
// next.
//
// Threads. Every public function is called on the UI thread. The decoding
// thread fills the ring; the output's audio thread empties it in
// renderAudio(). They share:
//   - m_work, a mutex that guards the tracks (decoders, converters), the
//     ring's producing side and the segments that map the ring back to the
//     files. The decoding thread holds it while it renders one block; the UI
//     thread to open, swap, seek or read the position. The audio thread never
//     takes it.
//   - the ring (one producer, one consumer, no lock), and atomics for the
//     play state, the generation, the fades and the gains.
// A seek, Pause on a deep output, Stop or a new file start a new
// "generation": the decoding thread renders from the new place, and the audio
// thread drops what the ring held before it.
// Lock order: m_work, then the output's own lock (outputs are called with or
// without m_work held; they never call back into the engine but for
// renderAudio(), which takes no lock).

#include "AudioOutput.h"
#include "Decoder.h"
#include "IMediaEngine.h"
#include "OutputKeeper.h"
#include "RateConverter.h"
#include "SampleRing.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class MediaPlayer : public QObject, public IMediaEngine, private velmora::playback::AudioSource
{
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kFadeMs = 5;
    // How far the decoding thread renders ahead of what the output has taken.
    static constexpr int kAheadMs = 400;
    // setFileName waits this long for the file to open (well under a frame of
    // the window); a slower open goes on on its own thread.
    static constexpr std::chrono::milliseconds kOpenWait{10};
    // Closed after this long stopped or paused.
    static constexpr std::chrono::milliseconds kIdleClose{5000};
    // While playing silently, the device is tried again this often.
    static constexpr std::chrono::milliseconds kRetryDevice{3000};

    // Plays through the sound server (or SDL2), or a real-time silent clock while there is no device.
    explicit MediaPlayer(QObject *parent = nullptr);
    // Plays through `output` (tests pass a ManualClockOutput); null means the default output.
    explicit MediaPlayer(std::unique_ptr<velmora::playback::AudioOutput> output, QObject *parent = nullptr);
    // `silentClock` stands in while `output` cannot play (default: a NullAudioOutput).
    MediaPlayer(std::unique_ptr<velmora::playback::AudioOutput> output,
                std::unique_ptr<velmora::playback::AudioOutput> silentClock, QObject *parent = nullptr);
    ~MediaPlayer() override;

    QString FileName() const override;
    void poll() override;
    void setFileName(const QString &path) override;
    bool opening() const override { return m_pending.has_value(); }
    void setOpenedCallback(std::function<void()> opened) override { m_onOpened = std::move(opened); }
    void setNextFileName(const QString &path) override;
    bool takeMovedOn() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    State PlayState() const override;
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
    void setInstallDir(const QString &dir) { m_installDir = dir; }
    void setSystemSoundfonts(const QStringList &paths) { m_systemSoundfonts = paths; }

    // Where sound went missing while playing, for the benchmarks: turns in
    // which the audio thread found the ring short in mid-sound (the decoding
    // thread fell behind), and times the output played all it was given.
    struct RunDry
    {
        int64_t ring = 0;
        int64_t output = 0;
    };
    RunDry runDry() const { return {m_ringRanShort.load(std::memory_order_relaxed), output().underflows()}; }

    // The output in use: the device, or the silent clock standing in for it.
    velmora::playback::AudioOutput &output() { return m_outputs.current(); }
    // Closes the device and the silent clock, as the destructor does; no render call runs after this.
    void closeOutput() override;
    const velmora::playback::AudioOutput &output() const { return m_outputs.current(); }

    // UI thread. What the engine's timer does every second while an output is
    // open: notices a lost device, tries the device again while playing
    // silently, closes the output when idle. Tests call it directly.
    void maintainOutput();
    // Tests: where the engine reads the time for its idle and retry delays.
    void setClock(std::function<Clock::time_point()> now) { m_now = std::move(now); }
    // Tests: runs on the decoding thread before each block it renders (a slow
    // disk, a busy machine). Set while nothing plays.
    void setBeforeDecode(std::function<void()> hook) { m_beforeDecode = std::move(hook); }
    // Tests: runs on the thread that opens a file for setFileName, before it
    // opens it (a slow disk). Set while no file is being opened.
    void setBeforeOpen(std::function<void()> hook) { m_beforeOpen = std::move(hook); }
    // Tests: how long setFileName waits for the open (default kOpenWait). A
    // long wait makes every file that opens at all open on return, also on a
    // loaded machine; setDefaultOpenWait sets it for engines made afterwards.
    void setOpenWait(std::chrono::milliseconds wait) { m_openWait = wait; }
    static void setDefaultOpenWait(std::chrono::milliseconds wait) { s_defaultOpenWait = wait; }

    // Frames of a fade at `rate`.
    static int fadeFrames(int rate) { return rate * kFadeMs / 1000; }

private:
    // One opened file and what brings it to the output's rate.
    struct Track
    {
        QString path;
        std::unique_ptr<velmora::playback::Decoder> decoder;
        std::unique_ptr<velmora::playback::RateConverter> converter; // null when the rates match
        velmora::playback::AudioFormat format;
        int64_t length = 0;
        int serial = 0;
        ~Track();
    };
    // A stretch of the ring that holds one track from one frame on.
    struct Segment
    {
        int64_t ringStart = 0;
        int64_t ringEnd = -1; // where the track's last frame ends; -1 while it goes on
        int64_t fileFrame = 0; // the track's frame at ringStart
        double filePerRing = 1; // track frames per output frame
        int serial = 0;
    };
    struct Heard
    {
        int serial = 0;
        double frame = 0;
        bool ended = false; // the last frame of the track (and of what follows it) has been heard
    };

    static constexpr int kBlockFrames = 2048; // rendered per turn of the decoding thread
    // After the last sound, with nothing to follow, this much silence goes to
    // an output that queues only sound: a sound server that plays in cycles
    // (PipeWire's graph) holds back the part of a cycle it has no more for,
    // so the last sound needs something after it to be heard. The end counts
    // as heard once kEndHeardMs of that silence has been taken by the sink.
    static constexpr int kEndPadMs = 100;
    static constexpr int kEndHeardMs = 10;
    // While playing, the decoding thread sleeps until the output has taken
    // this much of what it rendered ahead, then renders it again in one go:
    // a few wakeups a second, not one per block.
    static constexpr int kRefillMs = 100;
    // Except for a while after a start, a seek or a new file: then the output
    // fills its own cushion from the ring in one gulp, and the decoding thread
    // looks again every kLookSoonMs.
    static constexpr int kLookSoonMs = 20;
    static constexpr std::chrono::milliseconds kSettle{500};
    static constexpr int kMaxFadeFrames = 192000 * kFadeMs / 1000;

    // Every private function runs on the UI thread unless it says otherwise.
    int renderAudio(float *out, int frames) noexcept override; // audio thread
    // Audio thread: silence after the end of all sound (kEndPadMs); the frames written.
    int padAfterEnd(float *out, int frames) noexcept;
    void waitUntilReady(int frames) override; // a test clock's thread
    void decodeLoop(); // decoding thread
    bool renderBlock(); // decoding thread, m_work held; false at the end of all it has
    bool wantsBlock() const; // m_work held
    int64_t framesAhead() const; // m_work held: rendered and not yet taken by the output
    std::chrono::milliseconds untilRefill() const; // m_work held
    // m_work held: a new generation, rendering `track` from `frame` (the UI acts as producer, the thread waits).
    void restartAt(Track *track, int64_t frame);
    Heard heard() const; // m_work held
    void finishTrack();
    std::unique_ptr<Track> moveOnTo(); // m_work held: the next track is heard; returns the old one
    // Halts what plays with a fade: through the output's queue when it can, else by the audio thread.
    void fadeOutNow(bool thenPause);
    std::unique_ptr<Track> makeTrack(const QString &path, std::unique_ptr<velmora::playback::Decoder> decoder);
    // The answer for the file last set becomes the current track, stopped at 0 (state 6 if it failed).
    void adoptOpened(velmora::playback::OpenResult opened);
    // A slow open has answered (queued from its thread): adopt it, act on what was asked meanwhile, tell the player.
    void finishOpen();
    std::unique_ptr<velmora::playback::RateConverter> converterFor(velmora::playback::Decoder &decoder) const;
    int64_t heardFrame() const; // frame of the current track the listener is at
    bool replaceLostDevice(); // playing on a lost device: on through a new one, or the silent clock
    void startOutput(); // opens the output when closed, silent or lost (device first); paused
    void resumeOn(int64_t heardAt); // playing, after the output changed: on from that frame
    void switchedOutput(int64_t heardAt); // after the output changed: its rate, and the frame to go on from
    void idleFrom();
    QString soundfont();
    void updateGains();
    void openLoop(); // the opener thread
    void adoptNext(); // the next file, once the opener has it open, becomes m_next
    void waitForNextOpen(); // a test clock's thread: the next file named is open and adopted

    // UI thread only.
    velmora::playback::OutputKeeper m_outputs;
    QTimer m_outputTimer;
    std::function<Clock::time_point()> m_now = [] { return Clock::now(); };
    Clock::time_point m_idleSince;
    Clock::time_point m_lastDeviceTry;
    bool m_outputRunning = false; // the output is not paused
    bool m_movedOn = false;
    QString m_lastError;
    QString m_lastErrorDetail;
    QString m_installDir;
    QStringList m_systemSoundfonts;
    bool m_warnedNoSoundfont = false;
    QHash<int, bool> m_options;
    int m_volume = 0;
    int m_balance = 0;
    int m_nextSerial = 1;
    QString m_fileName; // the path last set, also when it could not be opened
    velmora::playback::AudioFormat m_format; // of the current track
    int64_t m_length = 0;
    int64_t m_pausedAt = 0; // paused or stopped: the frame playback goes on from
    std::function<void()> m_beforeDecode;
    std::function<void()> m_beforeOpen;
    std::function<void()> m_onOpened;
    struct PendingOpen
    {
        int seq = 0;
        int wantState = StateStopped; // what Play, Pause and Stop asked for meanwhile
    };
    std::optional<PendingOpen> m_pending; // the file last set is still being opened
    static inline std::chrono::milliseconds s_defaultOpenWait = kOpenWait;
    std::chrono::milliseconds m_openWait = s_defaultOpenWait;
    int m_openSeq = 0; // counts the files given to setFileName

    // Guarded by m_work; the decoding thread and the UI thread.
    mutable std::mutex m_work;
    std::condition_variable m_wake; // for the decoding thread: something to do
    std::condition_variable m_ready; // for waitUntilReady(): a block was rendered
    std::unique_ptr<Track> m_current; // the track the listener is in
    std::unique_ptr<Track> m_next; // the one the player named to follow it
    Track *m_decoding = nullptr; // m_current or m_next
    bool m_decodeEnded = false; // m_decoding has given its last frame, and nothing follows
    bool m_idle = false; // the decoding thread waits with nothing to do
    std::chrono::steady_clock::time_point m_lookSoonUntil; // guarded by m_work; see kLookSoonMs
    bool m_quit = false;
    int m_outRate = 0; // rate of the output (the last one, while closed); 0 before the first
    bool m_sourceGains = true; // the gains are applied here, not by the output
    std::vector<Segment> m_segments; // of the current generation, in ring order
    std::vector<float> m_scratch; // one block of decoder frames
    std::vector<float> m_stereo; // one block at the output's rate
    velmora::playback::SampleRing m_ring;

    // Shared with the audio thread.
    std::atomic<int> m_state{StateNoFile};
    std::atomic<bool> m_playing{false}; // the audio thread hands out sound
    std::atomic<uint32_t> m_wantGen{0}; // the generation the audio thread is to play
    std::atomic<uint64_t> m_genStart{0}; // generation << 48 | the ring frame it starts at
    std::atomic<uint32_t> m_readGen{0}; // the generation the audio thread reads (its own)
    std::atomic<int64_t> m_silentRun{0}; // silent frames handed since the last frame of sound
    std::atomic<int64_t> m_soundEnd{-1}; // ring frame where all sound ends, nothing following; -1: more to come
    std::atomic<int64_t> m_endPadRun{0}; // frames of silence handed after the end of all sound
    std::atomic<int64_t> m_ringRanShort{0}; // see runDry()
    std::atomic<int> m_fadeInAsk{0}; // a count: each new one fades in what comes next
    std::atomic<int> m_fadeOutAsk{0}; // a count: each new one fades out and halts
    std::atomic<bool> m_fadeOutPending{false}; // asked, and not all handed to the output yet
    std::atomic<float> m_gainLeft{1.f};
    std::atomic<float> m_gainRight{1.f};
    std::atomic<int> m_fadeLength{0}; // frames of a fade at the output's rate
    std::atomic<int> m_endPadLength{0}; // frames of kEndPadMs at the output's rate
    // The audio thread's own.
    int m_fadeInSeen = 0, m_fadeInDone = 0, m_fadeInLeft = 0;
    int m_fadeOutSeen = 0, m_fadeOutDone = 0, m_fadeOutLeft = 0;
    bool m_halted = true; // after a fade-out, until playing again
    bool m_lastTurnFull = false; // the last turn handed sound for every frame asked
    int64_t m_endPadFor = -1; // the sound end the silence after it was handed for

    // The next file is opened on the opener thread; guarded by m_openMutex.
    struct OpenJob
    {
        QString path;
        QString soundfont;
        int seq = 0;
    };
    struct Opened
    {
        int seq = 0;
        QString path;
        std::unique_ptr<velmora::playback::Decoder> decoder; // null: it could not be opened
        bool ready = false;
    };
    std::mutex m_openMutex;
    std::condition_variable m_openWake;
    std::condition_variable m_openDone;
    std::optional<OpenJob> m_openJob;
    Opened m_opened;
    bool m_openQuit = false;
    int m_nextSeq = 0; // UI thread: counts the names given to setNextFileName
    QString m_nextPath; // UI thread: the last one

    // Files for setFileName are opened each on a thread of its own, so a file
    // that never answers (a stalled network folder) holds up neither the
    // window nor the next file; the engine waits for the answer for at most
    // kOpenWait, then goes on. The box outlives the engine, for a thread
    // still opening when the engine is destroyed.
    struct OpenBox
    {
        std::mutex mutex;
        std::condition_variable answered;
        MediaPlayer *engine = nullptr; // null once the engine is gone
        int seq = 0; // the request the engine waits for
        std::optional<velmora::playback::OpenResult> answer; // for `seq`
        int inFlight = 0; // threads still opening
    };
    std::shared_ptr<OpenBox> m_openBox = std::make_shared<OpenBox>();

    std::thread m_thread; // the decoding thread; declared last, so it starts after everything it uses
    std::thread m_opener;
};
