#include "MediaPlayer.h"

#include "Soundfont.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace velmora::playback;

MediaPlayer::MediaPlayer(QObject* parent) : MediaPlayer(makeDefaultOutput(), parent) {}

MediaPlayer::MediaPlayer(std::unique_ptr<AudioOutput> output, QObject* parent)
    : QObject(parent), m_output(output ? std::move(output) : makeDefaultOutput()),
      m_systemSoundfonts(systemSoundfonts())
{
    if (QCoreApplication::instance())
        m_installDir = QCoreApplication::applicationDirPath();
}

MediaPlayer::~MediaPlayer()
{
    m_output->close(); // no render call runs after this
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
    m_fileName = path;
    m_state.store(StateStopped);
    if (m_output->isOpen())
        m_output->setPaused(true);

    OpenResult opened = openDecoder(path, [this] { return soundfont(); });
    m_lastError = openErrorText(opened.error);
    m_lastErrorDetail = opened.message;

    std::unique_ptr<Decoder> old;
    {
        std::lock_guard lock(m_decoderMutex);
        old = std::move(m_decoder);
        m_decoder = std::move(opened.decoder);
        m_format = m_decoder ? m_decoder->format() : AudioFormat{};
        m_length = m_decoder ? m_decoder->length() : 0;
        m_scratch.assign(m_decoder ? size_t(kScratchFrames) * size_t(m_format.channels) : 0, 0.f);
        m_handed.store(0);
        m_ended.store(false);
        m_padded.store(0);
        m_output->discardQueued();
    }
    m_state.store(m_decoder ? StateStopped : StateNoFile);
    // `old` (which may hold a whole synthesizer) is released here, outside the lock.
}

void MediaPlayer::Play()
{
    settle();
    const int state = m_state.load();
    if (state == StateNoFile || state == StatePlaying)
        return;
    if (!m_output->isOpen() || m_output->sampleRate() != m_format.sampleRate) {
        if (!m_output->open(m_format.sampleRate, this)) {
            m_lastErrorDetail = QStringLiteral("cannot open the audio output");
            return;
        }
    }
    m_state.store(StatePlaying);
    m_output->setPaused(false);
}

void MediaPlayer::Pause()
{
    settle();
    if (m_state.load() != StatePlaying)
        return;
    m_state.store(StatePaused);
    m_output->setPaused(true);
}

void MediaPlayer::Stop()
{
    settle();
    if (m_state.load() == StateNoFile)
        return;
    m_state.store(StateStopped);
    m_output->setPaused(true);
    rewindTo(0);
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
    const int64_t frame = std::clamp<int64_t>(m_handed.load() - unheardFrames(), 0, m_length);
    return double(frame) / m_format.sampleRate;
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

int64_t MediaPlayer::unheardFrames() const
{
    // The silence handed after the end sits behind the last real frames in the queue.
    return std::max<int64_t>(0, m_output->queuedFrames() - m_padded.load());
}

void MediaPlayer::settle() const
{
    if (m_state.load() == StatePlaying && m_ended.load() && unheardFrames() == 0)
        const_cast<MediaPlayer*>(this)->finishTrack();
}

void MediaPlayer::finishTrack()
{
    m_output->setPaused(true);
    m_state.store(StateStopped);
    rewindTo(0);
}

void MediaPlayer::rewindTo(int64_t frame)
{
    std::lock_guard lock(m_decoderMutex);
    if (!m_decoder)
        return;
    m_decoder->seek(frame);
    m_handed.store(frame);
    m_ended.store(false);
    m_padded.store(0);
    m_output->discardQueued();
}

// Audio thread.
void MediaPlayer::renderAudio(float* out, int frames) noexcept
{
    const size_t bytes = size_t(frames) * 2 * sizeof(float);
    if (m_state.load(std::memory_order_acquire) != StatePlaying) {
        std::memset(out, 0, bytes);
        return;
    }
    std::unique_lock lock(m_decoderMutex, std::try_to_lock);
    if (!lock.owns_lock() || !m_decoder) {
        std::memset(out, 0, bytes); // the UI thread is swapping or seeking: a moment of silence
        return;
    }
    const float gl = m_gainLeft.load(std::memory_order_relaxed);
    const float gr = m_gainRight.load(std::memory_order_relaxed);
    const int channels = m_format.channels;
    int done = 0;
    bool reachedEnd = false;
    if (!m_ended.load(std::memory_order_relaxed)) {
        while (done < frames) {
            const long want = std::min<long>(frames - done, kScratchFrames);
            const long n = m_decoder->read(m_scratch.data(), want);
            if (n <= 0) {
                reachedEnd = true;
                break;
            }
            float* dst = out + size_t(done) * 2;
            const float* src = m_scratch.data();
            if (channels == 1) {
                for (long i = 0; i < n; ++i) {
                    dst[2 * i] = src[i] * gl;
                    dst[2 * i + 1] = src[i] * gr;
                }
            } else {
                for (long i = 0; i < n; ++i) {
                    dst[2 * i] = src[i * channels] * gl;
                    dst[2 * i + 1] = src[i * channels + 1] * gr;
                }
            }
            done += int(n);
        }
        m_handed.fetch_add(done);
        if (reachedEnd)
            m_ended.store(true); // after the count, so the UI never sees the end without the last frames
    }
    if (done < frames) {
        std::memset(out + size_t(done) * 2, 0, size_t(frames - done) * 2 * sizeof(float));
        m_padded.fetch_add(frames - done);
    }
}
