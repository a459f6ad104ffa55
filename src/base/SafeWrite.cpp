#include "SafeWrite.h"

#include "NativeFile.h"
#include "NativeName.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) { }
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

// Blocks for the whole new content, so that the rewrite cannot run out of
// room half way. The file's length is not changed by the reservation.
// Without reservation, content no longer than what the file already holds
// still fits in its own blocks.
QString reserveRoom(int fd, const struct stat &st, qsizetype size)
{
    // A file-size limit stops a write half way, whatever was reserved.
    if (rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(size) > limit.rlim_cur)
        return systemErrorText(EFBIG) + QStringLiteral("; the file was kept as it was");
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0)
        return {};
    if ((errno == EOPNOTSUPP || errno == ENOSYS) && off_t(size) <= st.st_size)
        return {};
    if (errno == EOPNOTSUPP || errno == ENOSYS)
        return QStringLiteral("the file must be rewritten where it is, and its file system cannot reserve the room "
                              "for that; it was kept as it was");
    return systemErrorText(errno) + QStringLiteral("; the file was kept as it was");
}

QString rewriteInPlace(const QByteArray &target, const struct stat &st, const QByteArray &bytes)
{
    Fd file(::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return systemErrorText(errno);
    if (QString room = reserveRoom(file.get(), st, bytes.size()); !room.isEmpty())
        return room;
    if (!writeAll(file.get(), bytes) || ::ftruncate(file.get(), off_t(bytes.size())) != 0 || ::fsync(file.get()) != 0
        || !file.close())
        return systemErrorText(errno);
    return {};
}

QString replace(const QByteArray &target, const QByteArray &bytes, const struct stat *old)
{
    // A new name beside the target; O_EXCL makes sure it is ours alone. The
    // mode asked for is reduced by the umask, as for any new file.
    QByteArray temp;
    int fd = -1;
    const QByteArray prefix = target + ".tmp-" + QByteArray::number(::getpid()) + '-';
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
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

bool isProtected(const QByteArray &target, const struct stat &st)
{
    // Root may write anything, so the mode alone tells what the user meant.
    return (st.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0;
}

} // namespace

QString keptReadOnlyReason() { return QStringLiteral("the file is read-only and was kept as it was"); }

bool isProtectedFile(const QString &path)
{
    const QByteArray target = finalTarget(fileNameBytes(path));
    struct stat st;
    return ::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode) && isProtected(target, st);
}

QString writeWholeFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = finalTarget(fileNameBytes(path));
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return systemErrorText(EISDIR);
    if (exists && !S_ISREG(st.st_mode))
        return QStringLiteral("not a normal file"); // a device or pipe must not be replaced by a file
    if (exists && isProtected(target, st))
        return keptReadOnlyReason();
    if (exists && mustRewriteInPlace(target, st))
        return rewriteInPlace(target, st, bytes);
    return replace(target, bytes, exists ? &st : nullptr);
}

QStringList removeLeftoverTemporaries(const QString &folder)
{
    static const QRegularExpression ours(QStringLiteral("^.+\\.tmp-([0-9]+)-[0-9a-z]+$"));
    QStringList removed;
    const QByteArray dirBytes = fileNameBytes(folder);
    DIR *dir = ::opendir(dirBytes.constData());
    if (!dir)
        return removed;
    const QByteArray base = dirBytes.endsWith('/') ? dirBytes : dirBytes + '/';
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const QRegularExpressionMatch m = ours.match(QString::fromLatin1(name));
        if (!m.hasMatch())
            continue;
        const pid_t writer = pid_t(m.captured(1).toLongLong());
        // A writer that still runs (another player saving now) keeps its file.
        if (writer != ::getpid() && (::kill(writer, 0) == 0 || errno == EPERM))
            continue;
        const QByteArray full = base + name;
        struct stat st;
        if (::lstat(full.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && ::unlink(full.constData()) == 0)
            removed << fileNameFromBytes(name);
    }
    ::closedir(dir);
    return removed;
}
