#pragma once
// Our own reading of a Standard MIDI File's timing: the division, every tempo
// change and the tick of the last event. It gives the exact duration and maps
// seconds to ticks for seeking. It never trusts the bytes: any malformed or
// truncated structure is reported, not read past.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::playback {

class MidiTempoMap
{
public:
    // A file is refused, before the synthesizer's player loads it, when it
    // holds more events than any song has: that player keeps each event in a
    // block of about 48 bytes, so half a million events are some 24 MB, and
    // every tempo change also costs a lookup in durations and seeks. Real
    // songs stay far below both (a dense orchestral file: some 100,000 events
    // and a few hundred tempo changes).
    static constexpr int64_t kMaxEvents = 500'000;
    static constexpr int kMaxTempoChanges = 20'000;
    // How the error of a file refused for these limits begins.
    static constexpr const char *kTooComplex = "MIDI file too complex to play: ";

    // Parses an SMF (format 0, 1 or 2, metrical division). Returns nothing and
    // sets `error` for anything else, including SMPTE-timed files (which the
    // synthesizer's player cannot play either) and files past the limits
    // above. Reading stops at the first event past a limit.
    static std::optional<MidiTempoMap> parse(const QByteArray &bytes, QString *error);

    int division() const { return m_division; } // ticks per quarter note
    int64_t endTick() const { return m_endTick; } // tick of the last event of any track
    double durationSeconds() const { return secondsAt(m_endTick); }

    double secondsAt(int64_t tick) const;
    int64_t tickAt(double seconds) const; // the last tick at or before `seconds`

    struct TempoChange
    {
        int64_t tick;
        int microsecondsPerQuarter;
    };
    const std::vector<TempoChange> &tempoChanges() const { return m_tempo; }

private:
    int m_division = 0;
    int64_t m_endTick = 0;
    std::vector<TempoChange> m_tempo; // sorted by tick, first entry at tick 0
};

} // namespace velmora::playback
