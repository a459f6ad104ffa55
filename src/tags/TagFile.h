#pragma once

#include "TagBytes.h"
#include "TagInfo.h"

#include <QString>
#include <QtGlobal>
#include <cstddef>

// Raw file access for the tag readers: one open file, read at offsets, closed
// when the object goes. Only normal files count; folders and other special
// entries are "not a file". Nothing here throws.
class TagFile
{
public:
    // NoAccess: a folder on the way may not be searched (permission denied),
    // so whether the file is there is not known; it is not opened.
    enum class Presence { Missing, NormalFile, NotAFile, NoAccess };

    TagFile() = default;
    ~TagFile();
    TagFile(const TagFile &) = delete;
    TagFile &operator=(const TagFile &) = delete;

    // Looks the path up and opens it for reading. A normal file that exists
    // but cannot be opened (no permission) is NormalFile with isOpen() false.
    // An open entry counts as a normal file until a read fails; then
    // isNormalFile() asks the file system what it really is.
    Presence open(const QString &path);
    bool isNormalFile() const;

    bool isOpen() const { return m_handle != kNoHandle; }
    qint64 size() const { return m_size; }

    // Reads exactly `count` bytes at `offset`; false on any shortfall or error.
    bool readAt(qint64 offset, void *buffer, std::size_t count) const;

private:
#ifdef _WIN32
    static constexpr void *kNoHandle = nullptr;
    void *m_handle = kNoHandle; // QFile*
#else
    static constexpr int kNoHandle = -1;
    int m_handle = kNoHandle;
#endif
    qint64 m_size = 0;
    mutable int m_normal = -1; // -1 not yet asked
};

// The tag readers' view of an open file, which must outlive it.
class TagFileBytes final : public TagBytes
{
public:
    explicit TagFileBytes(const TagFile &file) : m_file(file) { }
    qint64 size() const override { return m_file.size(); }
    bool readAt(qint64 offset, void *buffer, std::size_t count) const override
    {
        return m_file.readAt(offset, buffer, count);
    }

private:
    const TagFile &m_file;
};

// The reader's acceptance test on the path text: ".mp3", ".mp2" or ".mp1"
// anywhere in it, in any letter case.
bool hasMpegAudioExtension(const QString &path);

// The five text fields and the genre byte of an ID3v1 tag, as stored.
struct Id3v1Fields
{
    QString title, artist, album, year, comment;
    int genre = 0;
};

// Reads the last 128 bytes of an open file; true when they begin with "TAG"
// (exact case). Files under 128 bytes and failed reads give false.
bool readId3v1(const TagFile &file, Id3v1Fields &out);

// The readers' acceptance test: the path names an MPEG audio file (see
// hasMpegAudioExtension) that exists as a normal file, or that sits behind a
// folder this user may not search (a file the user cannot read counts as
// untagged, not as missing). When it passes, `file` is that file, opened if
// it could be.
bool openAcceptedFile(TagFile &file, const QString &path);
// The same test without the one on the path's text.
bool openPresentFile(TagFile &file, const QString &path);

// The record of an accepted file: its ID3v1 tag, each text field passed
// through `clean` and the genre byte looked up, or, without a readable tag,
// what the file-name parser derives from `path`.
TagInfo readTagRecord(const TagFile &file, const QString &path, QString (*clean)(const QString &));

// The record of an accepted file with Vorbis comments: its TITLE, ARTIST and
// ALBUM, each one it lacks as the file-name parser derives it from `path`.
TagInfo readVorbisRecord(const TagFile &file, const QString &path);
