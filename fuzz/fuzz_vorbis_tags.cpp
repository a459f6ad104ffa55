// The Vorbis comment reader (FLAC metadata blocks, Ogg header packets and the
// last page) on arbitrary bytes held in memory: whatever the bytes claim,
// every text is bounded and holds no terminator, and a length is sane.

#include "FuzzSupport.h"

#include <VorbisComments.h>

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const MemoryBytes source(data, size);
    const VorbisStream s = readVorbisStream(source);
    fuzzsupport::checkTagText(s.texts.title, kMaxTagTextBytes);
    fuzzsupport::checkTagText(s.texts.artist, kMaxTagTextBytes);
    fuzzsupport::checkTagText(s.texts.album, kMaxTagTextBytes);
    if (s.frames < -1 || s.sampleRate < 0 || (s.frames >= 0 && s.sampleRate == 0))
        std::abort();
    return 0;
}
