// The newer-tag readers (ID3v2 at the start and at the end, APE) on arbitrary
// bytes held in memory: no file is written, so each input is cheap. Whatever
// the bytes claim, every text is bounded and holds no terminator.

#include <NewerTags.h>

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const QString &text)
{
    if (text.size() > qsizetype(kMaxTagTextBytes) || text.contains(QChar(u'\0')))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const MemoryBytes source(data, size);
    const TagTexts texts = readNewerTags(source);
    check(texts.title);
    check(texts.artist);
    check(texts.album);
    return 0;
}
