/*
 * Answers file system questions about paths carried as QString. Each path is first turned into its
 * exact bytes with fileNameBytes(), and those bytes go straight to POSIX stat, open and read.
 * entryKind sorts what a path names into a few kinds. readSmallFile reads a file into memory up to
 * a size limit and grows its buffer as it goes. The last helpers only split the path text at its
 * last slash or dot and never touch the disk.
 */
#include "NativeFile.h"

#include "NativeName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

EntryKind entryKind(const QString &path)
{
    const QByteArray native = fileNameBytes(path);
    struct stat st;
    // An empty byte path counts as missing, and stat is not called.
    if (native.isEmpty())
        return EntryKind::Missing;
    if (::stat(native.constData(), &st) != 0)
        return errno == EACCES ? EntryKind::NoAccess : EntryKind::Missing;
    if (S_ISREG(st.st_mode))
        return EntryKind::File;
    return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

QString systemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool readSmallFile(const QString &path, qint64 maxBytes, QByteArray &out, QString &error)
{
    out.clear();
    error.clear();
    const QByteArray native = fileNameBytes(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = systemErrorText(errno);
        return false;
    }
    struct stat st;
    // When fstat fails or the entry is no regular file (a pipe), the hint is 0, so the buffer
    // starts at 4096 bytes and grows.
    const qint64 expected = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    if (expected > maxBytes) {
        ::close(fd);
        // Returns false with `error` left empty, which is how a caller tells the size limit from a
        // system error.
        return false;
    }
    // The size is only a hint (a file may still grow): reading stops one byte
    // past the limit at most.
    out.resize(qsizetype(std::max<qint64>(expected, 4096)));
    qint64 have = 0;
    for (;;) {
        if (have == out.size()) {
            if (have > maxBytes)
                break;
            // Doubling is capped at maxBytes + 1: with maxBytes 10000 the buffer goes 4096, 8192,
            // 10001, and a full 10001 proves the file too large.
            out.resize(qsizetype(std::min<qint64>(have * 2, maxBytes + 1)));
        }
        const ssize_t got = ::read(fd, out.data() + have, size_t(out.size() - have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = systemErrorText(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (got == 0)
            break;
        have += got;
    }
    ::close(fd);
    if (have > maxBytes) {
        out.clear();
        return false;
    }
    out.truncate(qsizetype(have));
    return true;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/x" gives "/" and not an empty text; "a" gives an empty text.
    return slash < 0 ? QString() : path.left(slash == 0 ? 1 : slash);
}

QString nameOf(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString suffixOf(const QString &path)
{
    const QString name = nameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // "a.tar.gz" gives "gz"; ".bashrc" gives "bashrc".
    return dot < 0 ? QString() : name.mid(dot + 1);
}
