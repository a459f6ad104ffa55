#pragma once
// The part every decoder target shares: the input becomes a file with the
// format's extension, is opened through openDecoder, and then read and sought
// the way the engine does, with the length and seek arithmetic checked on the
// way. Reads are bounded, so a stream that claims hours costs no more than a
// short one.

#include "FuzzSupport.h"

#include <Decoder.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace fuzzsupport {

inline void exerciseDecoder(const uint8_t *data, size_t size, const char *extension, const QString &soundfont)
{
    using namespace velmora::playback;
    static const std::string path = scratchDir() + "/input." + extension;
    writeFile(path, data, size);

    OpenResult opened = openDecoder(qpath(path), [&] { return soundfont; });
    // VELMORA_FUZZ_VERBOSE=1 tells, per input, whether it opened and why not.
    static const bool verbose = std::getenv("VELMORA_FUZZ_VERBOSE") != nullptr;
    if (verbose)
        std::fprintf(stderr, "open: %s\n", opened.decoder ? "ok" : qPrintable(opened.message));
    if (!opened.decoder) {
        if (opened.error == OpenError::None || opened.message.isEmpty())
            std::abort(); // a failure always has a reason
        return;
    }
    Decoder &d = *opened.decoder;
    const AudioFormat format = d.format();
    const int64_t length = d.length();
    if (format.sampleRate <= 0 || format.channels < 1 || length <= 0)
        std::abort();

    constexpr long kChunk = 256;
    constexpr long kMaxFramesPerPass = 8 * kChunk;
    // One frame more than asked for, filled with a marker that must survive.
    std::vector<float> buffer(size_t(kChunk + 1) * size_t(format.channels), 1234.5f);
    auto readSome = [&] {
        long total = 0;
        while (total < kMaxFramesPerPass) {
            const long n = d.read(buffer.data(), kChunk);
            if (n < 0 || n > kChunk)
                std::abort();
            if (buffer[size_t(kChunk) * size_t(format.channels)] != 1234.5f)
                std::abort(); // wrote past the frames it was given
            for (long i = 0; i < n * format.channels; ++i)
                if (std::isnan(buffer[size_t(i)]))
                    std::abort();
            if (n == 0)
                break;
            total += n;
        }
    };

    readSome();
    // The engine's seeks: the middle, near the end, the end, past both ends.
    const uint8_t pick = size ? data[size - 1] : 0;
    for (int64_t target : {length / 2, length - 1 - pick, length, length + 1000, int64_t(-5), int64_t(pick) * 37}) {
        d.seek(target);
        readSome();
    }
}

} // namespace fuzzsupport
