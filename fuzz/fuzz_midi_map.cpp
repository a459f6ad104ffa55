// Our MIDI file reader on arbitrary bytes: the tempo map, the duration, and
// the mapping between seconds and ticks used for seeking.

#include <MidiTempoMap.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using velmora::playback::MidiTempoMap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto map = MidiTempoMap::parse(bytes, &error);
    if (!map) {
        if (error.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    if (map->division() <= 0 || map->endTick() < 0 || map->tempoChanges().empty()
        || map->tempoChanges().front().tick != 0)
        std::abort();
    int64_t previousTick = -1;
    for (const auto &change : map->tempoChanges()) {
        if (change.tick <= previousTick || change.microsecondsPerQuarter <= 0)
            std::abort();
        previousTick = change.tick;
    }

    const double duration = map->durationSeconds();
    if (!std::isfinite(duration) || duration < 0)
        std::abort();
    // Seconds grow with ticks, and going back from seconds never passes the tick.
    double previous = 0;
    for (int step = 0; step <= 16; ++step) {
        const int64_t tick = map->endTick() / 16 * step;
        const double seconds = map->secondsAt(tick);
        if (!std::isfinite(seconds) || seconds < previous)
            std::abort();
        previous = seconds;
        const int64_t back = map->tickAt(seconds);
        if (back < 0 || back > tick + 1)
            std::abort();
    }
    for (double seconds : {-1.0, 0.0, 0.5, duration / 3, duration, duration + 60})
        if (map->tickAt(seconds) < 0)
            std::abort();
    return 0;
}
