#include "Id3v2Tag.h"

#include "Windows1252.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace {

quint32 bigEndian(const unsigned char *b, int count)
{
    quint32 v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | b[i];
    return v;
}

// A 28-bit size in four bytes of seven bits; false when a top bit is set.
bool syncsafe(const unsigned char *b, quint32 &value)
{
    if ((b[0] | b[1] | b[2] | b[3]) & 0x80)
        return false;
    value = (quint32(b[0]) << 21) | (quint32(b[1]) << 14) | (quint32(b[2]) << 7) | b[3];
    return true;
}

bool isFrameId(const unsigned char *id, std::size_t size)
{
    return std::all_of(id, id + size, [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The frame layout of one major version.
struct Layout
{
    int major;
    std::size_t idSize;
    std::size_t headerSize;
    bool unsynchronisedFrames; // 2.4 with the header's flag: every frame is unsynchronised
};

QString *wantedField(const unsigned char *id, const Layout &layout, TagTexts &texts)
{
    static constexpr const char *kIds22[] = {"TT2", "TP1", "TAL"};
    static constexpr const char *kIds[] = {"TIT2", "TPE1", "TALB"};
    QString *fields[] = {&texts.title, &texts.artist, &texts.album};
    const char *const *ids = layout.major == 2 ? kIds22 : kIds;
    for (int i = 0; i < 3; ++i)
        if (std::memcmp(id, ids[i], layout.idSize) == 0)
            return fields[i];
    return nullptr;
}

// True when the frames can go on at `offset`: the tag ends there, padding
// starts there, or a frame header with a valid identifier does.
bool framesGoOnAt(ByteWindow &window, qint64 offset, qint64 end, const Layout &layout)
{
    if (offset == end)
        return true;
    if (offset > end)
        return false;
    const unsigned char *p = window.at(offset, 1);
    if (!p)
        return false;
    if (*p == 0)
        return true;
    if (end - offset < qint64(layout.headerSize))
        return false;
    p = window.at(offset, layout.idSize);
    return p && isFrameId(p, layout.idSize);
}

quint64 frameSize(const unsigned char *header, ByteWindow &window, qint64 dataAt, qint64 end, const Layout &layout)
{
    if (layout.major == 2)
        return bigEndian(header + 3, 3);
    const quint32 plain = bigEndian(header + 4, 4);
    quint32 safe = 0;
    if (layout.major == 3 || !syncsafe(header + 4, safe))
        return plain;
    // Some 2.4 writers store plain sizes; they differ from syncsafe ones from
    // 128 bytes on. Take whichever leads to the next frame.
    if (safe != plain && !framesGoOnAt(window, dataAt + safe, end, layout)
        && framesGoOnAt(window, dataAt + plain, end, layout))
        return plain;
    return safe;
}

// Undoes unsynchronisation: every 0xFF 0x00 becomes 0xFF.
QByteArray resynchronise(const unsigned char *bytes, std::size_t size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    char *dst = out.data();
    for (std::size_t i = 0; i < size; ++i) {
        *dst++ = char(bytes[i]);
        if (bytes[i] == 0xFF && i + 1 < size && bytes[i + 1] == 0)
            ++i;
    }
    out.truncate(dst - out.data());
    return out;
}

// The text of one wanted frame's body (or its first kMaxTagTextBytes).
QString frameText(const unsigned char *body, std::size_t size, unsigned char formatFlags, const Layout &layout)
{
    std::size_t skip = 0;
    QByteArray resynced;
    if (layout.major == 3) {
        if (formatFlags & 0xC0) // compressed, encrypted
            return {};
        skip = (formatFlags & 0x20) ? 1 : 0; // group identifier
    } else if (layout.major == 4) {
        if (formatFlags & 0x0C) // compressed, encrypted
            return {};
        if ((formatFlags & 0x02) || layout.unsynchronisedFrames) {
            resynced = resynchronise(body, size);
            body = reinterpret_cast<const unsigned char *>(resynced.constData());
            size = std::size_t(resynced.size());
        }
        skip = ((formatFlags & 0x40) ? 1 : 0) + ((formatFlags & 0x01) ? 4 : 0); // group, data length
    }
    if (size <= skip)
        return {};
    return id3v2FrameText(body + skip, size - skip);
}

void readFrames(ByteWindow &window, qint64 pos, qint64 end, const Layout &layout, TagTexts &texts)
{
    while (!texts.complete() && end - pos >= qint64(layout.headerSize)) {
        const unsigned char *p = window.at(pos, layout.headerSize);
        if (!p || p[0] == 0) // past the source's end, or padding
            return;
        unsigned char header[10];
        std::memcpy(header, p, layout.headerSize);
        if (!isFrameId(header, layout.idSize))
            return;
        const qint64 dataAt = pos + qint64(layout.headerSize);
        const quint64 size = frameSize(header, window, dataAt, end, layout);
        if (size > quint64(end - dataAt))
            return; // reaches past the tag
        QString *field = wantedField(header, layout, texts);
        if (field && size > 0 && TagTexts::missing(*field)) {
            if (size > quint64(window.size() - dataAt))
                return; // reaches past the end of the source: nothing after it is there either
            const std::size_t take = std::size_t(std::min<quint64>(size, kMaxTagTextBytes));
            const unsigned char *body = window.at(dataAt, take);
            if (!body)
                return;
            *field = frameText(body, take, layout.major == 2 ? 0 : header[9], layout);
        }
        pos = dataAt + qint64(size);
    }
}

// The frames after the extended header, if there is one.
void readBody(ByteWindow &window, qint64 pos, qint64 end, bool extended, const Layout &layout, TagTexts &texts)
{
    if (extended) {
        const unsigned char *e = window.at(pos, 4);
        if (!e)
            return;
        if (layout.major == 3) {
            pos += 4 + qint64(bigEndian(e, 4)); // the size leaves out its own four bytes
        } else {
            quint32 size = 0;
            if (!syncsafe(e, size) || size < 6)
                return;
            pos += size;
        }
    }
    readFrames(window, pos, end, layout, texts);
}

} // namespace

QString id3v2FrameText(const unsigned char *body, std::size_t size)
{
    if (size == 0)
        return {};
    const unsigned char encoding = body[0];
    const unsigned char *p = body + 1;
    std::size_t n = size - 1;
    switch (encoding) {
    case 0:
    case 3: {
        const auto *nul = static_cast<const unsigned char *>(std::memchr(p, 0, n));
        const std::size_t length = nul ? std::size_t(nul - p) : n;
        if (encoding == 0)
            return decodeWindows1252(p, length);
        const std::size_t bom = length >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        return QString::fromUtf8(reinterpret_cast<const char *>(p + bom), qsizetype(length - bom));
    }
    case 1:
    case 2: {
        bool little = encoding == 1;
        if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
            little = p[0] == 0xFF;
            p += 2;
            n -= 2;
        }
        QString text;
        text.reserve(qsizetype(n / 2));
        for (std::size_t i = 0; i + 1 < n; i += 2) {
            const char16_t unit = little ? char16_t(p[i] | (p[i + 1] << 8)) : char16_t((p[i] << 8) | p[i + 1]);
            if (unit == 0)
                break;
            text.append(QChar(unit));
        }
        return text;
    }
    default: return {};
    }
}

bool readId3v2At(ByteWindow &window, qint64 offset, TagTexts &texts)
{
    const TagBytes &source = window.source();
    const unsigned char *p = window.at(offset, 10);
    if (!p || std::memcmp(p, "ID3", 3) != 0)
        return false;
    const int major = p[3];
    const unsigned char flags = p[5];
    quint32 size = 0;
    if (major < 2 || major > 4 || p[4] == 0xFF || !syncsafe(p + 6, size))
        return false;
    if (major == 2 && (flags & 0x40))
        return true; // 2.2 compression was never defined: nothing in it can be read
    const bool unsynchronised = flags & 0x80;
    const bool extended = major >= 3 && (flags & 0x40);
    const Layout layout{major, major == 2 ? 3u : 4u, major == 2 ? 6u : 10u, major == 4 && unsynchronised};
    const qint64 bodyAt = offset + 10;

    if (!unsynchronised || major == 4) {
        readBody(window, bodyAt, bodyAt + size, extended, layout, texts);
        return true;
    }
    // Before 2.4 unsynchronisation covers the whole body, frame sizes
    // included, so the body is read and restored first.
    const qint64 available = std::min<qint64>({qint64(size), source.size() - bodyAt, qint64(kMaxUnsynchronisedTag)});
    if (available <= 0)
        return true;
    QByteArray raw(available, Qt::Uninitialized);
    if (!source.readAt(bodyAt, raw.data(), std::size_t(available)))
        return true;
    const QByteArray body = resynchronise(reinterpret_cast<const unsigned char *>(raw.constData()), raw.size());
    const MemoryBytes memory(reinterpret_cast<const unsigned char *>(body.constData()), std::size_t(body.size()));
    ByteWindow bodyWindow(memory);
    readBody(bodyWindow, 0, body.size(), extended, layout, texts);
    return true;
}

bool readAppendedId3v2(ByteWindow &window, TagTexts &texts)
{
    for (const qint64 footerAt : {window.size() - 10, window.size() - 128 - 10}) {
        const unsigned char *p = footerAt >= 0 ? window.at(footerAt, 10) : nullptr;
        quint32 size = 0;
        if (!p || std::memcmp(p, "3DI", 3) != 0 || p[3] != 4 || p[4] == 0xFF || !syncsafe(p + 6, size))
            continue;
        const qint64 headerAt = footerAt - qint64(size) - 10;
        if (headerAt >= 0)
            return readId3v2At(window, headerAt, texts);
    }
    return false;
}
