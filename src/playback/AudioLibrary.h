#pragma once
// The audio library, libvelmora-audio.so: the SDL2 output, WAV (and the other
// formats of libsndfile) and MIDI through FluidSynth. Those three and the
// forty-odd libraries they pull in cost about 4 MB resident and a third of the
// start-up, and a player that has only shown its window, or loaded a list of
// MP3 files, needs none of them. So the player does not link the library: it
// loads it the first time the sound device is opened (makeDefaultOutput) or a
// WAV or MIDI file is (openDecoder). MP3 decoding and rate conversion stay in
// the program; they are small.
//
// Programs that link the library (tests, benchmarks, fuzzers) share one copy
// with the engine: loading a library already loaded gives that library.
//
// Any thread; the first call loads, the others wait for it.

#include <QString>

namespace velmora::playback {

class AudioOutput;
class Decoder;

struct AudioLibraryEntryPoints {
    // Changes whenever this table does, so a stale library is refused.
    static constexpr int kVersion = 1;
    int version;
    // A closed SDL2 output.
    AudioOutput* (*makeOutput)();
    // SndfileDecoder::open and MidiDecoder::open; null on failure, with `error` set.
    Decoder* (*openSndfile)(const QString& path, QString* error);
    Decoder* (*openMidi)(const QString& path, const QString& soundfont, QString* error);
};

// The library's entry points, loaded on the first call: from the program's
// folder's ../lib/velmora-player/, else wherever the dynamic loader finds it.
// Null when it cannot be loaded; `why` then says why (and standard error is
// told once).
const AudioLibraryEntryPoints* audioLibrary(QString* why = nullptr);

} // namespace velmora::playback

// What the library exports; audioLibrary() looks it up by this name.
extern "C" const velmora::playback::AudioLibraryEntryPoints* velmora_audio_entry_points();
