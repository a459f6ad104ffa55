#pragma once
// Loaded FluidSynth synthesizers kept for the next MIDI file.
//
// Building a synthesizer means loading the whole General MIDI soundfont (a
// FluidR3 load takes 40-140 ms), which made every change into a MIDI file
// audibly late. The pool keeps up to kKeptPerSoundfont idle synthesizers per
// soundfont: two, because the engine opens the next file before it releases
// the current one, so a change from MIDI to MIDI needs two at once.
//
// FluidSynth 2.3 shares the sample data of one soundfont file between all
// synthesizers of the process (its sample cache, keyed by file name and
// modification time), so the second synthesizer costs the preset tables, not
// the samples: 13 MB more resident for FluidR3_GM (163 MB for the first),
// measured with `velmora-playback-bench memory`.
//
// Only new synthesizers are kept: a returned one is replaced by a new one,
// built while the returned one still holds the samples (see giveBack), so a
// file never hears what the one before it did to the synthesizer.
//
// Threads: take() and the return of a synth (destroying the MidiSynthLease)
// may be called from any thread; the pool's lists are guarded by one mutex,
// which is never held while a synthesizer is built or deleted. One worker
// thread, started with the first return and joined when the pool goes (at
// exit), builds the successors of returned synthesizers. A synthesizer is
// used by one thread at a time: whoever holds the lease.

#include <QString>

#include <memory>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace velmora::playback {

struct MidiRenderSettings;
class MidiSynthPool;

// One synthesizer with its settings and the soundfont loaded.
class MidiSynth
{
public:
    ~MidiSynth();
    MidiSynth(const MidiSynth &) = delete;
    MidiSynth &operator=(const MidiSynth &) = delete;

    _fluid_synth_t *get() const { return m_synth.get(); }

    // Renders interleaved stereo into `out`. Every render goes through here,
    // so that FluidSynth never holds frames rendered ahead (see the .cpp).
    // Returns false when FluidSynth fails; `out` is then undefined.
    bool render(float *out, long frames);

    // Drops frames rendered ahead of what was asked (less than a block), so
    // that the next render starts a new block; after a reset they are from
    // before it.
    void discardPending();

private:
    friend class MidiSynthPool;
    struct SettingsDeleter
    {
        void operator()(_fluid_hashtable_t *s) const;
    };
    struct SynthDeleter
    {
        void operator()(_fluid_synth_t *s) const;
    };

    MidiSynth() = default;

    std::unique_ptr<_fluid_hashtable_t, SettingsDeleter> m_settings;
    std::unique_ptr<_fluid_synth_t, SynthDeleter> m_synth; // declared after the settings it uses
    QString m_soundfont; // what it was built with, to build its successor
    double m_gain = 0, m_chorusLevel = 0, m_chorusDepth = 0;
    std::vector<float> m_pending; // the last block rendered, stereo
    size_t m_pendingPos = 0; // samples of it already handed out
};

// Gives the synthesizer back to its pool when destroyed: the pool then keeps
// a new one in its place, unless it keeps enough or the soundfont changed.
// The new one is built on the pool's worker thread.
struct MidiSynthReturn
{
    std::shared_ptr<MidiSynthPool> pool; // keeps the pool alive while a synth is lent
    QString key;
    void operator()(MidiSynth *synth) const;
};
using MidiSynthLease = std::unique_ptr<MidiSynth, MidiSynthReturn>;

class MidiSynthPool
{
public:
    static constexpr int kKeptPerSoundfont = 2;

    // Any thread. A synthesizer for `soundfont` rendered with `settings`: an
    // idle one when the pool has one, else a new one (slow: loads the
    // soundfont). Null, with `error` set, when the soundfont cannot be loaded.
    // Idle synthesizers of any other soundfont (or of an older version of this
    // file) are deleted: the player uses one soundfont at a time.
    static MidiSynthLease take(const QString &soundfont, const MidiRenderSettings &settings, QString *error);

    // How many idle synthesizers the pool holds; for tests and the bench.
    static int idleCount();
    // Deletes the idle synthesizers (any thread); the lent ones are deleted
    // when they come back only if the pool then keeps enough.
    static void releaseIdle();
    // Waits until every returned synthesizer has its successor built, at
    // most `timeoutMs`; false when the time ran out. For tests and the bench.
    static bool waitForRefills(int timeoutMs);

    ~MidiSynthPool();

private:
    friend struct MidiSynthReturn;
    static std::shared_ptr<MidiSynthPool> instance();
    void giveBack(const QString &key, MidiSynth *synth);
    void refillLoop();
    struct Refill;
    void queueRefill(Refill job); // any thread
    // With the mutex held: whether an idle synth of `identity` is wanted, with
    // `coming` more on their way.
    bool keeps(const QString &identity, int coming = 0) const;
    static std::unique_ptr<MidiSynth> build(const QString &soundfont, const MidiRenderSettings &settings,
                                            QString *error);

    struct State;
    std::unique_ptr<State> m_state;
    MidiSynthPool();
};

} // namespace velmora::playback
