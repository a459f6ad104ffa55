#include "TagFile.h"

#include "FilenameParser.h"
#include "GenreTable.h"
#include "Windows1252.h"

#include <QFile>
#include <cstring>

#ifdef _WIN32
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
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.contains('\0'))
        return Presence::Missing;
    // O_NONBLOCK: a FIFO must never stall the caller; it is rejected below.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    if (fd < 0) {
        if (::stat(native.constData(), &st) != 0)
            return Presence::Missing;
        return S_ISREG(st.st_mode) ? Presence::NormalFile : Presence::NotAFile;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Presence::NotAFile;
    }
    m_handle = fd;
    m_size = st.st_size;
    return Presence::NormalFile;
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
    // All three are looked for; any one accepts the path.
    return path.contains(QLatin1String(".mp3"), Qt::CaseInsensitive)
        || path.contains(QLatin1String(".mp2"), Qt::CaseInsensitive)
        || path.contains(QLatin1String(".mp1"), Qt::CaseInsensitive);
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
    if (!readId3v1(file, raw))
        return ParseFilename(path); // no tag, too short, or unreadable: the name has to tell
    TagInfo tag;
    tag.Title = clean(raw.title);
    tag.Artist = clean(raw.artist);
    tag.Album = clean(raw.album);
    tag.Year = clean(raw.year);
    tag.Comment = clean(raw.comment);
    tag.Genre = genreName(raw.genre);
    return tag;
}
