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

class MidiTempoMap {
public:
    // Parses an SMF (format 0, 1 or 2, metrical division). Returns nothing and
    // sets `error` for anything else, including SMPTE-timed files (which the
    // synthesizer's player cannot play either).
    static std::optional<MidiTempoMap> parse(const QByteArray& bytes, QString* error);

    int division() const { return m_division; }   // ticks per quarter note
    int64_t endTick() const { return m_endTick; } // tick of the last event of any track
    double durationSeconds() const { return secondsAt(m_endTick); }

    double secondsAt(int64_t tick) const;
    int64_t tickAt(double seconds) const; // the last tick at or before `seconds`

    struct TempoChange {
        int64_t tick;
        int microsecondsPerQuarter;
    };
    const std::vector<TempoChange>& tempoChanges() const { return m_tempo; }

private:
    int m_division = 0;
    int64_t m_endTick = 0;
    std::vector<TempoChange> m_tempo; // sorted by tick, first entry at tick 0
};

} // namespace velmora::playback
