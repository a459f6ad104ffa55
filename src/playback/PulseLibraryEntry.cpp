// The one symbol libvelmora-pulse.so exports for the program that loads it.
#include "AudioLibrary.h"
#include "PulseAudioOutput.h"

using namespace velmora::playback;

extern "C" __attribute__((visibility("default"))) const PulseLibraryEntryPoints *velmora_pulse_entry_points()
{
    static const PulseLibraryEntryPoints points{
        PulseLibraryEntryPoints::kVersion,
        []() -> AudioOutput * { return new PulseAudioOutput; },
    };
    return &points;
}
