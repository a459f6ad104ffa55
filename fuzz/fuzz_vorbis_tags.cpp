// The Vorbis comment reader (FLAC metadata blocks, Ogg header packets and the
// last page) on arbitrary bytes held in memory: whatever the bytes claim,
// every text is bounded and holds no terminator, and a length is sane.

#include <VorbisComments.h>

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
    const VorbisStream s = readVorbisStream(source);
    check(s.texts.title);
    check(s.texts.artist);
    check(s.texts.album);
    if (s.frames < -1 || s.sampleRate < 0 || (s.frames >= 0 && s.sampleRate == 0))
        std::abort();
    return 0;
}
