/*
 * Builds the General MIDI test songs. Each song adds events to a Timeline by absolute tick, and
 * Timeline::file sorts them, turns them into delta times on one track, adds an end-of-track event
 * and wraps that track in a file at 480 ticks per quarter. pop builds both densePop and hotPop;
 * hot forces channel volume and every velocity to 127. loudnessSongs builds all four songs again
 * on each call.
 */
#include "MidiSongs.h"

#include "Fixtures.h"

#include <algorithm>
#include <cstdint>

namespace fixtures {

namespace {

constexpr int kDivision = 480; // ticks per quarter note

// Events placed by absolute tick, turned into one track at the end. At the
// same tick, note-offs go before note-ons so a repeated key is re-struck.
class Timeline
{
public:
    // The order value breaks ties at one tick: -1 for setup events (program, controllers, tempo),
    // 0 for note-offs and 1, the default, for note-ons. The stable sort keeps events with the same
    // tick and order in the order they were added.
    void add(uint32_t tick, std::vector<uint8_t> bytes, int order = 1)
    {
        m_events.push_back({tick, order, std::move(bytes)});
    }
    void note(uint32_t tick, uint32_t length, int channel, int key, int velocity)
    {
        add(tick, noteOn(0, channel, key, velocity).bytes);
        // At order 0 this note-off sorts before a note-on at the same tick, so a note at tick 0 of
        // length 240 ends before the same key is struck again at 240.
        add(tick + length, noteOff(0, channel, key).bytes, 0);
    }
    QByteArray file(int microsecondsPerQuarter)
    {
        // This is added last, so the stable sort puts it after the order -1 events added earlier
        // at tick 0 but before every note at tick 0.
        add(0, tempo(0, microsecondsPerQuarter).bytes, -1);
        std::stable_sort(m_events.begin(), m_events.end(), [](const Event &a, const Event &b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<MidiEvent> track;
        uint32_t now = 0;
        for (const Event &e : m_events) {
            // The events are sorted by tick, so each delta (this tick minus the previous one) is
            // never negative.
            track.push_back({e.tick - now, e.bytes});
            now = e.tick;
        }
        track.push_back(endOfTrack(0));
        return midiFile(0, kDivision, {track});
    }

private:
    struct Event
    {
        uint32_t tick;
        int order;
        std::vector<uint8_t> bytes;
    };
    std::vector<Event> m_events;
};

void setUpChannel(Timeline &t, int channel, int prog, int volume, int expression, int pan)
{
    // The controllers are 7 for volume, 11 for expression and 10 for pan, and order -1 places them
    // all before the first notes.
    t.add(0, program(0, channel, prog).bytes, -1);
    t.add(0, control(0, channel, 7, volume).bytes, -1);
    t.add(0, control(0, channel, 11, expression).bytes, -1);
    t.add(0, control(0, channel, 10, pan).bytes, -1);
    t.add(0, control(0, channel, 91, 40).bytes, -1); // some reverb, as arrangers usually send
}

QByteArray pop(bool hot)
{
    Timeline t;
    const int volume = hot ? 127 : 100;
    const int expression = 127;
    auto vel = [hot](int v) { return hot ? 127 : v; };
    enum { Bass = 0, Piano = 1, Pad = 2, Lead = 3, Drums = 9 };
    setUpChannel(t, Bass, 33, volume, expression, 64); // fingered bass
    setUpChannel(t, Piano, 0, volume, expression, 44); // grand piano
    setUpChannel(t, Pad, 48, volume, expression, 84); // string ensemble
    setUpChannel(t, Lead, 80, volume, expression, 64); // square lead
    // The drum channel (index 9) gets volume, expression and reverb, but no program or pan.
    t.add(0, control(0, Drums, 7, volume).bytes, -1);
    t.add(0, control(0, Drums, 11, expression).bytes, -1);
    t.add(0, control(0, Drums, 91, 40).bytes, -1);

    // C G Am F, as roots above C and triads above the root.
    const int roots[] = {0, 7, 9, 5};
    const int triads[][3] = {{0, 4, 7}, {0, 4, 7}, {0, 3, 7}, {0, 4, 7}};
    const int melody[] = {7, 9, 7, 4, 2, 4, 7, 12}; // scale steps above the chord root, per eighth
    const uint32_t bar = 4 * kDivision, eighth = kDivision / 2;
    for (int b = 0; b < 16; ++b) {
        const uint32_t start = uint32_t(b) * bar;
        const int root = roots[b % 4];
        const int *triad = triads[b % 4];
        for (int e = 0; e < 8; ++e) {
            const uint32_t at = start + uint32_t(e) * eighth;
            // The bass plays the root in the octave from 36 and jumps an octave on eighths 3 and
            // 7. Each note is 20 ticks short of an eighth, so the notes are detached.
            t.note(at, eighth - 20, Bass, 36 + root + (e % 4 == 3 ? 12 : 0), vel(100));
            // The modulo keeps the lead within the octave from 72; for example bar 1 (root 7),
            // eighth 0 uses melody[1] = 9, and (7 + 9) % 12 = 4 gives key 76.
            t.note(at, eighth - 20, Lead, 72 + (root + melody[(e + b) % 8]) % 12, vel(105));
            t.note(at, 60, Drums, 42, vel(e % 2 ? 85 : 95)); // closed hi-hat
        }
        for (int q = 0; q < 4; ++q) {
            const uint32_t at = start + uint32_t(q) * kDivision;
            for (int k = 0; k < 3; ++k)
                t.note(at, kDivision - 40, Piano, 60 + (root + triad[k]) % 12, vel(95));
            t.note(at, 60, Drums, q % 2 ? 38 : 36, vel(q % 2 ? 105 : 110)); // kick on 1 and 3, snare on 2 and 4
        }
        // This extra kick falls at tick 1200 of the bar, halfway between beats 3 and 4.
        t.note(start + 5 * eighth, 60, Drums, 36, vel(100));
        if (b % 4 == 0)
            t.note(start, 60, Drums, 49, vel(110)); // crash
        for (int k = 0; k < 3; ++k)
            t.note(start, bar - 20, Pad, 55 + (root + triad[k]) % 12, vel(90));
    }
    // 500000 µs per quarter is 120 bpm, so 16 bars of 4 quarters last 32 s.
    return t.file(500000);
}

} // namespace

QByteArray sparseScale()
{
    Timeline t;
    t.add(0, program(0, 0, 0).bytes, -1);
    const int steps[] = {0, 2, 4, 5, 7, 9, 11, 12, 11, 9, 7, 5, 4, 2, 0};
    uint32_t at = 0;
    for (int s : steps) {
        t.note(at, kDivision / 2, 0, 60 + s, 80);
        at += kDivision;
    }
    // At 100 bpm, the 15 steps, one quarter apart, take 9 s.
    return t.file(600000);
}

QByteArray chorale()
{
    Timeline t;
    t.add(0, program(0, 0, 0).bytes, -1);
    t.add(0, program(0, 1, 48).bytes, -1);
    // Bass, tenor, alto, soprano: I IV V I vi ii V I, then I IV V I.
    const int chords[][4] = {{48, 55, 64, 72}, {53, 57, 65, 72}, {43, 55, 62, 71}, {48, 55, 64, 72},
                             {45, 57, 64, 72}, {50, 57, 65, 74}, {43, 55, 62, 71}, {48, 52, 60, 67},
                             {48, 55, 64, 76}, {53, 60, 65, 77}, {43, 59, 62, 74}, {48, 55, 64, 72}};
    uint32_t at = 0;
    for (const auto &chord : chords) {
        for (int key : chord)
            for (int channel : {0, 1})
                t.note(at, 2 * kDivision - 30, channel, key, 80);
        // Each of the 12 chords lasts two quarters of 0.75 s, 18 s in all. Every key sounds on
        // channel 0 and also on channel 1 (program 48).
        at += 2 * kDivision;
    }
    return t.file(750000);
}

QByteArray densePop() { return pop(false); }
QByteArray hotPop() { return pop(true); }

std::vector<MidiSong> loudnessSongs()
{
    return {{"sparse_scale", sparseScale()}, {"chorale", chorale()}, {"dense_pop", densePop()}, {"hot_pop", hotPop()}};
}

} // namespace fixtures
