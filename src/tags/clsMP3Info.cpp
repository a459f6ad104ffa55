/*
 * Points the object at a new file and refills m_tag: Vorbis-comment endings read only their
 * comments, while any other path must pass the accepted-file open before its tag record is read
 * and, optionally, overlaid by newer tags.
 */
#include "clsMP3Info.h"

#include "NewerTags.h"
#include "TagFile.h"
#include "VorbisComments.h"

void clsMP3Info::setFilename(QString sPassFilename)
{
    m_filename = std::move(sPassFilename);
    // Cleared first, so that an open that fails leaves empty fields rather than the previous
    // file's.
    m_tag = TagInfo{};
    TagFile file;
    if (vorbisKindOf(m_filename) != VorbisKind::None) {
        if (openPresentFile(file, m_filename))
            m_tag = readVorbisRecord(file, m_filename);
        return;
    }
    if (!openAcceptedFile(file, m_filename))
        return;

    // Tag fields are kept whole, NUL padding and spaces included.
    m_tag = readTagRecord(file, m_filename, [](const QString &field) { return field; });
    if (m_preferId3v2)
        preferNewerTexts(m_tag, readNewerTags(file));
}
