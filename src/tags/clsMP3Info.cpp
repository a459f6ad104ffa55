#include "clsMP3Info.h"

#include "TagFile.h"

void clsMP3Info::setFilename(QString sPassFilename)
{
    m_filename = std::move(sPassFilename);
    m_tag = TagInfo{};
    // The path test needs no I/O, so it runs first; the result is the same as
    // testing existence first.
    if (!hasMpegAudioExtension(m_filename))
        return;
    TagFile file;
    if (file.open(m_filename) != TagFile::Presence::NormalFile)
        return;

    // Tag fields are kept whole, NUL padding and spaces included.
    m_tag = readTagRecord(file, m_filename, [](const QString &field) { return field; });
}
