#include "clsMP3Info.h"

#include "FilenameParser.h"
#include "GenreTable.h"
#include "TagFile.h"
#include "TextUtil.h"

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

    Id3v1Fields raw;
    if (readId3v1(file, raw)) {
        m_tag.Title = raw.title;
        m_tag.Artist = raw.artist;
        m_tag.Album = raw.album;
        m_tag.Year = raw.year;
        m_tag.Comment = raw.comment;
        m_tag.Genre = genreName(raw.genre);
    } else {
        // No tag, too short, or unreadable: the name has to tell.
        m_tag = ParseFilename(m_filename);
    }
}

QString clsMP3Info::Title() const { return trimSpaces(m_tag.Title); }
QString clsMP3Info::Artist() const { return trimSpaces(m_tag.Artist); }
QString clsMP3Info::Genre() const { return trimSpaces(m_tag.Genre); }
QString clsMP3Info::Album() const { return trimSpaces(m_tag.Album); }
QString clsMP3Info::Year() const { return trimSpaces(m_tag.Year); }
QString clsMP3Info::Comment() const { return trimSpaces(m_tag.Comment); }
