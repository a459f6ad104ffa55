#include "PlaylistFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
