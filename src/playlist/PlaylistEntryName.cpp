#include "PlaylistEntryName.h"

#include "NativeFile.h"
#include "NativeName.h"
#include "Windows1252.h"

#include <QDir>
#include <QUrl>

#include <unistd.h>

QString playlistFolder(const QString &filePath)
{
    QString folder = folderOf(filePath);
    if (filePath.startsWith(u'/'))
        return folder;
    char cwd[4096];
    const QString working = ::getcwd(cwd, sizeof cwd) ? fileNameFromBytes(cwd) : QString();
    return folder.isEmpty() ? working : working + u'/' + folder;
}

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// "." and ".." are resolved in the text, as a URI reference is resolved
// against its base: a list names files by where they lie from it.
QString joined(const QString &folder, const QString &relative) { return QDir::cleanPath(folder + u'/' + relative); }

QString pathFileName(const QString &path, const QString &folder)
{
    if (path.isEmpty())
        return {};
    if (path.startsWith(u'/') || isWindowsPath(path))
        return path;
    const QString asWritten = joined(folder, path);
    if (!path.contains(u'\\') || entryKind(asWritten) != EntryKind::Missing)
        return asWritten;
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    const QString other = joined(folder, slashed);
    return entryKind(other) != EntryKind::Missing ? other : asWritten;
}

QString uriFileName(const QString &uri)
{
    if (!uri.startsWith(u"file:", Qt::CaseInsensitive))
        return {}; // a web address or another scheme: nothing this player opens
    return fileNameFromUrl(QUrl(uri, QUrl::TolerantMode));
}

} // namespace

bool hasUriScheme(QStringView entry)
{
    // A scheme (RFC 3986: a letter, then letters, digits, "+", "-" or ".")
    // of two or more characters, then "://"; or "file:" with anything after
    // it. One letter is a Windows drive, and a name such as "Live: Set.mp3"
    // is a file's.
    if (entry.startsWith(u"file:", Qt::CaseInsensitive))
        return true;
    qsizetype i = 0;
    while (i < entry.size()) {
        const QChar c = entry[i];
        if (c == u':')
            return i >= 2 && entry.mid(i + 1).startsWith(u"//");
        if (!(isAsciiLetter(c) || (i > 0 && (c.isDigit() || c == u'+' || c == u'-' || c == u'.'))))
            return false;
        ++i;
    }
    return false;
}

bool isWindowsPath(QStringView entry)
{
    if (entry.startsWith(u"\\\\"))
        return true;
    return entry.size() >= 3 && isAsciiLetter(entry[0]) && entry[1] == u':' && (entry[2] == u'\\' || entry[2] == u'/');
}

QString entryFileName(const QString &entry, const QString &folder)
{
    return hasUriScheme(entry) ? uriFileName(entry) : pathFileName(entry, folder);
}

QString locationFileName(const QString &uri, const QString &folder)
{
    if (hasUriScheme(uri))
        return uriFileName(uri);
    return pathFileName(fileNameFromBytes(QByteArray::fromPercentEncoding(fileNameBytes(uri))), folder);
}

QString lineFileName(QByteArrayView line, const QString &folder, bool windowsCodePage)
{
    const QString text = fileNameFromBytes(line);
    const QString asBytes = entryFileName(text, folder);
    if (!windowsCodePage || !holdsRawBytes(text) || entryKind(asBytes) != EntryKind::Missing)
        return asBytes;
    return entryFileName(
        decodeWindows1252(reinterpret_cast<const unsigned char *>(line.data()), std::size_t(line.size())), folder);
}

QByteArrayView entryText(QByteArrayView line)
{
    if (line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.isEmpty() && blank(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && blank(line.back()))
        line.chop(1);
    return line;
}
