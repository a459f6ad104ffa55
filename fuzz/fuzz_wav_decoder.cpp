// The sound-file decoder wrapper (libsndfile) on arbitrary bytes named .wav.

#include "DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::exerciseDecoder(data, size, "wav", QString());
    return 0;
}
