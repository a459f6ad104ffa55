#pragma once

// What an entry of another player's playlist file names, as a file name of
// this system (see NativeName.h). Entries are paths or URIs; relative ones
// are taken from the folder the playlist file lies in.

#include <QByteArrayView>
#include <QString>

// The absolute folder a playlist file lies in (a relative path is taken from
// the working folder), for resolving its relative entries.
QString playlistFolder(const QString &filePath);

// An entry written as a path or a URI (M3U and PLS lines):
// - a "file:" URI gives its path, each percent escape decoded to one byte;
// - any other URI (a scheme of two or more letters, then "://") names no
//   file here and gives the empty text;
// - a Windows path ("C:\Music\a.mp3", "C:/Music/a.mp3", "\\server\share\a.mp3")
//   is kept as it is: it names no file here, yet Find missing files can point
//   the entry at one;
// - an absolute path is kept, a relative one is joined to `folder` ("." and
//   ".." resolved in the text, as in a URI). A relative
//   path written with "\" (made on Windows) that names nothing as it stands is
//   taken with "/" instead when that names something.
QString entryFileName(const QString &entry, const QString &folder);

// An entry written as a URI reference (XSPF locations): as entryFileName,
// except that a reference without a scheme is percent-decoded to bytes first.
QString locationFileName(const QString &uri, const QString &folder);

// True for an entry that entryFileName reads as a URI ("http://...",
// "file:///..."), not as a path.
bool hasUriScheme(QStringView entry);

// True for a path written the Windows way, with a drive letter or as a share.
bool isWindowsPath(QStringView entry);

// An entry's bytes from a line of a playlist file, as entryFileName reads it.
// Valid UTF-8 is taken as such. Other bytes are kept exactly when
// `windowsCodePage` is off (UTF-8 files) or when they name something; else
// the line is read as Windows-1252 (a playlist made on Windows).
QString lineFileName(QByteArrayView line, const QString &folder, bool windowsCodePage);

// A line's entry text: without a UTF-8 byte order mark at its start and
// without the spaces and tabs at its ends.
QByteArrayView entryText(QByteArrayView line);
