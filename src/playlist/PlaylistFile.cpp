#include "PlaylistFile.h"

#include "NativeFile.h"
#include "NativeName.h"
#include "SafeWrite.h"
#include "Windows1252.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

PlaylistFileStatus writePlaylistFile(const QString &filePath, const QStringList &paths)
{
    QByteArray bytes;
    qsizetype total = 0;
    for (const QString &path : paths)
        total += path.size() + 2;
    bytes.reserve(total);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths[i];
        const QByteArray line = fileNameBytes(path);
        if (path.contains(u'\r') || path.contains(u'\n') || fileNameFromBytes(line) != path) {
            return {PlaylistFileStatus::Code::UnsavablePath,
                    QStringLiteral("Cannot save the playlist to %1: the path of entry %2 cannot be "
                                   "written as one line (%3)")
                        .arg(shownFileName(filePath))
                        .arg(i + 1)
                        .arg(shownFileName(path))};
        }
        bytes += line;
        bytes += "\r\n";
    }

    return writePlaylistBytes(filePath, bytes);
}

PlaylistFileStatus writePlaylistBytes(const QString &filePath, const QByteArray &bytes)
{
    if (const QString failed = writeWholeFile(filePath, bytes); !failed.isEmpty()) {
        return {PlaylistFileStatus::Code::WriteFailed,
                QStringLiteral("Cannot save the playlist to %1: %2").arg(shownFileName(filePath), failed)};
    }
    return {};
}

namespace {

// A line is a file name: its bytes are kept exactly (see NativeName.h). A
// playlist made on Windows holds its paths in Windows-1252: a line that is no
// valid UTF-8, names no file as it stands, and whose Windows-1252 reading
// names a file that exists is taken in that reading.
QString decodeLine(QByteArrayView line)
{
    QString name = fileNameFromBytes(line);
    if (!holdsRawBytes(name) || entryKind(name) != EntryKind::Missing)
        return name;
    QString windows = decodeWindows1252(reinterpret_cast<const unsigned char *>(line.data()), std::size_t(line.size()));
    return entryKind(windows) != EntryKind::Missing ? windows : name;
}

// Cuts bytes into lines as they arrive, in pieces of any size. It holds at
// most the line being read, and of that only up to kMaxPlaylistLineBytes:
// once a line is longer it is only counted until its end, then skipped.
class LineSplitter
{
public:
    // Hands every line that ends within the bytes to `take`; returns false as
    // soon as `take` does.
    template <class Take> bool feed(const char *data, qsizetype n, Take &&take)
    {
        qsizetype i = 0;
        // A CR ended the last piece: an LF opening this one belongs to it.
        if (m_afterCr && n > 0) {
            m_afterCr = false;
            if (data[0] == '\n')
                i = 1;
        }
        qsizetype start = i;
        for (; i < n; ++i) {
            const char c = data[i];
            if (c != '\r' && c != '\n')
                continue;
            append(data + start, i - start);
            if (!endLine(take))
                return false;
            if (c == '\r') {
                if (i + 1 == n)
                    m_afterCr = true;
                else if (data[i + 1] == '\n')
                    ++i;
            }
            start = i + 1;
        }
        append(data + start, n - start);
        return true;
    }

    // The last line, when the bytes ended without a line end.
    template <class Take> bool finish(Take &&take) { return m_length == 0 || endLine(take); }

private:
    void append(const char *data, qsizetype n)
    {
        m_length += n;
        if (m_length <= kMaxPlaylistLineBytes)
            m_line.append(data, n);
        else if (!m_line.isEmpty())
            m_line = QByteArray(); // too long to be a path: let the memory go now
    }

    template <class Take> bool endLine(Take &&take)
    {
        const bool kept = m_length <= kMaxPlaylistLineBytes;
        m_length = 0;
        const bool goOn = !kept || take(QByteArrayView(m_line));
        m_line.resize(0); // keeps the capacity for the next line
        return goOn;
    }

    QByteArray m_line;
    qsizetype m_length = 0; // bytes of the current line so far, also those not held
    bool m_afterCr = false;
};

} // namespace

QStringList splitPlaylistLines(const QByteArray &bytes)
{
    QStringList lines;
    const auto take = [&lines](QByteArrayView line) {
        lines.append(decodeLine(line));
        return true;
    };
    LineSplitter splitter;
    splitter.feed(bytes.constData(), bytes.size(), take);
    splitter.finish(take);
    return lines;
}

PlaylistFileStatus readPlaylistBytes(const QString &filePath, const std::function<bool(QByteArrayView piece)> &onPiece,
                                     const std::function<void()> &onEnd)
{
    const QString shownPath = shownFileName(filePath);
    // Only a normal, visible file counts as a playlist file. One behind a
    // folder that may not be searched is not "missing": the user is told why.
    const EntryKind kind = filePath.isEmpty() ? EntryKind::Missing : entryKind(filePath);
    if (kind == EntryKind::NoAccess) {
        return {PlaylistFileStatus::Code::ReadFailed,
                QStringLiteral("Cannot open the playlist %1: %2").arg(shownPath, systemErrorText(EACCES))};
    }
    if (kind != EntryKind::File || nameOf(filePath).startsWith(u'.')) {
        return {PlaylistFileStatus::Code::NotFound,
                QStringLiteral("Cannot open the playlist %1: no such file").arg(shownPath)};
    }
    const int fd = ::open(fileNameBytes(filePath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return {PlaylistFileStatus::Code::ReadFailed,
                QStringLiteral("Cannot open the playlist %1: %2").arg(shownPath, systemErrorText(errno))};
    }
    struct CloseOnExit
    {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closer{fd};
    // Reads up to n bytes; -1 with errno on failure, 0 at the end.
    const auto readSome = [fd](char *to, qint64 n) {
        ssize_t got;
        do
            got = ::read(fd, to, size_t(n));
        while (got < 0 && errno == EINTR);
        return qint64(got);
    };
    const auto readFailed = [&] {
        return PlaylistFileStatus{
            PlaylistFileStatus::Code::ReadFailed,
            QStringLiteral("Cannot read the playlist %1: %2").arg(shownPath, systemErrorText(errno))};
    };
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    while (total < kMaxPlaylistFileBytes) {
        const qint64 got = readSome(piece.data(), std::min<qint64>(piece.size(), kMaxPlaylistFileBytes - total));
        if (got < 0)
            return readFailed();
        if (got == 0) {
            onEnd();
            return {};
        }
        total += got;
        if (!onPiece(QByteArrayView(piece.constData(), got)))
            return {};
    }
    // The size the file reports can be wrong (special files, a file still
    // growing), so what decides is whether one more byte is there.
    char next;
    const qint64 more = readSome(&next, 1);
    if (more < 0)
        return readFailed();
    if (more == 0) {
        onEnd();
        return {};
    }
    return {PlaylistFileStatus::Code::TooLarge,
            QStringLiteral("The playlist %1 is too large for a playlist; only its first %2 bytes were read")
                .arg(shownPath)
                .arg(kMaxPlaylistFileBytes)};
}

PlaylistFileStatus readPlaylistLines(const QString &filePath, const std::function<bool(QByteArrayView line)> &onLine)
{
    LineSplitter splitter;
    // The line the limit cuts is not finished: it would be a wrong path, so
    // the last line is handed over only when the file ended.
    return readPlaylistBytes(
        filePath, [&](QByteArrayView piece) { return splitter.feed(piece.data(), piece.size(), onLine); },
        [&] { splitter.finish(onLine); });
}

PlaylistFileStatus readPlaylistFile(const QString &filePath, const std::function<bool(QString &&line)> &onLine)
{
    return readPlaylistLines(filePath, [&](QByteArrayView line) { return onLine(decodeLine(line)); });
}
