/*
 * Finds an APE tag by its footer, either at the very end of the source or 128 bytes before it, and
 * checks the footer's version and size. It then walks the items from the tag's start toward the
 * footer, copying Title, Artist and Album text into fields still missing. Every read goes through
 * the window and every length is checked against the footer's position, so a damaged item ends the
 * walk.
 */
#include "ApeTag.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>

namespace {

// Footer: "APETAGEX", then little-endian version, size and item count at offsets 8, 12 and 16.
constexpr qint64 kFooterSize = 32;
constexpr std::size_t kMaxKeySize = 255;

quint32 littleEndian(const unsigned char *b)
{
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

QString *wantedField(QByteArrayView key, TagTexts &texts)
{
    if (key.compare("title", Qt::CaseInsensitive) == 0)
        return &texts.title;
    if (key.compare("artist", Qt::CaseInsensitive) == 0)
        return &texts.artist;
    if (key.compare("album", Qt::CaseInsensitive) == 0)
        return &texts.album;
    return nullptr;
}

void readItems(ByteWindow &window, qint64 pos, qint64 end, quint32 count, TagTexts &texts)
{
    for (quint32 i = 0; i < count && !texts.complete() && end - pos > 8; ++i) {
        const unsigned char *p = window.at(pos, 8);
        if (!p)
            return;
        const quint32 valueSize = littleEndian(p);
        const quint32 itemFlags = littleEndian(p + 4);
        const qint64 keyAt = pos + 8;
        // One byte more than the longest key, for its NUL: 300 bytes left gives 256, 10 left gives
        // 10.
        const std::size_t keyRoom = std::size_t(std::min<qint64>(end - keyAt, kMaxKeySize + 1));
        const unsigned char *k = window.at(keyAt, keyRoom);
        if (!k)
            return;
        const auto *nul = static_cast<const unsigned char *>(std::memchr(k, 0, keyRoom));
        // No NUL in reach means the key is too long or runs into the footer; the walk stops.
        if (!nul)
            return;
        const qsizetype keySize = nul - k;
        // A key must have at least two printable ASCII characters, or the walk stops.
        if (keySize < 2 || !std::all_of(k, nul, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; }))
            return;
        QString *field = wantedField(QByteArrayView(k, keySize), texts);
        const qint64 valueAt = keyAt + keySize + 1;
        // Compared as 64-bit values, so a huge size cannot wrap; a value running past the footer
        // ends the walk.
        if (qint64(valueSize) > end - valueAt)
            return;
        // Bits 1 and 2 hold the item type and 0 is text; binary and link items are still stepped
        // over below.
        const bool isText = ((itemFlags >> 1) & 3) == 0;
        if (field && isText && valueSize > 0 && TagTexts::missing(*field)) {
            // At most kMaxTagTextBytes are read; the first NUL ends the text, so only the first
            // value is kept.
            const std::size_t take = std::min<std::size_t>(valueSize, kMaxTagTextBytes);
            const unsigned char *v = window.at(valueAt, take);
            if (!v)
                return;
            const auto *end0 = static_cast<const unsigned char *>(std::memchr(v, 0, take));
            *field = QString::fromUtf8(reinterpret_cast<const char *>(v), end0 ? end0 - v : qsizetype(take));
        }
        // Advances past every value, taken or not.
        pos = valueAt + valueSize;
    }
}

} // namespace

bool readApeTag(ByteWindow &window, TagTexts &texts)
{
    // Sources shorter than either position give a negative offset and are skipped.
    for (const qint64 footerAt : {window.size() - kFooterSize, window.size() - 128 - kFooterSize}) {
        const unsigned char *p = footerAt >= 0 ? window.at(footerAt, std::size_t(kFooterSize)) : nullptr;
        if (!p || std::memcmp(p, "APETAGEX", 8) != 0)
            continue;
        const quint32 version = littleEndian(p + 8);
        const quint32 size = littleEndian(p + 12); // the items and the footer
        const quint32 count = littleEndian(p + 16);
        // The size covers the items and footer: with the footer at 1000 and a size of 232, the
        // items start at 800.
        if ((version != 1000 && version != 2000) || size < kFooterSize || qint64(size) > footerAt + kFooterSize)
            continue;
        readItems(window, footerAt + kFooterSize - qint64(size), footerAt, count, texts);
        // True once a valid footer is found, however many items could be read.
        return true;
    }
    return false;
}
