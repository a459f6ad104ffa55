// The one symbol the audio library exports for the program that loads it.
#include "AudioLibrary.h"
#include "MidiDecoder.h"
#include "SdlAudioOutput.h"
#include "SndfileDecoder.h"

using namespace velmora::playback;

// Builds the table once as a function-local static, so every call returns the same address.
// Captureless lambdas convert to plain function pointers, and release() gives each decoder to the
// caller, which gets null on failure.
extern "C" __attribute__((visibility("default"))) const AudioLibraryEntryPoints* velmora_audio_entry_points()
{
    static const AudioLibraryEntryPoints points{
        AudioLibraryEntryPoints::kVersion,
        []() -> AudioOutput* { return new SdlAudioOutput; },
        [](const QString& path, QString* error) -> Decoder* { return SndfileDecoder::open(path, error).release(); },
        [](const QString& path, const QString& soundfont, QString* error) -> Decoder* {
            return MidiDecoder::open(path, soundfont, error).release();
        },
    };
    return &points;
}
