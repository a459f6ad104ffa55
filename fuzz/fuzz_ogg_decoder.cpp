// The Ogg decoders on arbitrary bytes named .ogg: Vorbis streams go to
// libvorbisfile, Opus (and anything else) to libsndfile, by the first packet.

#include "DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::exerciseDecoder(data, size, "ogg", QString());
    return 0;
}
