/*
 * Reads a Standard MIDI File's header and track chunks through a bounds-checked cursor, walking
 * every event only for its delta time and length, and keeps the tempo meta events and the tick of
 * the latest event. parse runs readTrack once per MTrk chunk with one shared Counts, so the event
 * limit applies to the whole file. It then sorts and merges the tempo changes into a list that
 * starts at tick 0. secondsAt and tickAt walk that list segment by segment, each segment timed by
 * its own tempo and the division.
 */
#include "MidiTempoMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora::playback {

namespace {

constexpr int kDefaultTempo = 500000; // microseconds per quarter note (120 bpm)

// A cursor over one track's bytes: every read checks the end first, so a truncated event yields
// false instead of reading past the chunk.
class Reader
{
public:
    Reader(const uint8_t *data, size_t size) : m_p(data), m_end(data + size) { }
    bool atEnd() const { return m_p >= m_end; }
    size_t left() const { return size_t(m_end - m_p); }
    bool byte(uint8_t &v)
    {
        if (atEnd())
            return false;
        v = *m_p++;
        return true;
    }
    bool skip(size_t n)
    {
        if (n > left())
            return false;
        m_p += n;
        return true;
    }
    // Variable-length quantity: at most four bytes, seven bits each.
    bool varlen(uint32_t &v)
    {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!byte(b))
                return false;
            // Seven bits per byte, and a set high bit means more bytes follow: the bytes 0x81 0x00
            // give 128.
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    const uint8_t *here() const { return m_p; }

private:
    const uint8_t *m_p;
    const uint8_t *m_end;
};

uint32_t be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }

// Events and tempo changes met so far in the whole file.
struct Counts
{
    int64_t events = 0;
    bool overLimit = false;
};

// Reads one track's events; collects tempo changes and returns the tick of its
// last event. Stops with `counts.overLimit` set at the first event past the
// file's limits.
bool readTrack(Reader r, std::vector<MidiTempoMap::TempoChange> &tempo, int64_t &lastTick, Counts &counts,
               QString &error)
{
    // Delta times add up from zero in each track; running holds the last channel status byte, for
    // events that leave it out.
    int64_t tick = 0;
    uint8_t running = 0;
    while (!r.atEnd()) {
        // Counted before the event is read and across all tracks, so reading stops at the file's
        // 500,001st event, however the events are split into tracks.
        if (++counts.events > MidiTempoMap::kMaxEvents) {
            counts.overLimit = true;
            error = QStringLiteral("more than %L1 events").arg(MidiTempoMap::kMaxEvents);
            return false;
        }
        uint32_t delta;
        if (!r.varlen(delta)) {
            error = QStringLiteral("bad delta time");
            return false;
        }
        tick += delta;
        uint8_t status;
        if (!r.byte(status)) {
            error = QStringLiteral("track ends inside an event");
            return false;
        }
        if (status == 0xFF) {
            uint8_t type;
            uint32_t len;
            // len is checked against what is left, so the three tempo bytes read below and the
            // skip after them stay inside the chunk.
            if (!r.byte(type) || !r.varlen(len) || len > r.left()) {
                error = QStringLiteral("bad meta event");
                return false;
            }
            if (type == 0x51 && len == 3) {
                const uint8_t *p = r.here();
                const int us = p[0] << 16 | p[1] << 8 | p[2];
                // A tempo of zero is dropped, which keeps every stored segment's seconds per tick
                // above zero for tickAt's division.
                if (us > 0) {
                    if (tempo.size() >= size_t(MidiTempoMap::kMaxTempoChanges)) {
                        counts.overLimit = true;
                        error = QStringLiteral("more than %L1 tempo changes").arg(MidiTempoMap::kMaxTempoChanges);
                        return false;
                    }
                    tempo.push_back({tick, us});
                }
            }
            r.skip(len);
            lastTick = tick;
            if (type == 0x2F)
                return true; // end of track; anything after it is ignored
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            if (!r.varlen(len) || !r.skip(len)) {
                error = QStringLiteral("bad system exclusive event");
                return false;
            }
            lastTick = tick;
            continue;
        }
        size_t dataBytes;
        // Program change (0xC_) and channel pressure (0xD_) carry one data byte; the other channel
        // messages carry two.
        if (status & 0x80) {
            if (status >= 0xF0) {
                error = QStringLiteral("system message inside a track");
                return false;
            }
            running = status;
            dataBytes = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 1 : 2;
        } else {
            // With running status 0x90, a byte 0x3C is the note number, so only the velocity byte
            // is left to skip.
            if (!running) {
                error = QStringLiteral("data byte without a running status");
                return false;
            }
            // The status byte was the first data byte.
            dataBytes = ((running & 0xF0) == 0xC0 || (running & 0xF0) == 0xD0) ? 0 : 1;
        }
        if (!r.skip(dataBytes)) {
            error = QStringLiteral("track ends inside an event");
            return false;
        }
        lastTick = tick;
    }
    return true; // a track without an end-of-track event is tolerated
}

} // namespace

std::optional<MidiTempoMap> MidiTempoMap::parse(const QByteArray &bytes, QString *error)
{
    // Errors from this lambda begin with "not a playable MIDI file: "; only the limit errors below
    // begin with kTooComplex instead.
    auto fail = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("not a playable MIDI file: ") + why;
        return std::optional<MidiTempoMap>();
    };
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const size_t size = size_t(bytes.size());
    if (size < 14 || std::memcmp(data, "MThd", 4) != 0)
        return fail(QStringLiteral("no MThd header"));
    const uint32_t headerLen = be32(data + 4);
    // size is at least 14 here, so size - 8 cannot wrap; a header longer than 6 bytes is accepted,
    // and pos steps over its extra bytes.
    if (headerLen < 6 || headerLen > size - 8)
        return fail(QStringLiteral("bad header length"));
    const int format = be16(data + 8);
    const int tracks = be16(data + 10);
    const int division = be16(data + 12);
    if (format > 2)
        return fail(QStringLiteral("unknown format %1").arg(format));
    if (division & 0x8000)
        return fail(QStringLiteral("SMPTE time division"));
    if (division == 0)
        return fail(QStringLiteral("zero time division"));

    MidiTempoMap map;
    map.m_division = division;
    std::vector<TempoChange> tempo;
    int64_t endTick = 0;
    int found = 0;
    Counts counts;
    size_t pos = 8 + headerLen;
    // Chunks other than MTrk are stepped over and not counted; reading stops once the header's
    // track count is met, and any later bytes are ignored.
    while (found < tracks && pos + 8 <= size) {
        const uint32_t len = be32(data + pos + 4);
        if (len > size - pos - 8)
            return fail(QStringLiteral("track %1 is cut short").arg(found + 1));
        if (std::memcmp(data + pos, "MTrk", 4) == 0) {
            int64_t last = 0;
            QString why;
            if (!readTrack(Reader(data + pos + 8, len), tempo, last, counts, why)) {
                if (counts.overLimit) {
                    if (error)
                        *error = QLatin1String(kTooComplex) + why;
                    return std::nullopt;
                }
                return fail(QStringLiteral("track %1: %2").arg(found + 1).arg(why));
            }
            endTick = std::max(endTick, last);
            ++found;
        }
        pos += 8 + len;
    }
    if (found == 0 || found < tracks)
        return fail(QStringLiteral("%1 of %2 tracks present").arg(found).arg(tracks));

    // The stable sort keeps file order among changes at one tick, so in the merge below the one
    // read last wins; a change at tick 0 replaces the default 120 bpm entry.
    std::stable_sort(tempo.begin(), tempo.end(),
                     [](const TempoChange &a, const TempoChange &b) { return a.tick < b.tick; });
    map.m_tempo.push_back({0, kDefaultTempo});
    for (const TempoChange &t : tempo) {
        if (t.tick == map.m_tempo.back().tick)
            map.m_tempo.back() = t; // the later one at the same tick wins
        else
            map.m_tempo.push_back(t);
    }
    map.m_endTick = endTick;
    return map;
}

double MidiTempoMap::secondsAt(int64_t tick) const
{
    // Each segment adds ticks × microseconds per quarter / (1e6 × division): with division 480 and
    // a change from 500000 to 250000 at tick 960, tick 1440 gives 960 ticks for 1.0 s plus 480
    // ticks for 0.25 s, so 1.25 s. Ticks at or before 0 give 0.
    double seconds = 0;
    for (size_t i = 0; i < m_tempo.size(); ++i) {
        const int64_t from = m_tempo[i].tick;
        if (tick <= from)
            break;
        const int64_t to = (i + 1 < m_tempo.size()) ? std::min(tick, m_tempo[i + 1].tick) : tick;
        seconds += double(to - from) * m_tempo[i].microsecondsPerQuarter / (1e6 * m_division);
    }
    return seconds;
}

int64_t MidiTempoMap::tickAt(double seconds) const
{
    if (seconds <= 0)
        return 0;
    // start is the time at which segment i begins; the last segment has no end, so any later time
    // falls in it.
    double start = 0;
    for (size_t i = 0; i < m_tempo.size(); ++i) {
        const double secondsPerTick = m_tempo[i].microsecondsPerQuarter / (1e6 * m_division);
        const bool last = i + 1 == m_tempo.size();
        const double segment = last ? 0 : double(m_tempo[i + 1].tick - m_tempo[i].tick) * secondsPerTick;
        if (last || seconds < start + segment)
            return m_tempo[i].tick + int64_t(std::floor((seconds - start) / secondsPerTick + 1e-9));
        start += segment;
    }
    return 0;
}

} // namespace velmora::playback
