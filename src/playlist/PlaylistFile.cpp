#include "PlaylistFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

QStringList splitPlaylistLines(const QByteArray &bytes)
{
    QStringList lines;
    const char *data = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(QFile::decodeName(QByteArray(data + start, i - start)));
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(QFile::decodeName(QByteArray(data + start, n - start)));
    return lines;
}

PlaylistFileStatus readPlaylistFile(const QString &filePath, QStringList &lines)
{
    lines.clear();
    const QFileInfo info(filePath);
    // Only a normal, visible file counts as a playlist file.
    if (filePath.isEmpty() || !info.exists() || !info.isFile() || info.isHidden()) {
        return {PlaylistFileStatus::Code::NotFound,
                QStringLiteral("Cannot open the playlist %1: no such file").arg(filePath)};
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {PlaylistFileStatus::Code::ReadFailed,
                QStringLiteral("Cannot open the playlist %1: %2").arg(filePath, file.errorString())};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return {PlaylistFileStatus::Code::ReadFailed,
                QStringLiteral("Cannot read the playlist %1: %2").arg(filePath, file.errorString())};
    }
    lines = splitPlaylistLines(bytes);
    return {};
}
