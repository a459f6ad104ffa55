#pragma once

#include "TagInfo.h"

#include <QString>

// Reads the title, artist and other fields of one audio file.
//
// Set Filename to a full path; the object then holds the file's ID3v1 tag
// (the last 128 bytes of the file) or, when the file has none, the fields that
// the file-name parser derives from the path. A file is accepted for reading
// only when it exists as a normal file and its path contains ".mp3", ".mp2" or
// ".mp1" somewhere (any letter case), or ends in ".flac", ".ogg", ".oga" or
// ".opus"; for any other path all fields are empty. The files of those four
// endings give the Title, Artist and Album of their Vorbis comments, each
// one they lack from the file-name parser (see VorbisComments.h); their
// other fields stay empty and preferId3v2 does not touch them.
// An accepted file that cannot be opened or read counts as untagged, and so
// does one behind a folder this user may not search: a permission problem is
// not a missing file.
//
// The field getters return the stored text with spaces removed at both ends;
// NUL characters inside a tag field are kept. Nothing here throws.
//
// With preferId3v2 on (it is off unless set), an accepted file's Title,
// Artist and Album come first from its newer tags (ID3v2, then APE; see
// NewerTags.h); each of them those tags lack is what the reader gives with
// the option off. Comment, Year and Genre are always as with it off.
// Not thread-safe: one object per thread.
class clsMP3Info : public TagFields
{
public:
    clsMP3Info() = default;

    QString Filename() const { return m_filename; }
    void setFilename(QString sPassFilename);

    // Takes effect at the next setFilename.
    bool preferId3v2() const { return m_preferId3v2; }
    void setPreferId3v2(bool on) { m_preferId3v2 = on; }

private:
    QString m_filename;
    bool m_preferId3v2 = false;
};
