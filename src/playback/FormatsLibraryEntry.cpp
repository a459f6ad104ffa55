// The one symbol libvelmora-formats.so exports for the program that loads it.
#include "AudioLibrary.h"
#include "MidiDecoder.h"
#include "SndfileDecoder.h"
#include "VorbisFileDecoder.h"

using namespace velmora::playback;

// C linkage and default visibility let the loading program find this function by its plain name.
extern "C" __attribute__((visibility("default"))) const FormatsLibraryEntryPoints *velmora_formats_entry_points()
{
    // Built once, on the first call, and kept until the process ends. Each call returns the same
    // table.
    static const FormatsLibraryEntryPoints points{
        FormatsLibraryEntryPoints::kVersion,
        [](const QString &path, QString *error) -> Decoder * { return SndfileDecoder::open(path, error).release(); },
        [](const QString &path, const QString &soundfont, QString *error) -> Decoder * {
            // release() hands the decoder to the caller as a raw pointer, and the caller takes
            // ownership of it.
            return MidiDecoder::open(path, soundfont, error).release();
        },
        [](const QString &path, QString *error) -> Decoder * { return VorbisFileDecoder::open(path, error).release(); },
    };
    return &points;
}
