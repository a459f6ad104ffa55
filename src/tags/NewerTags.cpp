#include "NewerTags.h"

#include "ApeTag.h"
#include "Id3v2Tag.h"
#include "TagFile.h"

namespace {

// The tag readers' view of an open file.
class FileBytes final : public TagBytes
{
public:
    explicit FileBytes(const TagFile &file) : m_file(file) { }
    qint64 size() const override { return m_file.size(); }
    bool readAt(qint64 offset, void *buffer, std::size_t count) const override
    {
        return m_file.readAt(offset, buffer, count);
    }

private:
    const TagFile &m_file;
};

} // namespace

TagTexts readNewerTags(const TagBytes &source)
{
    TagTexts texts;
    ByteWindow window(source);
    readId3v2At(window, 0, texts);
    if (!texts.complete())
        readAppendedId3v2(window, texts);
    if (!texts.complete())
        readApeTag(window, texts);
    return texts;
}

TagTexts readNewerTags(const TagFile &file)
{
    if (!file.isOpen())
        return {};
    return readNewerTags(FileBytes(file));
}

void preferNewerTexts(TagInfo &record, const TagTexts &newer)
{
    if (!TagTexts::missing(newer.title))
        record.Title = newer.title;
    if (!TagTexts::missing(newer.artist))
        record.Artist = newer.artist;
    if (!TagTexts::missing(newer.album))
        record.Album = newer.album;
}
