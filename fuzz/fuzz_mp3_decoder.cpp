// The MPEG decoder wrapper (mpg123) on arbitrary bytes named .mp3.

#include "DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::exerciseDecoder(data, size, "mp3", QString());
    return 0;
}
