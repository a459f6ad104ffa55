#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// Where the tag parsers get their bytes: an open file, or memory (a tag body
// after unsynchronisation is undone, a fuzzing input). Nothing here throws.
class TagBytes
{
public:
    virtual ~TagBytes() = default;
    // Bytes in the source; reads end here.
    virtual qint64 size() const = 0;
    // Exactly `count` bytes at `offset`; false on any shortfall or error.
    virtual bool readAt(qint64 offset, void *buffer, std::size_t count) const = 0;
};

// A source over bytes the caller keeps alive.
class MemoryBytes final : public TagBytes
{
public:
    MemoryBytes(const unsigned char *data, std::size_t size) : m_data(data), m_size(size) { }
    qint64 size() const override { return qint64(m_size); }
    bool readAt(qint64 offset, void *buffer, std::size_t count) const override;

private:
    const unsigned char *m_data;
    std::size_t m_size;
};

// Many short reads at nearby offsets (frame headers, small text frames, the
// markers at the end) served from one buffer, refilled with one read of at
// least kBlock bytes, so that the tags of a typical file cost one read at its
// start and one at its end. A block never reaches past the end of the source:
// near the end it is the source's last bytes.
class ByteWindow
{
public:
    static constexpr std::size_t kBlock = 4096;

    explicit ByteWindow(const TagBytes &source) : m_source(source) { }
    qint64 size() const { return m_source.size(); }
    const TagBytes &source() const { return m_source; }

    // The `count` (> 0) bytes at `offset`, valid until the next call; nullptr
    // when any of them lies outside the source or cannot be read.
    const unsigned char *at(qint64 offset, std::size_t count);

private:
    const TagBytes &m_source;
    std::vector<unsigned char> m_buffer;
    qint64 m_bufferAt = 0;
};
