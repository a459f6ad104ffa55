#include "SafeWrite.h"

#include "NativeFile.h"
#include "NativeName.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    // Closes now, so that a failing close (NFS reports late write errors
    // there) can be seen.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, at, size_t(left));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        at += put;
        left -= put;
    }
    return true;
}

// The file a link points at, or the path itself.
QByteArray finalTarget(const QByteArray &path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : path;
}

QByteArray folderBytes(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(slash == 0 ? 1 : slash);
}

bool mustRewriteInPlace(const QByteArray &target, const struct stat &st)
{
    return ::access(folderBytes(target).constData(), W_OK) != 0 || st.st_nlink > 1 || st.st_uid != ::geteuid();
}

QString rewriteInPlace(const QByteArray &target, const QByteArray &bytes)
{
    Fd file(::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return systemErrorText(errno);
    if (!writeAll(file.get(), bytes) || ::ftruncate(file.get(), off_t(bytes.size())) != 0
        || ::fsync(file.get()) != 0 || !file.close())
        return systemErrorText(errno);
    return {};
}

QString replace(const QByteArray &target, const QByteArray &bytes, const struct stat *old)
{
    // A new name beside the target; O_EXCL makes sure it is ours alone. The
    // mode asked for is reduced by the umask, as for any new file.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
            return systemErrorText(errno);
    }
    if (fd < 0)
        return systemErrorText(EEXIST);
    Fd file(fd);
    const auto fail = [&temp](int error) {
        ::unlink(temp.constData());
        return systemErrorText(error);
    };
    if (old && ::fchmod(file.get(), old->st_mode & 07777) != 0)
        return fail(errno);
    // fsync before the rename: otherwise a crash can leave the new name with
    // no data behind it.
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || !file.close())
        return fail(errno);
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail(errno);
    // The rename itself lasts once the folder is synced; a folder that cannot
    // be opened for that still holds the file.
    if (const int folder = ::open(folderBytes(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

} // namespace

QString writeWholeFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = finalTarget(fileNameBytes(path));
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return systemErrorText(EISDIR);
    if (exists && !S_ISREG(st.st_mode))
        return QStringLiteral("not a normal file"); // a device or pipe must not be replaced by a file
    if (exists && ::access(target.constData(), W_OK) == 0 && mustRewriteInPlace(target, st))
        return rewriteInPlace(target, bytes);
    return replace(target, bytes, exists ? &st : nullptr);
}
