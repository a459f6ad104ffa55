// The MIDI decoder wrapper (our tempo map driving FluidSynth) on arbitrary
// bytes named .mid, rendered with a tiny soundfont made at start-up.

#include "DecoderFuzz.h"
#include "TinySoundfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString soundfont = [] {
        const std::string sf = fuzzsupport::tinySoundfont();
        const std::string path = fuzzsupport::scratchDir() + "/tiny.sf2";
        fuzzsupport::writeFile(path, reinterpret_cast<const uint8_t *>(sf.data()), sf.size());
        return fuzzsupport::qpath(path);
    }();
    fuzzsupport::exerciseDecoder(data, size, "mid", soundfont);
    return 0;
}
