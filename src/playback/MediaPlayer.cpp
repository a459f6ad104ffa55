// The engine's transport and state: the file, Play, Pause, Stop, the position
// and the end of a track, volume and balance. The output's keeping is in
// MediaPlayerOutput.cpp, what the audio thread pulls in MediaPlayerRender.cpp;
// MediaPlayer.h has the threads and the lock.
#include "MediaPlayer.h"

#include "NullAudioOutput.h"
#include "Soundfont.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace velmora::playback;

MediaPlayer::MediaPlayer(QObject* parent) : MediaPlayer(makeDefaultOutput(), nullptr, parent) {}

MediaPlayer::MediaPlayer(std::unique_ptr<AudioOutput> output, QObject* parent)
    : MediaPlayer(std::move(output), nullptr, parent)
{
}

MediaPlayer::MediaPlayer(std::unique_ptr<AudioOutput> output, std::unique_ptr<AudioOutput> silentClock,
                         QObject* parent)
    : QObject(parent),
      m_outputs(output ? std::move(output) : makeDefaultOutput(),
                silentClock ? std::move(silentClock) : std::make_unique<NullAudioOutput>()),
      m_systemSoundfonts(systemSoundfonts()), m_fadeOut(size_t(kMaxFadeFrames) * 2)
{
    if (QCoreApplication::instance())
        m_installDir = QCoreApplication::applicationDirPath();
    m_outputTimer.setInterval(1000);
    connect(&m_outputTimer, &QTimer::timeout, this, &MediaPlayer::maintainOutput);
}

MediaPlayer::~MediaPlayer()
{
    closeOutput();
}

void MediaPlayer::closeOutput()
{
    m_outputTimer.stop();
    m_outputs.close();
}

QString MediaPlayer::FileName() const
{
    return m_fileName;
}

QString MediaPlayer::soundfont()
{
    const QString found = findSoundfont(m_installDir, m_systemSoundfonts);
    if (found.isEmpty() && !m_warnedNoSoundfont) {
        std::fprintf(stderr, "velmora: no General MIDI soundfont (.sf2) found; MIDI files cannot be played\n");
        m_warnedNoSoundfont = true;
    }
    return found;
}

void MediaPlayer::setFileName(const QString& path)
{
    settle();
    m_fileName = path;
    {
        std::lock_guard lock(m_decoderMutex);
        fadeOut();
        m_state.store(StateStopped);
    }
    idleFrom();

    OpenResult opened = openDecoder(path, [this] { return soundfont(); });
    m_lastError = openErrorText(opened.error);
    m_lastErrorDetail = opened.message;
    // Built before the lock is taken: the fade-out may still be playing.
    std::unique_ptr<RateConverter> converter;
    if (opened.decoder && m_outRate > 0 && opened.decoder->format().sampleRate != m_outRate)
        converter = RateConverter::create(*opened.decoder, m_outRate);

    std::unique_ptr<Decoder> old;
    std::unique_ptr<RateConverter> oldConverter; // declared after `old`, so released before it
    {
        std::lock_guard lock(m_decoderMutex);
        oldConverter = std::move(m_converter);
        old = std::move(m_decoder);
        m_decoder = std::move(opened.decoder);
        m_converter = std::move(converter);
        m_format = m_decoder ? m_decoder->format() : AudioFormat{};
        m_length = m_decoder ? m_decoder->length() : 0;
        m_scratch.assign(m_decoder ? size_t(kScratchFrames) * size_t(std::max(m_format.channels, 2)) : 0, 0.f);
        m_handed.store(0);
        m_ended.store(false);
        m_silentRun.store(0);
        m_fadeInLength = 0;
        output().discardQueued();
    }
    m_state.store(m_decoder ? StateStopped : StateNoFile);
    // Playing silently: the next Play tries the device first.
    if (m_outputs.silent() && m_outputs.isOpen()) {
        m_outputs.close();
        m_outputRunning = false;
    }
    // `old` (which may hold a whole synthesizer) is released here, outside the lock.
}

void MediaPlayer::Play()
{
    settle();
    const int state = m_state.load();
    if (state == StateNoFile || state == StatePlaying)
        return;
    startOutput();
    {
        std::lock_guard lock(m_decoderMutex);
        if (m_handed.load() > 0)
            startFadeIn(); // into the middle of the file: no click
    }
    m_state.store(StatePlaying);
    // Silence the output took after the last sound need not be waited for:
    // what a device can drop, it drops.
    if (m_fadeOutLeft.load() == 0 && output().queuedFrames() <= m_silentRun.load())
        output().discardQueued();
    if (!m_outputRunning) {
        output().setPaused(false);
        m_outputRunning = true;
    }
    if (QCoreApplication::instance() && !m_outputTimer.isActive())
        m_outputTimer.start();
}

void MediaPlayer::Pause()
{
    settle();
    if (m_state.load() != StatePlaying)
        return;
    {
        std::lock_guard lock(m_decoderMutex);
        fadeOut();
        m_state.store(StatePaused);
    }
    idleFrom();
}

void MediaPlayer::Stop()
{
    settle();
    if (m_state.load() == StateNoFile)
        return;
    {
        std::lock_guard lock(m_decoderMutex);
        fadeOut();
        m_state.store(StateStopped);
    }
    rewindTo(0, true);
    idleFrom();
}

int MediaPlayer::PlayState() const
{
    settle();
    return m_state.load();
}

double MediaPlayer::CurrentPosition() const
{
    settle();
    if (m_state.load() == StateNoFile || m_format.sampleRate <= 0)
        return 0.0;
    return heardFrame() / m_format.sampleRate;
}

void MediaPlayer::setCurrentPosition(double seconds)
{
    settle();
    if (m_state.load() == StateNoFile || !std::isfinite(seconds))
        return;
    rewindTo(std::clamp<int64_t>(std::llround(seconds * m_format.sampleRate), 0, m_length));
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

int MediaPlayer::Volume() const
{
    return m_volume;
}

void MediaPlayer::setBalance(int balance)
{
    m_balance = std::clamp(balance, -3000, 3000);
    updateGains();
}

int MediaPlayer::Balance() const
{
    return m_balance;
}

void MediaPlayer::setOption(int id, bool value)
{
    m_options.insert(id, value);
}

bool MediaPlayer::option(int id) const
{
    return m_options.value(id, false);
}

void MediaPlayer::updateGains()
{
    // Volume and balance are in hundredths of a decibel: gain = 10^(v / 2000).
    const double gain = std::pow(10.0, m_volume / 2000.0);
    const double left = m_balance > 0 ? std::pow(10.0, -m_balance / 2000.0) : 1.0;
    const double right = m_balance < 0 ? std::pow(10.0, m_balance / 2000.0) : 1.0;
    m_gainLeft.store(float(gain * left));
    m_gainRight.store(float(gain * right));
}

// ---- position and end of track ---------------------------------------------------

double MediaPlayer::unheardFrames() const
{
    // The silence handed after the last sound sits behind it in the queue; the
    // fade-out not handed yet comes after all of it.
    const int64_t frames = std::max<int64_t>(0, output().queuedFrames() - m_silentRun.load()) + m_fadeOutLeft.load();
    if (frames == 0)
        return 0.0;
    return m_converter ? double(frames) * m_format.sampleRate / m_outRate : double(frames);
}

double MediaPlayer::heardFrame() const
{
    return std::clamp(double(m_handed.load()) - unheardFrames(), 0.0, double(m_length));
}

void MediaPlayer::settle() const
{
    auto* self = const_cast<MediaPlayer*>(this);
    const int state = m_state.load();
    if (state == StatePlaying && m_ended.load() && unheardFrames() == 0) {
        self->finishTrack();
    } else if (state != StatePlaying && m_outputRunning && m_fadeOutLeft.load() == 0) {
        // The fade-out has gone to the output: nothing more to pull.
        self->output().setPaused(true);
        self->m_outputRunning = false;
    }
}

void MediaPlayer::finishTrack()
{
    output().setPaused(true);
    m_outputRunning = false;
    m_state.store(StateStopped);
    rewindTo(0);
    idleFrom();
}

void MediaPlayer::rewindTo(int64_t frame, bool keepFadeOut)
{
    std::lock_guard lock(m_decoderMutex);
    rewindLocked(frame, keepFadeOut);
}

void MediaPlayer::rewindLocked(int64_t frame, bool keepFadeOut)
{
    if (!m_decoder)
        return;
    m_decoder->seek(frame);
    if (m_converter)
        m_converter->restart(frame);
    m_handed.store(frame);
    m_ended.store(false);
    m_silentRun.store(0);
    if (!keepFadeOut)
        m_fadeOutLeft.store(0);
    output().discardQueued();
}
