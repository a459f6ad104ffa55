// The newer-tag readers (ID3v2 at the start and at the end, APE) on arbitrary
// bytes held in memory: no file is written, so each input is cheap. Whatever
// the bytes claim, every text is bounded and holds no terminator.

#include "FuzzSupport.h"

#include <NewerTags.h>

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const MemoryBytes source(data, size);
    const TagTexts texts = readNewerTags(source);
    fuzzsupport::checkTagText(texts.title, kMaxTagTextBytes);
    fuzzsupport::checkTagText(texts.artist, kMaxTagTextBytes);
    fuzzsupport::checkTagText(texts.album, kMaxTagTextBytes);
    return 0;
}
