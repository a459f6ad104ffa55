// The one symbol libvelmora-sdl.so exports for the program that loads it.
#include "AudioLibrary.h"
#include "SdlAudioOutput.h"

using namespace velmora::playback;

extern "C" __attribute__((visibility("default"))) const SdlLibraryEntryPoints *velmora_sdl_entry_points()
{
    static const SdlLibraryEntryPoints points{
        SdlLibraryEntryPoints::kVersion,
        []() -> AudioOutput * { return new SdlAudioOutput; },
    };
    return &points;
}
