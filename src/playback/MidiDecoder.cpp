#include "MidiDecoder.h"

#include "NativeFile.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora::playback {

namespace {

constexpr long kAheadFrames = 256; // covers the synthesizer's first 64-frame block
// No real song is larger; past this a file is not read at all (a file of
// events up to MidiTempoMap's limit is a few megabytes).
constexpr qint64 kMaxMidiBytes = 16 << 20;

} // namespace

void MidiDecoder::PlayerDeleter::operator()(_fluid_player_t *p) const { delete_fluid_player(p); }

std::unique_ptr<MidiDecoder> MidiDecoder::open(const QString &path, const QString &soundfont, QString *error,
                                               MidiRenderSettings settings)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<MidiDecoder>();
    };

    std::unique_ptr<MidiDecoder> d(new MidiDecoder);
    QString reason;
    if (!readSmallFile(path, kMaxMidiBytes, d->m_bytes, reason)) {
        return fail(reason.isEmpty() ? QLatin1String(MidiTempoMap::kTooComplex) + QStringLiteral("larger than 16 MB")
                                     : QStringLiteral("cannot read: %1").arg(reason));
    }
    QString why;
    auto map = MidiTempoMap::parse(d->m_bytes, &why);
    if (!map)
        return fail(why);
    d->m_map = *map;
    d->m_length = std::llround(d->m_map.durationSeconds() * kSampleRate);
    if (d->m_length <= 0)
        return fail(QStringLiteral("MIDI file holds no timed events"));
    if (soundfont.isEmpty())
        return fail(QStringLiteral("no General MIDI soundfont to play MIDI files with"));

    d->m_limit = settings.limit;
    d->m_synth = MidiSynthPool::take(soundfont, settings, &why);
    if (!d->m_synth)
        return fail(why);
    if (!d->startPlayerAt(0))
        return fail(QStringLiteral("the synthesizer's player rejects the file"));
    return d;
}

MidiDecoder::~MidiDecoder()
{
    m_player.reset(); // its timer lives in the synth, which the pool resets and lends out again
}

bool MidiDecoder::startPlayerAt(int64_t tick)
{
    m_player.reset();
    // Reset first, then cut: the reset alone only releases sounding notes, so
    // their tails would be heard at the new position.
    fluid_synth_system_reset(m_synth->get());
    fluid_synth_all_sounds_off(m_synth->get(), -1);
    m_synth->discardPending(); // rendered before the jump
    m_player.reset(new_fluid_player(m_synth->get()));
    if (!m_player)
        return false;
    if (fluid_player_add_mem(m_player.get(), m_bytes.constData(), size_t(m_bytes.size())) != FLUID_OK)
        return false;
    // While the player is not yet playing a seek is only recorded; the first
    // callback loads the file and then jumps there, replaying program and
    // controller changes on the way.
    if (tick > 0 && fluid_player_seek(m_player.get(), int(std::min<int64_t>(tick, INT32_MAX))) != FLUID_OK)
        return false;
    if (fluid_player_play(m_player.get()) != FLUID_OK)
        return false;

    const int64_t start = std::llround(m_map.secondsAt(tick) * kSampleRate);
    const long ahead = long(std::clamp<int64_t>(m_length - start, 0, kAheadFrames));
    m_ahead.assign(size_t(std::max<long>(ahead, 64)) * 2, 0.f);
    if (!m_synth->render(m_ahead.data(), long(m_ahead.size() / 2)))
        std::fill(m_ahead.begin(), m_ahead.end(), 0.f);
    m_ahead.resize(size_t(ahead) * 2);
    m_aheadPos = 0;
    m_limiter.reset(); // what sounded before the jump says nothing about what comes
    if (fluid_player_get_status(m_player.get()) == FLUID_PLAYER_DONE && ahead > 0)
        return false; // the player could not load the file
    return true;
}

long MidiDecoder::renderTail(float *out, long frames)
{
    const int64_t budget = int64_t(kMaxTailSeconds) * kSampleRate - (m_position - m_length);
    if (m_tailDone || budget <= 0)
        return 0;
    const long n = long(std::min<int64_t>(frames, budget));
    if (!m_synth->render(out, n)) {
        m_tailDone = true;
        return 0;
    }
    if (m_limit)
        m_limiter.process(out, n);
    float peak = 0.f;
    for (long i = 0; i < 2 * n; ++i)
        peak = std::max(peak, std::fabs(out[i]));
    if (peak < kTailSilence) {
        m_tailDone = true; // what is left is below hearing: the file ends here
        return 0;
    }
    m_position += n;
    return n;
}

long MidiDecoder::read(float *out, long frames)
{
    if (frames <= 0)
        return 0;
    const int64_t left = m_length - m_position;
    if (left <= 0)
        return renderTail(out, frames);
    long wanted = long(std::min<int64_t>(frames, left));
    long done = 0;
    if (m_aheadPos < m_ahead.size()) {
        const long n = std::min<long>(wanted, long((m_ahead.size() - m_aheadPos) / 2));
        std::memcpy(out, m_ahead.data() + m_aheadPos, size_t(n) * 2 * sizeof(float));
        m_aheadPos += size_t(n) * 2;
        done = n;
    }
    if (done < wanted) {
        float *dst = out + done * 2;
        if (!m_synth->render(dst, wanted - done))
            std::memset(dst, 0, size_t(wanted - done) * 2 * sizeof(float));
        done = wanted;
    }
    if (m_limit)
        m_limiter.process(out, done);
    m_position += done;
    return done;
}

bool MidiDecoder::seek(int64_t frame)
{
    frame = std::clamp<int64_t>(frame, 0, m_length);
    const int64_t tick = m_map.tickAt(double(frame) / kSampleRate);
    // Everything from the tick's own time up to the asked frame is rendered and
    // dropped, so that the position is exact to the frame.
    const bool ok = startPlayerAt(tick);
    m_tailDone = false;
    m_position = std::llround(m_map.secondsAt(tick) * kSampleRate);
    float scratch[2 * 512];
    while (m_position < frame) {
        const long n = read(scratch, long(std::min<int64_t>(512, frame - m_position)));
        if (n <= 0)
            break;
    }
    m_position = frame;
    return ok;
}

} // namespace velmora::playback
