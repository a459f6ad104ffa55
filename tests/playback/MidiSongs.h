#pragma once
// General MIDI songs of different density, assembled on the spot, for
// measuring how loud the MIDI decoder plays. Each is one format-0 track.

#include <QByteArray>

#include <vector>

namespace fixtures {

// One piano voice: a C major scale up and down, detached quarter notes at
// velocity 80, 100 bpm. About 9 s.
QByteArray sparseScale();

// A four-part chorale: every part on piano and doubled by strings, half-note
// chords at velocity 80, 80 bpm. 18 s.
QByteArray chorale();

// A pop arrangement, 16 bars at 120 bpm (32 s): drums on channel 10, bass in
// eighths, piano chords in quarters, a string pad and a square lead in
// eighths, velocities 85 to 110, channel volumes at the General MIDI default.
QByteArray densePop();

// densePop with every channel's volume and expression at 127 and every
// velocity at 127: as loud as General MIDI gets at that density.
QByteArray hotPop();

struct MidiSong
{
    const char *name;
    QByteArray bytes;
};
// All of the above, quietest first.
std::vector<MidiSong> loudnessSongs();

} // namespace fixtures
