#include "VorbisComments.h"

#include "TagFile.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Bounds on what hostile headers can make the reader walk: FLAC metadata
// blocks, comments, and Ogg pages of the header packets (cover art in the
// comments spans pages; past this the comments found so far are kept).
constexpr int kMaxFlacBlocks = 1024;
constexpr quint32 kMaxComments = 100000;
constexpr int kMaxHeaderPages = 1024;
// An Ogg page is at most 27 + 255 + 255 * 255 bytes.
constexpr qint64 kMaxOggPage = 27 + 255 + 255 * 255;

quint32 littleEndian32(const unsigned char *b) { return b[0] | (b[1] << 8) | (b[2] << 16) | (quint32(b[3]) << 24); }
quint32 bigEndian24(const unsigned char *b) { return (b[0] << 16) | (b[1] << 8) | b[2]; }

// Where the comment parser gets its bytes: one span of the file (FLAC) or a
// packet spread over Ogg pages.
class CommentBytes
{
public:
    virtual ~CommentBytes() = default;
    // Exactly `count` bytes, or false.
    virtual bool read(unsigned char *out, std::size_t count) = 0;
    virtual bool skip(quint64 count) = 0;
};

class SpanBytes final : public CommentBytes
{
public:
    SpanBytes(ByteWindow &window, qint64 at, qint64 end) : m_window(window), m_at(at), m_end(end) { }
    bool read(unsigned char *out, std::size_t count) override
    {
        if (qint64(count) > m_end - m_at)
            return false;
        if (count != 0) {
            const unsigned char *p = m_window.at(m_at, count);
            if (!p)
                return false;
            std::memcpy(out, p, count);
        }
        m_at += qint64(count);
        return true;
    }
    bool skip(quint64 count) override
    {
        if (count > quint64(m_end - m_at))
            return false;
        m_at += qint64(count);
        return true;
    }

private:
    ByteWindow &m_window;
    qint64 m_at, m_end;
};

// The packets of the first logical stream of an Ogg source, read in order.
// Pages of other streams are passed over; no checksum is checked.
class OggPackets final : public CommentBytes
{
public:
    explicit OggPackets(ByteWindow &window) : m_window(window) { }

    // Loads the first page; false when the source starts with no Ogg page.
    bool start()
    {
        if (!loadPage(0))
            return false;
        m_serial = m_pageSerial;
        return true;
    }
    quint32 serial() const { return m_serial; }

    bool read(unsigned char *out, std::size_t count) override { return readUpTo(out, count) == count; }
    // Up to `count` bytes, fewer where the packet or the source ends.
    std::size_t readUpTo(unsigned char *out, std::size_t count)
    {
        std::size_t done = 0;
        while (done < count && segmentHasBytes()) {
            const std::size_t take = std::min<std::size_t>(count - done, std::size_t(m_lacing[m_segment] - m_used));
            const unsigned char *p = m_window.at(m_segmentAt + m_used, take);
            if (!p)
                break;
            std::memcpy(out + done, p, take);
            done += take;
            m_used += int(take);
        }
        return done;
    }
    bool skip(quint64 count) override
    {
        while (count > 0) {
            if (!segmentHasBytes())
                return false;
            const quint64 take = std::min<quint64>(count, quint64(m_lacing[m_segment] - m_used));
            count -= take;
            m_used += int(take);
        }
        return true;
    }
    // Moves to the first byte of the next packet.
    bool nextPacket()
    {
        for (;;) {
            if (m_segment >= m_segments && !nextPage())
                return false;
            const int length = m_lacing[m_segment];
            m_segmentAt += length;
            ++m_segment;
            m_used = 0;
            if (length < 255)
                return m_segment < m_segments || nextPage();
        }
    }

private:
    // True when the packet has a byte left; moves on to the next segment (and
    // page) when this one is used up and the packet goes on.
    bool segmentHasBytes()
    {
        for (;;) {
            if (m_segment >= m_segments && !nextPage())
                return false;
            const int length = m_lacing[m_segment];
            if (m_used < length)
                return true;
            if (length < 255)
                return false; // the packet ends here
            m_segmentAt += length;
            ++m_segment;
            m_used = 0;
        }
    }
    bool nextPage()
    {
        do {
            if (++m_pages > kMaxHeaderPages || !loadPage(m_nextPage))
                return false;
        } while (m_pageSerial != m_serial);
        return true;
    }
    bool loadPage(qint64 at)
    {
        const unsigned char *h = m_window.at(at, 27);
        if (!h || std::memcmp(h, "OggS", 4) != 0 || h[4] != 0)
            return false;
        m_pageSerial = littleEndian32(h + 14);
        m_segments = h[26];
        const unsigned char *table = m_window.at(at + 27, std::size_t(m_segments));
        if (m_segments && !table)
            return false;
        std::copy(table, table + m_segments, m_lacing);
        qint64 body = 0;
        for (int i = 0; i < m_segments; ++i)
            body += m_lacing[i];
        m_segmentAt = at + 27 + m_segments;
        m_nextPage = m_segmentAt + body;
        m_segment = 0;
        m_used = 0;
        return true;
    }

    ByteWindow &m_window;
    quint32 m_serial = 0, m_pageSerial = 0;
    unsigned char m_lacing[255] = {};
    int m_segments = 0, m_segment = 0, m_used = 0; // bytes of the current segment read
    qint64 m_segmentAt = 0, m_nextPage = 0;
    int m_pages = 0;
};

bool keyIs(const unsigned char *key, std::size_t available, const char *wanted)
{
    const std::size_t n = std::strlen(wanted);
    if (available < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = key[i];
        if ((c >= 'a' && c <= 'z' ? c - 32 : c) != static_cast<unsigned char>(wanted[i]))
            return false;
    }
    return true;
}

// A comment block: vendor text, count, then "KEY=value" texts, each behind
// its 32-bit little-endian length.
void readComments(CommentBytes &bytes, TagTexts &texts)
{
    unsigned char word[4];
    if (!bytes.read(word, 4) || !bytes.skip(littleEndian32(word)) || !bytes.read(word, 4))
        return;
    const quint32 count = std::min(littleEndian32(word), kMaxComments);
    struct Wanted
    {
        const char *key;
        QString *text;
    };
    const Wanted wanted[] = {{"TITLE=", &texts.title}, {"ARTIST=", &texts.artist}, {"ALBUM=", &texts.album}};
    std::vector<unsigned char> value;
    for (quint32 i = 0; i < count && !texts.complete(); ++i) {
        if (!bytes.read(word, 4))
            return;
        quint64 left = littleEndian32(word);
        unsigned char key[7];
        const std::size_t keyBytes = std::size_t(std::min<quint64>(left, sizeof key));
        if (!bytes.read(key, keyBytes))
            return;
        left -= keyBytes;
        for (const Wanted &w : wanted) {
            const std::size_t keyLength = std::strlen(w.key);
            if (!keyIs(key, keyBytes, w.key) || !w.text->isEmpty())
                continue;
            // The key's read may have taken the value's first byte.
            value.assign(key + keyLength, key + keyBytes);
            const std::size_t more = std::size_t(std::min<quint64>(left, kMaxTagTextBytes - value.size()));
            value.resize(value.size() + more);
            if (!bytes.read(value.data() + value.size() - more, more))
                return;
            left -= more;
            const auto nul = std::find(value.begin(), value.end(), 0);
            *w.text = QString::fromUtf8(reinterpret_cast<const char *>(value.data()), qsizetype(nul - value.begin()));
            break;
        }
        if (!bytes.skip(left))
            return;
    }
}

// STREAMINFO's sample rate and total samples (0: unknown).
void readStreamInfo(const unsigned char *b, VorbisStream &out)
{
    out.sampleRate = int((b[10] << 12) | (b[11] << 4) | (b[12] >> 4));
    const qint64 total = (qint64(b[13] & 0x0F) << 32) | (qint64(b[14]) << 24) | (b[15] << 16) | (b[16] << 8) | b[17];
    out.frames = total > 0 && out.sampleRate > 0 ? total : -1;
}

// The size of an ID3v2 tag at `at` (header, body and footer), 0 when there is none.
qint64 id3v2Size(ByteWindow &window, qint64 at)
{
    const unsigned char *h = window.at(at, 10);
    if (!h || std::memcmp(h, "ID3", 3) != 0 || ((h[6] | h[7] | h[8] | h[9]) & 0x80))
        return 0;
    const qint64 body = (qint64(h[6]) << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
    return 10 + body + ((h[5] & 0x10) ? 10 : 0);
}

// The metadata blocks from `at` (just after "fLaC") on.
void readFlacBlocks(ByteWindow &window, qint64 at, VorbisStream &out)
{
    bool haveComments = false;
    for (int i = 0; i < kMaxFlacBlocks; ++i) {
        const unsigned char *h = window.at(at, 4);
        if (!h)
            return;
        const bool last = h[0] & 0x80;
        const int type = h[0] & 0x7F;
        const qint64 length = bigEndian24(h + 1);
        const qint64 body = at + 4;
        if (type == 0 && length >= 34) {
            if (const unsigned char *info = window.at(body, 18))
                readStreamInfo(info, out);
        } else if (type == 4 && !haveComments) {
            haveComments = true;
            SpanBytes span(window, body, std::min(body + length, window.size()));
            readComments(span, out.texts);
        } else if (type == 127) {
            return; // not a block type: the stream is damaged
        }
        if (last)
            return;
        at = body + length;
    }
}

// The granule position of the last page of stream `serial`, found in the
// source's last page-length of bytes; -1 when there is none.
qint64 lastGranule(const TagBytes &source, quint32 serial)
{
    // Encoders end a stream with a page of about a second or less, which
    // 16 KiB holds nearly always; a longer one needs the largest tail.
    for (const qint64 want : {qint64(16384), kMaxOggPage}) {
        const qint64 length = std::min(want, source.size());
        std::vector<unsigned char> tail(static_cast<std::size_t>(length));
        if (length < 27 || !source.readAt(source.size() - length, tail.data(), tail.size()))
            return -1;
        for (qint64 i = length - 27; i >= 0; --i) {
            const unsigned char *p = tail.data() + i;
            if (p[0] != 'O' || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0 || littleEndian32(p + 14) != serial)
                continue;
            quint64 granule = 0;
            for (int b = 7; b >= 0; --b)
                granule = (granule << 8) | p[6 + b];
            if (qint64(granule) >= 0) // -1: no packet ends on this page
                return qint64(granule);
        }
        if (length == source.size())
            return -1;
    }
    return -1;
}

void readOgg(ByteWindow &window, VorbisStream &out)
{
    OggPackets packets(window);
    if (!packets.start())
        return;
    // The identification header tells the codec, its rate and what the
    // granule positions count.
    unsigned char id[51];
    const std::size_t idBytes = packets.readUpTo(id, sizeof id);
    qint64 preSkip = 0;
    enum class Codec { Vorbis, Opus, Flac } codec;
    if (idBytes >= 16 && std::memcmp(id, "\x01vorbis", 7) == 0) {
        codec = Codec::Vorbis;
        out.sampleRate = int(littleEndian32(id + 12));
    } else if (idBytes >= 19 && std::memcmp(id, "OpusHead", 8) == 0) {
        codec = Codec::Opus;
        out.sampleRate = 48000; // Opus counts granules at 48 kHz whatever the input was
        preSkip = id[10] | (id[11] << 8);
    } else if (idBytes >= 51
               && std::memcmp(id,
                              "\x7F"
                              "FLAC",
                              5)
                   == 0
               && std::memcmp(id + 9, "fLaC", 4) == 0) {
        codec = Codec::Flac;
        readStreamInfo(id + 17, out);
        out.frames = -1; // the pages say
    } else {
        return;
    }
    if (out.sampleRate <= 0 || out.sampleRate > 768000)
        out.sampleRate = 0;

    if (packets.nextPacket()) {
        unsigned char magic[8];
        bool ok = false;
        switch (codec) {
        case Codec::Vorbis: ok = packets.read(magic, 7) && std::memcmp(magic, "\x03vorbis", 7) == 0; break;
        case Codec::Opus: ok = packets.read(magic, 8) && std::memcmp(magic, "OpusTags", 8) == 0; break;
        case Codec::Flac: ok = packets.read(magic, 4) && (magic[0] & 0x7F) == 4; break;
        }
        if (ok)
            readComments(packets, out.texts);
    }

    const qint64 granule = lastGranule(window.source(), packets.serial());
    if (out.sampleRate > 0 && granule > preSkip)
        out.frames = granule - preSkip;
}

} // namespace

VorbisKind vorbisKindOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || path.size() - dot > 5)
        return VorbisKind::None;
    const QStringView ending = QStringView(path).mid(dot + 1);
    auto is = [&](const char16_t *text) { return ending.compare(QStringView(text), Qt::CaseInsensitive) == 0; };
    if (is(u"flac"))
        return VorbisKind::Flac;
    if (is(u"ogg") || is(u"oga"))
        return VorbisKind::Ogg;
    if (is(u"opus"))
        return VorbisKind::Opus;
    return VorbisKind::None;
}

const QStringList &vorbisEndings()
{
    static const QStringList endings{QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("oga"),
                                     QStringLiteral("opus")};
    return endings;
}

qint64 VorbisStream::milliseconds() const
{
    if (frames < 0 || sampleRate <= 0)
        return -1;
    return frames / sampleRate * 1000 + frames % sampleRate * 1000 / sampleRate;
}

VorbisStream readVorbisStream(const TagBytes &source)
{
    VorbisStream out;
    ByteWindow window(source);
    const unsigned char *magic = window.at(0, 4);
    if (magic && std::memcmp(magic, "OggS", 4) == 0) {
        readOgg(window, out);
        return out;
    }
    const qint64 start = id3v2Size(window, 0);
    magic = window.at(start, 4);
    if (magic && std::memcmp(magic, "fLaC", 4) == 0)
        readFlacBlocks(window, start + 4, out);
    return out;
}

VorbisStream readVorbisStream(const TagFile &file)
{
    if (!file.isOpen())
        return {};
    return readVorbisStream(TagFileBytes(file));
}
