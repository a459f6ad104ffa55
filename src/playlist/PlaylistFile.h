#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

// What became of reading or writing a playlist file. On any failure the
// message names the file and gives the system's reason, ready to show.
struct PlaylistFileStatus
{
    enum class Code {
        Ok,
        NotFound, // no normal, visible file at the path (nothing was read)
        ReadFailed, // the file exists but could not be opened or read
        WriteFailed, // creating, writing or replacing the file failed
        UnsavablePath, // an entry's path cannot be written as one line
        TooLarge, // the file is longer than a playlist can be; its start was read
    };

    Code code = Code::Ok;
    QString message;

    bool ok() const { return code == Code::Ok; }
};

// Playlist files hold one path per line, each line ending in CR LF, the last
// one included; an empty list is an empty file. A line holds the path's bytes
// exactly as the file system names the file (see NativeName.h).

// Writes the paths so that the file is either fully replaced or left as it
// was, or rewritten in place where replacing cannot work (see SafeWrite.h).
// A path containing CR or LF cannot be a line; nothing is written then and
// the status names it.
PlaylistFileStatus writePlaylistFile(const QString &filePath, const QStringList &paths);

// Writes a playlist file's whole content through the same safe write.
PlaylistFileStatus writePlaylistBytes(const QString &filePath, const QByteArray &bytes);

// The most a playlist file is read: a full playlist (32,767 entries) of the
// longest paths the system allows (PATH_MAX, 4096 bytes), each with CR LF.
// No file the player could have written is longer; past this a file is
// something else, and reading on would only cost time and memory.
inline constexpr qint64 kMaxPlaylistFileBytes = qint64(32767) * (4096 + 2);

// The longest line kept. Longer lines are passed over without being held:
// no system names a file with more bytes (PATH_MAX here is 4096; Windows'
// longest path is 32,767 UTF-16 units, under 128 KiB in any encoding), yet
// the limit stays far enough above PATH_MAX that every line a list kept
// before, such as a 100,000-character row, loads as it did.
inline constexpr qsizetype kMaxPlaylistLineBytes = 128 * 1024;

// Reads the lines of a playlist file in order, one at a time, handing each to
// `onLine`, which returns false to stop reading. CR LF, a lone LF and a lone
// CR each end a line; a last line without an ending counts too. Lines are not
// trimmed. Lines longer than kMaxPlaylistLineBytes are skipped. Each line is
// a file name kept byte for byte (see NativeName.h); a line that is no valid
// UTF-8 and names no file, but names an existing file when read as
// Windows-1252 (a playlist made on Windows), is taken in that reading.
//
// At most kMaxPlaylistFileBytes are read and never more than one line is
// held. A longer file gives TooLarge after the lines that ended within the
// limit were handed over; the line cut by the limit is dropped.
// Only a normal, visible file is read: a folder, a missing or a hidden file
// gives NotFound. ReadFailed may come after some lines were handed over.
PlaylistFileStatus readPlaylistFile(const QString &filePath, const std::function<bool(QString &&line)> &onLine);

// The reading under readPlaylistFile, for playlist files of other formats,
// with the same checks, limit and statuses. readPlaylistBytes hands the bytes
// over in pieces (onPiece returns false to stop) and calls onEnd when the
// whole file was read, not when it stopped early or was too large.
// readPlaylistLines hands over lines, split and bounded as above, as bytes.
PlaylistFileStatus readPlaylistBytes(const QString &filePath, const std::function<bool(QByteArrayView piece)> &onPiece,
                                     const std::function<void()> &onEnd);
PlaylistFileStatus readPlaylistLines(const QString &filePath, const std::function<bool(QByteArrayView line)> &onLine);

// Splits bytes into lines as readPlaylistFile does, decoding each line as it
// does. No limit on the total applies here.
QStringList splitPlaylistLines(const QByteArray &bytes);
