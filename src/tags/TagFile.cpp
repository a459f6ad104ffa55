#include "TagFile.h"

#include "FilenameParser.h"
#include "GenreTable.h"
#include "NativeName.h"
#include "NewerTags.h"
#include "VorbisComments.h"
#include "Windows1252.h"

#include <cstring>

#ifdef _WIN32
#include <QFile>
#include <QFileInfo>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

TagFile::~TagFile() { delete static_cast<QFile *>(m_handle); }

TagFile::Presence TagFile::open(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Presence::Missing;
    if (!info.isFile())
        return Presence::NotAFile;
    auto *file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return Presence::NormalFile;
    }
    m_handle = file;
    m_size = file->size();
    return Presence::NormalFile;
}

bool TagFile::isNormalFile() const { return m_handle != kNoHandle; }

bool TagFile::readAt(qint64 offset, void *buffer, std::size_t count) const
{
    auto *file = static_cast<QFile *>(m_handle);
    if (!file || offset < 0 || !file->seek(offset))
        return false;
    return file->read(static_cast<char *>(buffer), qint64(count)) == qint64(count);
}

#else

TagFile::~TagFile()
{
    if (m_handle != kNoHandle)
        ::close(m_handle);
}

TagFile::Presence TagFile::open(const QString &path)
{
    const QByteArray native = fileNameBytes(path);
    if (native.isEmpty() || native.contains('\0'))
        return Presence::Missing;
    // O_NONBLOCK: a FIFO must never stall the caller; it is rejected below.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    if (fd < 0) {
        if (::stat(native.constData(), &st) != 0)
            return errno == EACCES ? Presence::NoAccess : Presence::Missing;
        return S_ISREG(st.st_mode) ? Presence::NormalFile : Presence::NotAFile;
    }
    // The length comes from the end offset; the kind of entry is only asked
    // for when a read fails (a folder or device cannot give a normal file's
    // bytes), which spares a system call per file in the common case.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0) {
        ::close(fd);
        return Presence::NotAFile; // pipes and sockets have no end
    }
    m_handle = fd;
    m_size = end;
    return Presence::NormalFile;
}

bool TagFile::isNormalFile() const
{
    if (m_normal < 0) {
        struct stat st;
        m_normal = m_handle != kNoHandle && ::fstat(m_handle, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
    }
    return m_normal == 1;
}

bool TagFile::readAt(qint64 offset, void *buffer, std::size_t count) const
{
    if (m_handle == kNoHandle || offset < 0)
        return false;
    auto *dst = static_cast<unsigned char *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(m_handle, dst + done, count - done, off_t(offset + qint64(done)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

#endif

bool hasMpegAudioExtension(const QString &path)
{
    // One pass for ".mp1", ".mp2" and ".mp3" in any letter case.
    const QChar *c = path.constData();
    const qsizetype n = path.size();
    for (qsizetype i = 0; i + 3 < n; ++i) {
        if (c[i] != u'.')
            continue;
        const char16_t m = c[i + 1].unicode() | 0x20, p = c[i + 2].unicode() | 0x20, d = c[i + 3].unicode();
        if (m == u'm' && p == u'p' && d >= u'1' && d <= u'3')
            return true;
    }
    return false;
}

bool openAcceptedFile(TagFile &file, const QString &path)
{
    // The path test needs no I/O, so it runs first; the result is the same as
    // testing existence first.
    return hasMpegAudioExtension(path) && openPresentFile(file, path);
}

bool openPresentFile(TagFile &file, const QString &path)
{
    const TagFile::Presence presence = file.open(path);
    return presence == TagFile::Presence::NormalFile || presence == TagFile::Presence::NoAccess;
}

bool readId3v1(const TagFile &file, Id3v1Fields &out)
{
    if (!file.isOpen() || file.size() < 128)
        return false;
    unsigned char tag[128];
    if (!file.readAt(file.size() - 128, tag, sizeof tag))
        return false;
    if (std::memcmp(tag, "TAG", 3) != 0)
        return false;
    out.title = decodeWindows1252(tag + 3, 30);
    out.artist = decodeWindows1252(tag + 33, 30);
    out.album = decodeWindows1252(tag + 63, 30);
    out.year = decodeWindows1252(tag + 93, 4);
    out.comment = decodeWindows1252(tag + 97, 30);
    out.genre = tag[127];
    return true;
}

TagInfo readTagRecord(const TagFile &file, const QString &path, QString (*clean)(const QString &))
{
    Id3v1Fields raw;
    if (!readId3v1(file, raw)) {
        if (file.isOpen() && !file.isNormalFile())
            return TagInfo{}; // a folder or device: not a file to read
        return ParseFilename(path); // no tag, too short, or unreadable: the name has to tell
    }
    TagInfo tag;
    tag.Title = clean(raw.title);
    tag.Artist = clean(raw.artist);
    tag.Album = clean(raw.album);
    tag.Year = clean(raw.year);
    tag.Comment = clean(raw.comment);
    tag.Genre = genreName(raw.genre);
    return tag;
}

TagInfo readVorbisRecord(const TagFile &file, const QString &path)
{
    const TagTexts texts = readVorbisStream(file).texts;
    if (file.isOpen() && !file.isNormalFile())
        return TagInfo{}; // a folder or device: not a file to read
    // The name is parsed only when the comments leave a field to fill.
    TagInfo record = texts.complete() ? TagInfo{} : ParseFilename(path);
    preferNewerTexts(record, texts);
    return record;
}
