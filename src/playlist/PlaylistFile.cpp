#include "PlaylistFile.h"

#include "Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Replacing the file (a new one renamed over it) needs a folder we may create
// files in, and gives the file a new identity: a file with more names than
// one (hard links) would lose them, and one owned by someone else would
// change owner. Such a file, when we may write it, is rewritten where it is.
bool rewriteInPlace(const QString &filePath)
{
    const QByteArray name = QFile::encodeName(filePath);
    struct stat st{};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(name.constData(), W_OK) != 0)
        return false; // a new file, or one we cannot write: replacing is the only way
    const QString target = QFileInfo(filePath).canonicalFilePath(); // a link's target is what gets written
    const QByteArray folder = QFile::encodeName(QFileInfo(target.isEmpty() ? filePath : target).absolutePath());
    return ::access(folder.constData(), W_OK) != 0 || st.st_nlink > 1 || st.st_uid != ::geteuid();
}

// Writes `bytes` over the file's old content and cuts it to their length.
// Not atomic: a failure part-way leaves a mixed file, which is why it is only
// used where replacing cannot work (see rewriteInPlace). The data is flushed
// and synced before success is reported.
QString rewrite(const QString &filePath, const QByteArray &bytes)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.resize(bytes.size()) || !file.flush())
        return file.errorString();
    if (::fsync(file.handle()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

} // namespace

PlaylistFileStatus writePlaylistFile(const QString &filePath, const QStringList &paths)
{
    QByteArray bytes;
    qsizetype total = 0;
    for (const QString &path : paths)
        total += path.size() + 2;
    bytes.reserve(total);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths[i];
        const QByteArray line = QFile::encodeName(path);
        if (path.contains(u'\r') || path.contains(u'\n') || QFile::decodeName(line) != path) {
            return {PlaylistFileStatus::Code::UnsavablePath,
                    QStringLiteral("Cannot save the playlist to %1: the path of entry %2 cannot be "
                                   "written as one line (%3)")
                        .arg(filePath)
                        .arg(i + 1)
                        .arg(path)};
        }
        bytes += line;
        bytes += "\r\n";
    }

    if (rewriteInPlace(filePath)) {
        if (const QString failed = rewrite(filePath, bytes); !failed.isEmpty()) {
            return {PlaylistFileStatus::Code::WriteFailed,
                    QStringLiteral("Cannot save the playlist to %1: %2").arg(filePath, failed)};
        }
        return {};
    }

    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        return {PlaylistFileStatus::Code::WriteFailed,
                QStringLiteral("Cannot save the playlist to %1: %2").arg(filePath, file.errorString())};
    }
    // Some file systems report a short write only through the file's size,
    // so the size is checked before the new file replaces the old one.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written || file.size() != bytes.size()) {
        const QString reason = file.error() != QFileDevice::NoError
            ? file.errorString()
            : QStringLiteral("only %1 of %2 bytes could be written").arg(file.size()).arg(bytes.size());
        file.cancelWriting();
        return {PlaylistFileStatus::Code::WriteFailed,
                QStringLiteral("Cannot save the playlist to %1: %2").arg(filePath, reason)};
    }
    // commit() flushes, syncs and renames; on failure the old file is untouched.
    if (!file.commit()) {
        return {PlaylistFileStatus::Code::WriteFailed,
                QStringLiteral("Cannot save the playlist to %1: %2").arg(filePath, file.errorString())};
    }
    return {};
}

namespace {

// A line is a path in the locale's encoding. A playlist made on Windows holds
// its paths in Windows-1252: a line that is no valid UTF-8 and whose
// Windows-1252 reading names a file that exists is taken in that reading.
QString decodeLine(const QByteArray &line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(line);
    if (!utf8.hasError())
        return text;
    const QString windows = decodeWindows1252(reinterpret_cast<const unsigned char *>(line.constData()),
                                              std::size_t(line.size()));
    return QFileInfo::exists(windows) ? windows : QFile::decodeName(line);
}

// Cuts bytes into lines as they arrive, in pieces of any size. It holds at
// most the line being read, and of that only up to kMaxPlaylistLineBytes:
// once a line is longer it is only counted until its end, then skipped.
class LineSplitter
{
public:
    // Hands every line that ends within the bytes to `take`; returns false as
    // soon as `take` does.
    template <class Take>
    bool feed(const char *data, qsizetype n, Take &&take)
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
    template <class Take>
    bool finish(Take &&take)
    {
        return m_length == 0 || endLine(take);
    }

private:
    void append(const char *data, qsizetype n)
    {
        m_length += n;
        if (m_length <= kMaxPlaylistLineBytes)
            m_line.append(data, n);
        else if (!m_line.isEmpty())
            m_line = QByteArray(); // too long to be a path: let the memory go now
    }

    template <class Take>
    bool endLine(Take &&take)
    {
        const bool kept = m_length <= kMaxPlaylistLineBytes;
        m_length = 0;
        const bool goOn = !kept || take(decodeLine(m_line));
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
    const auto take = [&lines](QString &&line) {
        lines.append(std::move(line));
        return true;
    };
    LineSplitter splitter;
    splitter.feed(bytes.constData(), bytes.size(), take);
    splitter.finish(take);
    return lines;
}

PlaylistFileStatus readPlaylistFile(const QString &filePath, const std::function<bool(QString &&line)> &onLine)
{
    const QFileInfo info(filePath);
    // Only a normal, visible file counts as a playlist file.
    if (filePath.isEmpty() || !info.exists() || !info.isFile() || info.isHidden()) {
        return {PlaylistFileStatus::Code::NotFound,
                QStringLiteral("Cannot open the playlist %1: no such file").arg(filePath)};
    }
    QFile file(filePath);
    // Our own pieces are the buffer; QFile's would only copy them once more.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return {PlaylistFileStatus::Code::ReadFailed,
                QStringLiteral("Cannot open the playlist %1: %2").arg(filePath, file.errorString())};
    }
    const auto readFailed = [&] {
        return PlaylistFileStatus{PlaylistFileStatus::Code::ReadFailed,
                                  QStringLiteral("Cannot read the playlist %1: %2").arg(filePath, file.errorString())};
    };
    LineSplitter splitter;
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    while (total < kMaxPlaylistFileBytes) {
        const qint64 got = file.read(piece.data(), std::min<qint64>(piece.size(), kMaxPlaylistFileBytes - total));
        if (got < 0)
            return readFailed();
        if (got == 0) {
            splitter.finish(onLine);
            return {};
        }
        total += got;
        if (!splitter.feed(piece.constData(), got, onLine))
            return {};
    }
    // The size the file reports can be wrong (special files, a file still
    // growing), so what decides is whether one more byte is there.
    char next;
    const qint64 more = file.read(&next, 1);
    if (more < 0)
        return readFailed();
    if (more == 0) {
        splitter.finish(onLine);
        return {};
    }
    // The line the limit cut is not finished: it would be a wrong path.
    return {PlaylistFileStatus::Code::TooLarge,
            QStringLiteral("The playlist %1 is too large for a playlist; only its first %2 bytes were read")
                .arg(filePath)
                .arg(kMaxPlaylistFileBytes)};
}
