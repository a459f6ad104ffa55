#pragma once
// The sound libraries, loaded when first needed instead of linked:
//   libvelmora-pulse.so    the output to the sound server (libpulse), loaded
//                          when the device is first opened (makeDefaultOutput);
//   libvelmora-sdl.so      the SDL2 output, loaded only where that fails (ALSA
//                          without a sound server);
//   libvelmora-formats.so  WAV (and the other formats of libsndfile) and MIDI
//                          through FluidSynth, loaded with the first such file
//                          (openDecoder).
// SDL2, libsndfile and FluidSynth, with the forty-odd libraries they pull in,
// cost about 4 MB resident and a third of the start-up, and a player that has
// only shown its window, or loaded a list of MP3 files, needs none of them;
// one playing MP3 files needs SDL2 only. MP3 decoding and rate conversion stay
// in the program: they are small.
//
// Programs that link a library (tests, benchmarks, fuzzers) share one copy
// with the engine: loading a library already loaded gives that library.
//
// Any thread; the first call loads, the others wait for it.

#include <QString>

namespace velmora::playback {

class AudioOutput;
class Decoder;

// What libvelmora-pulse.so exports, by velmora_pulse_entry_points().
struct PulseLibraryEntryPoints
{
    static constexpr int kVersion = 1;
    int version;
    // A closed output to the sound server.
    AudioOutput *(*makeOutput)();
};

// What libvelmora-sdl.so exports, by velmora_sdl_entry_points().
struct SdlLibraryEntryPoints
{
    // Changes whenever this table does, so a stale library is refused.
    static constexpr int kVersion = 1;
    int version;
    // A closed SDL2 output.
    AudioOutput *(*makeOutput)();
};

// What libvelmora-formats.so exports, by velmora_formats_entry_points().
struct FormatsLibraryEntryPoints
{
    static constexpr int kVersion = 2;
    int version;
    // SndfileDecoder::open, MidiDecoder::open and VorbisFileDecoder::open;
    // null on failure, with `error` set.
    Decoder *(*openSndfile)(const QString &path, QString *error);
    Decoder *(*openMidi)(const QString &path, const QString &soundfont, QString *error);
    Decoder *(*openVorbis)(const QString &path, QString *error);
};

// The entry points, the library loaded on the first call: from the program's
// folder's ../lib/<multiarch triplet>/velmora-player/, else wherever the dynamic loader finds it.
// Null when it cannot be loaded; `why` then says why (and standard error is
// told once).
const PulseLibraryEntryPoints *pulseLibrary(QString *why = nullptr);
const SdlLibraryEntryPoints *sdlLibrary(QString *why = nullptr);
const FormatsLibraryEntryPoints *formatsLibrary(QString *why = nullptr);

} // namespace velmora::playback

extern "C" const velmora::playback::PulseLibraryEntryPoints *velmora_pulse_entry_points();
extern "C" const velmora::playback::SdlLibraryEntryPoints *velmora_sdl_entry_points();
extern "C" const velmora::playback::FormatsLibraryEntryPoints *velmora_formats_entry_points();
