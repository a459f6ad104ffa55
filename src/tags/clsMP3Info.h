#pragma once

#include "TagInfo.h"

#include <QString>

// Reads the title, artist and other fields of one audio file.
//
// Set Filename to a full path; the object then holds the file's ID3v1 tag
// (the last 128 bytes of the file) or, when the file has none, the fields that
// the file-name parser derives from the path. A file is accepted for reading
// only when it exists as a normal file and its path contains ".mp3", ".mp2" or
// ".mp1" somewhere (any letter case); for any other path all fields are empty.
// An accepted file that cannot be opened or read counts as untagged.
//
// The field getters return the stored text with spaces removed at both ends;
// NUL characters inside a tag field are kept. Nothing here throws.
// Not thread-safe: one object per thread.
class clsMP3Info : public TagFields
{
public:
    clsMP3Info() = default;

    QString Filename() const { return m_filename; }
    void setFilename(QString sPassFilename);

private:
    QString m_filename;
};
