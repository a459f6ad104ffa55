#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

// Small helpers to write tag fixtures byte by byte.
namespace fixtures {

// `text` cut or padded with `pad` to exactly `width` bytes.
inline QByteArray field(const QByteArray &text, int width, char pad = ' ')
{
    QByteArray f = text.left(width);
    f.append(QByteArray(width - f.size(), pad));
    return f;
}

// A 128-byte ID3v1 tag block.
inline QByteArray id3v1(const QByteArray &title, const QByteArray &artist, const QByteArray &album = {},
                        const QByteArray &year = {}, const QByteArray &comment = {}, unsigned char genre = 0,
                        char pad = ' ')
{
    QByteArray t = "TAG";
    t += field(title, 30, pad);
    t += field(artist, 30, pad);
    t += field(album, 30, pad);
    t += field(year, 4, pad);
    t += field(comment, 30, pad);
    t += char(genre);
    return t;
}

// ---- ID3v2 and APE tags ----------------------------------------------------

inline QByteArray syncsafe(quint32 v)
{
    QByteArray b;
    for (int shift : {21, 14, 7, 0})
        b += char((v >> shift) & 0x7F);
    return b;
}

inline QByteArray bigEndian(quint32 v, int bytes)
{
    QByteArray b;
    for (int i = bytes - 1; i >= 0; --i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

inline QByteArray littleEndian(quint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

// Text in the four ID3v2 encodings: the encoding byte, then the bytes.
inline QByteArray latin1Text(const QByteArray &bytes) { return char(0) + bytes; }
inline QByteArray utf8Text(const QString &text) { return char(3) + text.toUtf8(); }
inline QByteArray utf16Bytes(const QString &text, bool little)
{
    QByteArray b;
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        b += little ? lo : hi;
        b += little ? hi : lo;
    }
    return b;
}
inline QByteArray utf16BomText(const QString &text, bool little)
{
    return char(1) + QByteArray(little ? "\xFF\xFE" : "\xFE\xFF", 2) + utf16Bytes(text, little);
}
inline QByteArray utf16BeText(const QString &text) { return char(2) + utf16Bytes(text, false); }

// One frame of version `major`: 2.2 has 3-byte ids and sizes, 2.3 plain
// 4-byte sizes and 2.4 syncsafe ones (or plain with `plainSize`).
inline QByteArray frame(int major, const QByteArray &id, const QByteArray &body, quint16 flags = 0,
                        bool plainSize = false)
{
    if (major == 2)
        return id + bigEndian(quint32(body.size()), 3) + body;
    const QByteArray size =
        major == 4 && !plainSize ? syncsafe(quint32(body.size())) : bigEndian(quint32(body.size()), 4);
    return id + size + bigEndian(flags, 2) + body;
}

// Unsynchronisation as a writer applies it: a 0x00 after every 0xFF that is
// followed by 0x00 or a byte from 0xE0 on, or that ends the data.
inline QByteArray unsynchronise(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        const bool ff = quint8(bytes[i]) == 0xFF;
        if (ff && (i + 1 == bytes.size() || bytes[i + 1] == 0 || quint8(bytes[i + 1]) >= 0xE0))
            out += char(0);
    }
    return out;
}

// A tag: header, `body` (frames, with any extended header in front), padding;
// flag 0x10 in version 4 adds the footer. `claimedSize` overrides the size
// the header states.
inline QByteArray id3v2Tag(int major, const QByteArray &body, quint8 flags = 0, int padding = 0, int claimedSize = -1)
{
    const QByteArray content = body + QByteArray(padding, '\0');
    const quint32 size = claimedSize >= 0 ? quint32(claimedSize) : quint32(content.size());
    QByteArray tag = "ID3" + QByteArray(1, char(major)) + QByteArray(1, '\0') + char(flags) + syncsafe(size) + content;
    if (major == 4 && (flags & 0x10))
        tag += "3DI" + QByteArray(1, char(4)) + QByteArray(1, '\0') + char(flags) + syncsafe(size);
    return tag;
}

// An APEv2 tag without header: items (key, UTF-8 value, item flags), footer.
struct ApeItem
{
    QByteArray key;
    QByteArray value;
    quint32 flags = 0;
};
inline QByteArray apeTag(const std::vector<ApeItem> &items)
{
    QByteArray body;
    for (const ApeItem &item : items)
        body += littleEndian(quint32(item.value.size())) + littleEndian(item.flags) + item.key + '\0' + item.value;
    return body + "APETAGEX" + littleEndian(2000) + littleEndian(quint32(body.size() + 32))
        + littleEndian(quint32(items.size())) + littleEndian(0) + QByteArray(8, '\0');
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace fixtures
