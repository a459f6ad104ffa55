// The engine's transport and state: the file and the one to follow it, Play,
// Pause, Stop, the position and the end of a track, volume and balance. The
// output's keeping is in MediaPlayerOutput.cpp, the decoding thread and what
// the audio thread pulls in MediaPlayerRender.cpp; MediaPlayer.h has the
// threads and the lock.
#include "MediaPlayer.h"

#include "NullAudioOutput.h"
#include "Soundfont.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace velmora::playback;

MediaPlayer::Track::~Track()
{
    converter.reset(); // it reads from the decoder: gone first
}

MediaPlayer::MediaPlayer(QObject *parent) : MediaPlayer(makeDefaultOutput(), nullptr, parent) { }

MediaPlayer::MediaPlayer(std::unique_ptr<AudioOutput> output, QObject *parent)
    : MediaPlayer(std::move(output), nullptr, parent)
{ }

MediaPlayer::MediaPlayer(std::unique_ptr<AudioOutput> output, std::unique_ptr<AudioOutput> silentClock, QObject *parent)
    : QObject(parent),
      m_outputs(output ? std::move(output) : makeDefaultOutput(),
                silentClock ? std::move(silentClock) : std::make_unique<NullAudioOutput>()),
      m_systemSoundfonts(systemSoundfonts())
{
    if (QCoreApplication::instance())
        m_installDir = QCoreApplication::applicationDirPath();
    m_outputTimer.setInterval(1000);
    connect(&m_outputTimer, &QTimer::timeout, this, &MediaPlayer::maintainOutput);
}

MediaPlayer::~MediaPlayer()
{
    {
        // A file still opening is let go; its thread finds no engine to answer.
        // Opens that are nearly done are waited for a little, so a normal exit
        // leaves no thread behind.
        std::unique_lock lock(m_openBox->mutex);
        m_openBox->engine = nullptr;
        m_openBox->answered.wait_for(lock, std::chrono::seconds(1), [this] { return m_openBox->inFlight == 0; });
    }
    closeOutput();
    if (m_opener.joinable()) {
        {
            std::lock_guard lock(m_openMutex);
            m_openQuit = true;
        }
        m_openWake.notify_all();
        m_opener.join();
    }
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_work);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
}

void MediaPlayer::closeOutput()
{
    if (m_state.load() == StatePlaying && m_outputRunning && m_outputs.isOpen() && !m_outputs.silent()) {
        // Not cut at full level: the fade, and the few ms the sink takes to play it.
        fadeOutNow(true);
        m_playing.store(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * kFadeMs + 25));
    }
    m_outputTimer.stop();
    m_outputs.close();
    m_outputRunning = false;
}

QString MediaPlayer::FileName() const { return m_fileName; }

QString MediaPlayer::soundfont()
{
    const QString found = findSoundfont(m_installDir, m_systemSoundfonts);
    if (found.isEmpty() && !m_warnedNoSoundfont) {
        std::fprintf(stderr, "velmora: no General MIDI soundfont (.sf2) found; MIDI files cannot be played\n");
        m_warnedNoSoundfont = true;
    }
    return found;
}

std::unique_ptr<RateConverter> MediaPlayer::converterFor(Decoder &decoder) const
{
    const int rate = decoder.format().sampleRate;
    if (m_outRate <= 0 || rate == m_outRate)
        return nullptr;
    auto converter = RateConverter::create(decoder, m_outRate);
    if (!converter)
        std::fprintf(stderr, "velmora: cannot convert %d Hz to %d Hz\n", rate, m_outRate);
    return converter;
}

bool MediaPlayer::takeMovedOn() { return std::exchange(m_movedOn, false); }

void MediaPlayer::Play()
{
    if (m_pending) {
        m_pending->wantState = StatePlaying;
        return;
    }
    poll();
    const int state = m_state.load();
    if (state == StateNoFile || state == StatePlaying)
        return;
    startOutput();
    if (heardFrame() > 0)
        m_fadeInAsk.fetch_add(1); // into the middle of the file: no click
    m_state.store(StatePlaying);
    // Silence an output took after the last sound need not be waited for:
    // what a device can drop, it drops.
    if (!output().queuesOnlySound() && !m_fadeOutPending.load() && output().queuedFrames() <= m_silentRun.load())
        output().discardQueued();
    m_playing.store(true);
    {
        std::lock_guard lock(m_work); // the decoding thread is either before its look, or waiting
        m_lookSoonUntil = std::chrono::steady_clock::now() + kSettle;
    }
    m_wake.notify_all(); // it looks for room again
    if (!m_outputRunning) {
        output().setPaused(false);
        m_outputRunning = true;
    }
    if (QCoreApplication::instance() && !m_outputTimer.isActive())
        m_outputTimer.start();
}

void MediaPlayer::fadeOutNow(bool thenPause)
{
    if (!m_outputRunning || !m_playing.load())
        return;
    const int fade = std::min(fadeFrames(m_outRate), kMaxFadeFrames);
    if (output().fadeOutQueued(fade, thenPause)) {
        if (thenPause)
            m_outputRunning = false; // the output pauses itself once the fade is heard
        return;
    }
    m_fadeOutPending.store(true);
    m_fadeOutAsk.fetch_add(1, std::memory_order_release);
}

void MediaPlayer::Pause()
{
    if (m_pending) {
        if (m_pending->wantState == StatePlaying)
            m_pending->wantState = StatePaused;
        return;
    }
    poll();
    if (m_state.load() != StatePlaying)
        return;
    const bool deepOutput = output().queuesOnlySound();
    int64_t at = 0;
    if (deepOutput) {
        // What the output held is dropped after its fade: playback goes on after the fade.
        std::lock_guard lock(m_work);
        const Heard h = heard();
        at = std::min<int64_t>(m_length, std::llround(h.frame + double(fadeFrames(m_format.sampleRate))));
    }
    fadeOutNow(true);
    m_playing.store(false, std::memory_order_release);
    m_state.store(StatePaused);
    if (deepOutput) {
        std::lock_guard lock(m_work);
        restartAt(m_current.get(), at);
    }
    idleFrom();
}

void MediaPlayer::Stop()
{
    if (m_pending) {
        m_pending->wantState = StateStopped;
        return;
    }
    poll();
    if (m_state.load() == StateNoFile)
        return;
    if (m_state.load() == StatePlaying)
        fadeOutNow(true);
    m_playing.store(false, std::memory_order_release);
    m_state.store(StateStopped);
    {
        std::lock_guard lock(m_work);
        restartAt(m_current.get(), 0);
    }
    idleFrom();
}

IMediaEngine::State MediaPlayer::PlayState() const
{
    if (m_pending)
        return State(m_pending->wantState);
    return State(m_state.load());
}

double MediaPlayer::CurrentPosition() const
{
    if (m_state.load() == StateNoFile || m_format.sampleRate <= 0)
        return 0.0;
    return double(heardFrame()) / m_format.sampleRate;
}

void MediaPlayer::setCurrentPosition(double seconds)
{
    poll();
    if (m_state.load() == StateNoFile || !std::isfinite(seconds))
        return;
    const int64_t frame = std::clamp<int64_t>(std::llround(seconds * m_format.sampleRate), 0, m_length);
    if (m_state.load() == StatePlaying) {
        fadeOutNow(false);
        m_fadeInAsk.fetch_add(1);
    } else if (m_outputs.isOpen() && !m_outputRunning) {
        output().discardQueued();
    }
    std::lock_guard lock(m_work);
    restartAt(m_current.get(), frame);
}

double MediaPlayer::Duration() const
{
    if (m_state.load() == StateNoFile || m_format.sampleRate <= 0)
        return 0.0;
    return double(m_length) / m_format.sampleRate;
}

void MediaPlayer::setVolume(int hundredthsDb)
{
    m_volume = std::clamp(hundredthsDb, -3000, 0);
    updateGains();
}

int MediaPlayer::Volume() const { return m_volume; }

void MediaPlayer::setBalance(int balance)
{
    m_balance = std::clamp(balance, -3000, 3000);
    updateGains();
}

int MediaPlayer::Balance() const { return m_balance; }

void MediaPlayer::setOption(int id, bool value) { m_options.insert(id, value); }

bool MediaPlayer::option(int id) const { return m_options.value(id, false); }

void MediaPlayer::updateGains()
{
    // Volume and balance are in hundredths of a decibel: gain = 10^(v / 2000).
    const double gain = std::pow(10.0, m_volume / 2000.0);
    const float left = float(gain * (m_balance > 0 ? std::pow(10.0, -m_balance / 2000.0) : 1.0));
    const float right = float(gain * (m_balance < 0 ? std::pow(10.0, m_balance / 2000.0) : 1.0));
    // An output that sets them at the server changes what is queued too; else
    // they apply to what the audio thread hands out next.
    const bool atOutput = m_outputs.isOpen() && output().setGains(left, right);
    m_gainLeft.store(atOutput ? 1.f : left);
    m_gainRight.store(atOutput ? 1.f : right);
}

// ---- position and end of track ---------------------------------------------------

MediaPlayer::Heard MediaPlayer::heard() const
{
    Heard h;
    if (!m_current)
        return h;
    h.serial = m_current->serial;
    h.frame = double(m_pausedAt);
    if (m_segments.empty())
        return h;
    const Segment &first = m_segments.front();
    if (m_readGen.load(std::memory_order_acquire) != m_wantGen.load()) {
        h.frame = double(first.fileFrame); // the audio thread has not reached the new place yet
        h.serial = first.serial;
        return h;
    }
    const int64_t read = m_ring.readIndex();
    const AudioOutput &out = m_outputs.current();
    const int64_t queued = m_outputs.isOpen() ? out.queuedFrames() : 0;
    // Silence in the queue (an output's padding, or ours after the end of
    // all sound) sits behind the last sound.
    const int64_t endPad = m_endPadRun.load();
    const int64_t unheard = std::max<int64_t>(0, queued - (out.queuesOnlySound() ? endPad : m_silentRun.load()));
    const int64_t at = std::max(read - unheard, first.ringStart);
    size_t k = 0;
    while (k + 1 < m_segments.size() && m_segments[k + 1].ringStart <= at)
        ++k;
    const Segment &s = m_segments[k];
    const int64_t within = (s.ringEnd >= 0 ? std::min(at, s.ringEnd) : at) - s.ringStart;
    h.serial = s.serial;
    h.frame = double(s.fileFrame) + double(within) * s.filePerRing;
    h.ended = k + 1 == m_segments.size() && m_decodeEnded && s.ringEnd >= 0 && at >= s.ringEnd;
    if (h.ended && out.queuesOnlySound() && m_outputs.isOpen()) {
        // Not before the sink has taken some of the silence after the end.
        const int64_t padLength = m_endPadLength.load();
        h.ended = endPad >= padLength && endPad - queued >= int64_t(m_outRate) * kEndHeardMs / 1000;
    }
    return h;
}

int64_t MediaPlayer::heardFrame() const
{
    std::lock_guard lock(m_work);
    const Heard h = heard();
    if (m_next && h.serial == m_next->serial)
        return 0; // the next file's first frames; poll() makes it the current one
    return std::clamp<int64_t>(std::llround(h.frame), 0, m_length);
}

void MediaPlayer::poll()
{
    adoptNext();
    const int state = m_state.load();
    if (state != StatePlaying) {
        // A fade-out by the audio thread has gone to the output: nothing more to pull.
        if (m_outputRunning && !m_fadeOutPending.load() && !output().queuesOnlySound()) {
            output().setPaused(true);
            m_outputRunning = false;
        }
        return;
    }
    // A server that went away is noticed at the next look, not only by the timer.
    if (replaceLostDevice())
        return;
    bool ended = false;
    std::unique_ptr<Track> old;
    {
        std::lock_guard lock(m_work);
        Heard h = heard();
        if (m_next && h.serial == m_next->serial) {
            old = moveOnTo();
            h = heard();
        }
        ended = h.ended;
    }
    if (ended)
        finishTrack();
}

std::unique_ptr<MediaPlayer::Track> MediaPlayer::moveOnTo()
{
    std::unique_ptr<Track> old = std::move(m_current);
    m_current = std::move(m_next);
    m_fileName = m_current->path;
    m_format = m_current->format;
    m_length = m_current->length;
    m_lastError.clear();
    m_lastErrorDetail.clear();
    while (!m_segments.empty() && m_segments.front().serial != m_current->serial)
        m_segments.erase(m_segments.begin());
    m_movedOn = true;
    m_nextPath.clear();
    return old;
}

void MediaPlayer::finishTrack()
{
    m_playing.store(false);
    output().setPaused(true);
    if (output().queuesOnlySound())
        output().discardQueued(); // the rest of the silence after the end, or the next Play would wait for it
    m_outputRunning = false;
    m_state.store(StateStopped);
    {
        std::lock_guard lock(m_work);
        restartAt(m_current.get(), 0);
    }
    idleFrom();
}
