#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <vector>

// Packs many short texts into one growing byte buffer, so that a full
// playlist costs a few megabytes instead of one heap block per text.
//
// Texts are kept as UTF-8 when that round-trips exactly; a text holding
// unpaired surrogates is kept as raw UTF-16 so that it still comes back
// unchanged. A Ref stays valid until clear() or compaction by the owner;
// texts are never changed in place, only added. The whole buffer must stay
// below 4 GiB, far beyond what 32,767 entries hold.
class CompactText
{
public:
    struct Ref
    {
        quint32 offset = 0;
        quint32 size = 0; // bytes; the top bit marks raw UTF-16
    };

    Ref add(QStringView text);
    QString get(Ref ref) const;
    // The text's stored UTF-8 bytes, without decoding them; nothing for a
    // text kept as raw UTF-16 (see above). Valid until the next add.
    std::optional<QByteArrayView> utf8(Ref ref) const
    {
        if (ref.size & kRawUtf16)
            return std::nullopt;
        return QByteArrayView(m_bytes.data() + ref.offset, qsizetype(ref.size));
    }
    // The text's first `maxChars` UTF-16 units at most, decoding no more of
    // it than that takes.
    QString head(Ref ref, qsizetype maxChars) const;

    // Marks a text as no longer used (it stays in the buffer until compaction).
    void release(Ref ref) { m_unused += byteSize(ref); }

    std::size_t bytesUsed() const { return m_bytes.size(); }
    std::size_t bytesUnused() const { return m_unused; }
    void reserve(std::size_t bytes) { m_bytes.reserve(bytes); }
    void clear();
    void shrinkToFit() { m_bytes.shrink_to_fit(); }
    // Shrinks the buffer to its size when more than an eighth of it is spare.
    void shrinkIfSlack()
    {
        if (m_bytes.capacity() - m_bytes.size() > m_bytes.size() / 8)
            m_bytes.shrink_to_fit();
    }

private:
    static constexpr quint32 kRawUtf16 = 0x80000000u;
    static std::size_t byteSize(Ref ref) { return ref.size & ~kRawUtf16; }

    std::vector<char> m_bytes;
    std::size_t m_unused = 0;
};
