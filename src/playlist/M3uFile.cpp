// M3U playlists: reading their lines, writing UTF-8 ones.
#include "PlaylistEntries.h"

#include "NativeName.h"
#include "PlaylistEntryName.h"
#include "PlaylistReaders.h"

#include <QDir>

namespace {

// True when the path lies under `folder` (which ends in "/") and is written
// plainly: a ".." could lead out of the folder through a link, and reading
// resolves "." and ".." and doubled "/" of relative lines in the text.
bool liesUnder(const QString &path, const QString &folder)
{
    return path.startsWith(folder) && path.size() > folder.size() && QDir::cleanPath(path) == path;
}

// A path as its line: its bytes, relative to `relativeTo` when that is
// given, or a URI where reading the line would not give the same path.
QByteArray lineFor(const QString &path, const QString &relativeTo)
{
    const QByteArray bytes = fileNameBytes(path);
    QByteArray line = bytes;
    if (!relativeTo.isEmpty()) {
        line = bytes.mid(fileNameBytes(relativeTo).size());
        // A relative line must not read as a comment, a URI or a Windows path.
        const QString text = QString::fromUtf8(line);
        if (line.startsWith('#') || hasUriScheme(text) || isWindowsPath(text))
            line.prepend("./");
    }
    const bool readsBack = !holdsRawBytes(path) && isExactFileName(path) && !line.isEmpty() && !line.contains('\r')
        && !line.contains('\n') && entryText(line).size() == line.size();
    return readsBack || !path.startsWith(u'/') ? line : fileUrlFromName(path).toLatin1();
}

} // namespace

PlaylistFileStatus readM3uEntries(const QString &filePath, bool windowsCodePage,
                                  const std::function<bool(QString &&path)> &onEntry)
{
    const QString folder = playlistFolder(filePath);
    return readPlaylistLines(filePath, [&](QByteArrayView line) {
        line = entryText(line);
        if (line.isEmpty() || line.front() == '#')
            return true;
        QString name = lineFileName(line, folder, windowsCodePage);
        return name.isEmpty() || onEntry(std::move(name));
    });
}

PlaylistFileStatus writeM3uFile(const QString &filePath, const QStringList &paths)
{
    QString folder = playlistFolder(filePath);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    bool allUnder = !paths.isEmpty();
    for (const QString &path : paths)
        allUnder = allUnder && liesUnder(path, folder);
    const QString relativeTo = allUnder ? folder : QString();

    QByteArray bytes = "#EXTM3U\n";
    for (const QString &path : paths) {
        bytes += lineFor(path, relativeTo);
        bytes += '\n';
    }
    return writePlaylistBytes(filePath, bytes);
}
