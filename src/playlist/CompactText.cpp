#include "CompactText.h"

#include <QByteArray>

#include <cstring>

CompactText::Ref CompactText::add(QStringView text)
{
    Ref ref;
    ref.offset = quint32(m_bytes.size());
    if (text.isEmpty())
        return ref;
    if (text.isValidUtf16()) {
        const QByteArray utf8 = text.toUtf8();
        m_bytes.insert(m_bytes.end(), utf8.constData(), utf8.constData() + utf8.size());
        ref.size = quint32(utf8.size());
    } else {
        const auto *raw = reinterpret_cast<const char *>(text.utf16());
        const std::size_t bytes = std::size_t(text.size()) * sizeof(char16_t);
        m_bytes.insert(m_bytes.end(), raw, raw + bytes);
        ref.size = quint32(bytes) | kRawUtf16;
    }
    return ref;
}

QString CompactText::get(Ref ref) const
{
    const std::size_t bytes = byteSize(ref);
    if (bytes == 0)
        return QString();
    const char *at = m_bytes.data() + ref.offset;
    if (ref.size & kRawUtf16) {
        QString text(qsizetype(bytes / sizeof(char16_t)), Qt::Uninitialized);
        std::memcpy(text.data(), at, bytes);
        return text;
    }
    return QString::fromUtf8(at, qsizetype(bytes));
}

QString CompactText::head(Ref ref, qsizetype maxChars) const
{
    // A UTF-16 unit takes at most 3 bytes of UTF-8 (a 4-byte sequence gives
    // two units), so 3 * maxChars bytes always hold maxChars units; a sequence
    // cut at the end decodes past them and is cut off again.
    const std::size_t perUnit = (ref.size & kRawUtf16) ? sizeof(char16_t) : 3;
    const std::size_t enough = std::size_t(qMax<qsizetype>(maxChars, 0)) * perUnit;
    if (byteSize(ref) <= enough)
        return get(ref).left(maxChars);
    Ref part = ref;
    part.size = quint32(enough) | (ref.size & kRawUtf16);
    return get(part).left(maxChars);
}

void CompactText::clear()
{
    m_bytes.clear();
    m_unused = 0;
}
