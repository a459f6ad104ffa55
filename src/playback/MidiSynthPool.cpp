#include "MidiSynthPool.h"

#include "MidiDecoder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <fluidsynth.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::playback {

namespace {

// FluidSynth renders in blocks of this many frames (FLUID_BUFSIZE in 2.3);
// asked for less, it hands out the rest of its current block first.
constexpr int kBlockFrames = 64;

void quietLibraryOnce()
{
    // FluidSynth prints its errors on standard error; ours are returned as values.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

// Which file a synthesizer loaded: a replaced soundfont at the same path is
// another soundfont. FluidSynth's sample cache tells files apart the same way.
QString soundfontIdentity(const QString &path)
{
    const QFileInfo info(path);
    return QStringLiteral("%1\n%2\n%3")
        .arg(info.absoluteFilePath())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.size());
}

QString settingsKey(const MidiRenderSettings &s)
{
    return QStringLiteral("%1 %2 %3")
        .arg(s.gain, 0, 'g', 17)
        .arg(s.chorusLevel, 0, 'g', 17)
        .arg(s.chorusDepth, 0, 'g', 17);
}

} // namespace

void MidiSynth::SettingsDeleter::operator()(_fluid_hashtable_t *s) const { delete_fluid_settings(s); }
void MidiSynth::SynthDeleter::operator()(_fluid_synth_t *s) const { delete_fluid_synth(s); }

MidiSynth::~MidiSynth()
{
    m_synth.reset(); // before the settings it was built from
}

bool MidiSynth::render(float *out, long frames)
{
    // FluidSynth renders whole blocks and keeps what it was not asked for
    // for the next call, out of our reach. Asked only for whole blocks, it
    // keeps nothing; the rest of a last, partial block waits here, where a
    // reset or a seek can drop it.
    const long pending = long(m_pending.size() - m_pendingPos) / 2;
    const long fromPending = std::min(frames, pending);
    if (fromPending > 0) {
        std::memcpy(out, m_pending.data() + m_pendingPos, size_t(fromPending) * 2 * sizeof(float));
        m_pendingPos += size_t(fromPending) * 2;
        out += fromPending * 2;
        frames -= fromPending;
    }
    const long whole = frames / kBlockFrames * kBlockFrames;
    if (whole > 0 && fluid_synth_write_float(m_synth.get(), int(whole), out, 0, 2, out, 1, 2) != FLUID_OK)
        return false;
    out += whole * 2;
    frames -= whole;
    if (frames > 0) {
        m_pending.resize(size_t(kBlockFrames) * 2);
        if (fluid_synth_write_float(m_synth.get(), kBlockFrames, m_pending.data(), 0, 2, m_pending.data(), 1, 2)
            != FLUID_OK)
            return false;
        std::memcpy(out, m_pending.data(), size_t(frames) * 2 * sizeof(float));
        m_pendingPos = size_t(frames) * 2;
    }
    return true;
}

void MidiSynth::discardPending() { m_pendingPos = m_pending.size(); }

// A synthesizer for the worker to build.
struct MidiSynthPool::Refill
{
    QString identity;
    QString key;
    QString soundfont;
    MidiRenderSettings settings;
    std::unique_ptr<MidiSynth> used; // keeps the samples cached until its successor is built; may be null
};

struct MidiSynthPool::State
{
    struct Idle
    {
        QString identity; // the soundfont file
        QString key; // identity and render settings
        std::unique_ptr<MidiSynth> synth;
    };
    std::mutex mutex;
    std::condition_variable changed;
    // All guarded by `mutex`.
    std::vector<Idle> idle;
    std::deque<Refill> refills; // the worker's jobs
    bool building = false;
    bool stopping = false;
    std::thread worker; // started with the first refill
};

MidiSynthPool::MidiSynthPool() : m_state(std::make_unique<State>()) { }

// Runs when the last lease and the process-wide reference are gone (at exit,
// from static destruction): stops the worker, then deletes the idle
// synthesizers while FluidSynth's own sample cache, a plain static list, is
// still there.
MidiSynthPool::~MidiSynthPool()
{
    State &st = *m_state;
    {
        std::lock_guard lock(st.mutex);
        st.stopping = true;
    }
    st.changed.notify_all();
    if (st.worker.joinable())
        st.worker.join(); // at most one build: the one under way
}

// The worker thread: builds the successor of each returned synthesizer.
void MidiSynthPool::refillLoop()
{
    State &st = *m_state;
    std::unique_lock lock(st.mutex);
    for (;;) {
        st.changed.wait(lock, [&] { return st.stopping || !st.refills.empty(); });
        if (st.stopping)
            break;
        Refill job = std::move(st.refills.front());
        st.refills.pop_front();
        st.building = true;
        lock.unlock();
        std::unique_ptr<MidiSynth> fresh = build(job.soundfont, job.settings, nullptr);
        job.used.reset();
        lock.lock();
        st.building = false;
        if (fresh && keeps(job.identity, int(st.refills.size())))
            st.idle.push_back({job.identity, job.key, std::move(fresh)});
        lock.unlock();
        fresh.reset(); // not kept: deleted outside the lock
        st.changed.notify_all();
        lock.lock();
    }
    // Jobs left at exit are dropped; their synths go with the queue.
}

bool MidiSynthPool::keeps(const QString &identity, int coming) const
{
    int kept = coming;
    for (const State::Idle &i : m_state->idle)
        kept += i.identity == identity ? 1 : 0;
    // Idle synths of another soundfont mean the player moved on to it.
    const bool otherSoundfont = !m_state->idle.empty() && m_state->idle.front().identity != identity;
    return kept < kKeptPerSoundfont && !otherSoundfont;
}

bool MidiSynthPool::waitForRefills(int timeoutMs)
{
    const auto pool = instance();
    State &st = *pool->m_state;
    std::unique_lock lock(st.mutex);
    return st.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return st.refills.empty() && !st.building; });
}

std::shared_ptr<MidiSynthPool> MidiSynthPool::instance()
{
    // Leases hold the pool too, so a decoder destroyed after this static (in
    // another static's destructor) still finds a pool to give its synth to.
    static const std::shared_ptr<MidiSynthPool> pool(new MidiSynthPool);
    return pool;
}

int MidiSynthPool::idleCount()
{
    const auto pool = instance();
    std::lock_guard lock(pool->m_state->mutex);
    return int(pool->m_state->idle.size());
}

void MidiSynthPool::releaseIdle()
{
    const auto pool = instance();
    std::vector<State::Idle> idle;
    {
        std::lock_guard lock(pool->m_state->mutex);
        idle.swap(pool->m_state->idle);
    }
    // deleted here, outside the lock
}

MidiSynthLease MidiSynthPool::take(const QString &soundfont, const MidiRenderSettings &settings, QString *error)
{
    quietLibraryOnce();
    auto pool = instance();
    const QString identity = soundfontIdentity(soundfont);
    const QString key = identity + QLatin1Char('\n') + settingsKey(settings);

    std::vector<State::Idle> stale; // deleted after the lock is released
    std::unique_ptr<MidiSynth> found;
    {
        State &st = *pool->m_state;
        std::lock_guard lock(st.mutex);
        for (auto it = st.idle.begin(); it != st.idle.end();) {
            if (it->identity != identity) {
                stale.push_back(std::move(*it));
                it = st.idle.erase(it);
            } else if (!found && it->key == key) {
                found = std::move(it->synth);
                it = st.idle.erase(it);
            } else {
                ++it;
            }
        }
    }
    stale.clear();
    if (found)
        return MidiSynthLease(found.release(), MidiSynthReturn{std::move(pool), key});

    std::unique_ptr<MidiSynth> made = build(soundfont, settings, error);
    if (!made)
        return MidiSynthLease();
    // The pool had none: have a spare built while this one holds the samples,
    // for the change from this file to the next MIDI file (the engine opens
    // it before it releases this one).
    pool->queueRefill({identity, key, soundfont, settings, nullptr});
    return MidiSynthLease(made.release(), MidiSynthReturn{std::move(pool), key});
}

std::unique_ptr<MidiSynth> MidiSynthPool::build(const QString &soundfont, const MidiRenderSettings &settings,
                                                QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<MidiSynth>();
    };
    std::unique_ptr<MidiSynth> made(new MidiSynth);
    made->m_soundfont = soundfont;
    made->m_gain = settings.gain;
    made->m_chorusLevel = settings.chorusLevel;
    made->m_chorusDepth = settings.chorusDepth;
    made->m_settings.reset(new_fluid_settings());
    if (!made->m_settings)
        return fail(QStringLiteral("cannot create synthesizer settings"));
    fluid_settings_t *s = made->m_settings.get();
    fluid_settings_setnum(s, "synth.sample-rate", MidiDecoder::kSampleRate);
    fluid_settings_setstr(s, "player.timing-source", "sample");
    fluid_settings_setint(s, "synth.threadsafe-api", 0); // one thread at a time: the lease holder's
    fluid_settings_setint(s, "synth.lock-memory", 0);
    fluid_settings_setnum(s, "synth.gain", settings.gain);
    fluid_settings_setnum(s, "synth.chorus.level", settings.chorusLevel);
    fluid_settings_setnum(s, "synth.chorus.depth", settings.chorusDepth);
    made->m_synth.reset(new_fluid_synth(s));
    if (!made->m_synth)
        return fail(QStringLiteral("cannot create the synthesizer"));
    const QByteArray sf = QFile::encodeName(soundfont);
    if (fluid_synth_sfload(made->m_synth.get(), sf.constData(), 1) == FLUID_FAILED)
        return fail(QStringLiteral("cannot load soundfont %1").arg(soundfont));
    return made;
}

void MidiSynthReturn::operator()(MidiSynth *synth) const
{
    std::unique_ptr<MidiSynth> owned(synth);
    if (!owned)
        return;
    if (pool)
        pool->giveBack(key, owned.release());
}

void MidiSynthPool::giveBack(const QString &key, MidiSynth *synth)
{
    std::unique_ptr<MidiSynth> used(synth);
    const QString identity = key.section(QLatin1Char('\n'), 0, 2);
    // A soundfont replaced since this synth loaded it: another file now.
    if (soundfontIdentity(used->m_soundfont) != identity)
        return;
    // A used synthesizer is not kept: FluidSynth 2.3 offers no way to return
    // one to its state when new. After a system reset, all sounds off, the
    // effects' parameters set again and a sample-rate change (which restarts
    // the chorus), PooledSynthesizersRenderLikeANewOne still measured up to
    // 0.08 of difference in the first 0.1 s: a voice that sounded leaves state
    // that changes how the next note on it starts. The worker builds a new
    // one instead, while `used` still holds the soundfont's samples in
    // FluidSynth's cache, so only the preset tables are read (about 30 ms for
    // FluidR3): not here, since the engine releases the old decoder inside
    // setFileName, before the caller can start the new file.
    MidiRenderSettings settings;
    settings.gain = used->m_gain;
    settings.chorusLevel = used->m_chorusLevel;
    settings.chorusDepth = used->m_chorusDepth;
    const QString soundfont = used->m_soundfont;
    queueRefill({identity, key, soundfont, settings, std::move(used)});
}

void MidiSynthPool::queueRefill(Refill job)
{
    State &st = *m_state;
    {
        std::lock_guard lock(st.mutex);
        // Idle and queued together stay within the bound.
        if (st.stopping || !keeps(job.identity, int(st.refills.size()) + (st.building ? 1 : 0)))
            return; // `job.used` is deleted after the lock is released
        st.refills.push_back(std::move(job));
        if (!st.worker.joinable())
            st.worker = std::thread([this] { refillLoop(); });
    }
    st.changed.notify_all();
}

} // namespace velmora::playback
