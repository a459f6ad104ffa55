#include "TagBytes.h"

#include <algorithm>
#include <cstring>

bool MemoryBytes::readAt(qint64 offset, void *buffer, std::size_t count) const
{
    if (offset < 0 || quint64(offset) > m_size || count > m_size - std::size_t(offset))
        return false;
    if (count != 0)
        std::memcpy(buffer, m_data + offset, count);
    return true;
}

const unsigned char *ByteWindow::at(qint64 offset, std::size_t count)
{
    const qint64 end = m_source.size();
    if (offset < 0 || offset > end || qint64(count) > end - offset)
        return nullptr;
    if (offset >= m_bufferAt && offset + qint64(count) <= m_bufferAt + qint64(m_buffer.size()))
        return m_buffer.data() + (offset - m_bufferAt);
    // A block from the offset on, moved back as far as it takes to end at the
    // end of the source: the next read near the end is then served too.
    const qint64 length = std::min<qint64>(qint64(std::max(count, kBlock)), end);
    const qint64 blockAt = std::min(offset, end - length);
    m_buffer.resize(std::size_t(length));
    if (!m_source.readAt(blockAt, m_buffer.data(), m_buffer.size())) {
        m_buffer.clear();
        return nullptr;
    }
    m_bufferAt = blockAt;
    return m_buffer.data() + (offset - blockAt);
}
