// The FLAC decoder (libsndfile) on arbitrary bytes named .flac.

#include "DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::exerciseDecoder(data, size, "flac", QString());
    return 0;
}
