// Opening files: the current one (setFileName), on a thread of its own so a
// slow file never holds the window up, and the one to follow it
// (setNextFileName), on the opener thread, ahead of its turn.
#include "MediaPlayer.h"

#include <QCoreApplication>

using namespace velmora::playback;

std::unique_ptr<MediaPlayer::Track> MediaPlayer::makeTrack(const QString &path, std::unique_ptr<Decoder> decoder)
{
    if (!decoder)
        return nullptr;
    auto track = std::make_unique<Track>();
    track->path = path;
    track->format = decoder->format();
    track->length = decoder->length();
    track->decoder = std::move(decoder);
    track->serial = m_nextSerial++;
    // m_outRate is only written on this thread.
    track->converter = converterFor(*track->decoder);
    return track;
}

void MediaPlayer::setFileName(const QString &path)
{
    const auto waitUntil = std::chrono::steady_clock::now() + m_openWait; // for the caller, all told
    poll();
    if (m_state.load() == StatePlaying)
        fadeOutNow(true);
    m_playing.store(false);
    m_fileName = path;
    idleFrom();

    // What played goes first: nothing of it is heard while the new file opens.
    std::unique_ptr<Track> old, oldNext; // released after the lock, in this order: next first
    {
        std::lock_guard lock(m_work);
        old = std::move(m_current);
        oldNext = std::move(m_next);
        m_format = AudioFormat{};
        m_length = 0;
        restartAt(nullptr, 0);
    }
    oldNext.reset();
    old.reset();
    m_state.store(StateNoFile);
    m_pending.reset();
    m_lastError.clear();
    m_lastErrorDetail.clear();
    m_movedOn = false;
    m_nextPath.clear();
    ++m_nextSeq; // an open of a next file under way is for nothing now
    // Playing silently: the next Play tries the device first.
    if (m_outputs.silent() && m_outputs.isOpen()) {
        m_outputs.close();
        m_outputRunning = false;
    }

    const int seq = ++m_openSeq;
    const std::shared_ptr<OpenBox> box = m_openBox;
    {
        std::lock_guard lock(box->mutex);
        box->engine = this;
        box->seq = seq;
        box->answer.reset();
        ++box->inFlight;
    }
    std::thread([box, seq, path, soundfontPath = soundfont(), before = m_beforeOpen] {
        if (before)
            before();
        OpenResult opened = openDecoder(path, [&] { return soundfontPath; });
        // An answer nobody waits for any more is released after the lock.
        std::lock_guard lock(box->mutex);
        --box->inFlight;
        if (box->engine && box->seq == seq) {
            box->answer = std::move(opened);
            MediaPlayer *engine = box->engine;
            QMetaObject::invokeMethod(
                engine, [engine] { engine->finishOpen(); }, Qt::QueuedConnection);
        }
        box->answered.notify_all();
    }).detach();

    std::optional<OpenResult> answer;
    {
        std::unique_lock lock(box->mutex);
        box->answered.wait_until(lock, waitUntil, [&] { return box->answer.has_value(); });
        answer.swap(box->answer);
    }
    if (answer)
        adoptOpened(std::move(*answer));
    else
        m_pending = PendingOpen{seq, StateStopped};
}

void MediaPlayer::adoptOpened(OpenResult opened)
{
    m_lastError = openErrorText(opened.error);
    m_lastErrorDetail = opened.message;
    std::unique_ptr<Track> track = makeTrack(m_fileName, std::move(opened.decoder));
    {
        std::lock_guard lock(m_work);
        m_current = std::move(track);
        m_format = m_current ? m_current->format : AudioFormat{};
        m_length = m_current ? m_current->length : 0;
        restartAt(m_current.get(), 0);
    }
    m_state.store(m_current ? StateStopped : StateNoFile);
}

void MediaPlayer::finishOpen()
{
    std::optional<OpenResult> answer;
    {
        std::lock_guard lock(m_openBox->mutex);
        if (m_openBox->seq != m_openSeq)
            return;
        answer.swap(m_openBox->answer);
    }
    if (!answer || !m_pending)
        return; // setFileName took it while it waited
    const int wanted = m_pending->wantState;
    m_pending.reset();
    adoptOpened(std::move(*answer));
    if (m_state.load() == StateStopped) {
        if (wanted == StatePlaying)
            Play();
        else if (wanted == StatePaused)
            m_state.store(StatePaused);
    }
    if (m_onOpened)
        m_onOpened();
}

void MediaPlayer::setNextFileName(const QString &path)
{
    if (path == m_nextPath)
        return;
    {
        std::lock_guard lock(m_work);
        // Once it is being rendered the next file stays: its sound is on its way.
        if (m_next && m_decoding == m_next.get())
            return;
    }
    m_nextPath = path;
    const int seq = ++m_nextSeq;
    std::unique_ptr<Track> old;
    {
        std::lock_guard lock(m_work);
        old = std::move(m_next);
    }
    if (path.isEmpty())
        return;
    // Opened on the opener thread: a slow file (a cold disk, a long MIDI
    // file) does not hold the window up. A file that cannot be opened is left
    // to the player, which passes over it the usual way when this one ends.
    {
        std::lock_guard lock(m_openMutex);
        m_openJob = OpenJob{path, soundfont(), seq};
    }
    if (!m_opener.joinable())
        m_opener = std::thread([this] { openLoop(); });
    m_openWake.notify_all();
}

void MediaPlayer::openLoop()
{
    std::unique_lock lock(m_openMutex);
    for (;;) {
        m_openWake.wait(lock, [this] { return m_openQuit || m_openJob; });
        if (m_openQuit)
            return;
        const OpenJob job = std::move(*m_openJob);
        m_openJob.reset();
        lock.unlock();
        const QString soundfontPath = job.soundfont;
        OpenResult opened = openDecoder(job.path, [&] { return soundfontPath; });
        std::unique_ptr<Decoder> stale;
        lock.lock();
        stale = std::move(m_opened.decoder); // an answer nobody took: released outside the lock
        m_opened = Opened{job.seq, job.path, std::move(opened.decoder), true};
        m_openDone.notify_all();
        lock.unlock();
        stale.reset();
        lock.lock();
    }
}

void MediaPlayer::adoptNext()
{
    std::unique_ptr<Decoder> decoder;
    QString path;
    {
        std::lock_guard lock(m_openMutex);
        if (!m_opened.ready)
            return;
        m_opened.ready = false;
        if (m_opened.seq != m_nextSeq) {
            m_opened.decoder.reset(); // named before another
            return;
        }
        decoder = std::move(m_opened.decoder);
        path = m_opened.path;
    }
    std::unique_ptr<Track> track = makeTrack(path, std::move(decoder));
    if (!track)
        return;
    std::unique_ptr<Track> old;
    std::lock_guard lock(m_work);
    old = std::move(m_next);
    m_next = std::move(track);
    if (m_decodeEnded && m_decoding && m_decoding == m_current.get() && !m_segments.empty()) {
        // The current file has been rendered to its end, but not all heard:
        // the next one still joins it without a gap.
        m_decoding = m_next.get();
        m_decodeEnded = false;
        m_soundEnd.store(-1, std::memory_order_release);
        const int64_t at = m_segments.back().ringEnd;
        m_segments.push_back({at, -1, 0, double(m_next->format.sampleRate) / m_outRate, m_next->serial});
        m_wake.notify_all();
    }
}

void MediaPlayer::waitForNextOpen()
{
    {
        std::unique_lock lock(m_openMutex);
        m_openDone.wait_for(lock, std::chrono::seconds(5), [this] {
            return !m_openJob && (m_opened.ready || m_opened.seq == m_nextSeq || m_nextPath.isEmpty());
        });
    }
    adoptNext();
}
