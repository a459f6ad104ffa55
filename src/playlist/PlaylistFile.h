#pragma once

#include <QString>
#include <QStringList>

// What became of reading or writing a playlist file. On any failure the
// message names the file and gives the system's reason, ready to show.
struct PlaylistFileStatus
{
    enum class Code {
        Ok,
        NotFound,      // no normal, visible file at the path (nothing was read)
        ReadFailed,    // the file exists but could not be opened or read
        WriteFailed,   // creating, writing or replacing the file failed
        UnsavablePath, // an entry's path cannot be written as one line
    };

    Code code = Code::Ok;
    QString message;

    bool ok() const { return code == Code::Ok; }
};

// Playlist files hold one path per line in the locale's encoding, each line
// ending in CR LF, the last one included; an empty list is an empty file.

// Writes the paths so that the file is either fully replaced or left as it
// was: the lines go to a temporary file in the same folder, which is flushed
// to disk and then renamed over the target. An existing file we may write is
// instead rewritten where it is (flushed and synced, keeping its owner, mode
// and hard links) when the folder does not let us create files, when it has
// more than one name, or when someone else owns it. A path containing CR or LF, or
// one the locale's encoding cannot hold, cannot be a line; nothing is written
// then and the status names it.
PlaylistFileStatus writePlaylistFile(const QString &filePath, const QStringList &paths);

// Reads the lines of a playlist file. CR LF, a lone LF and a lone CR each end
// a line; a last line without an ending counts too. Lines are not trimmed.
// Only a normal, visible file is read: a folder, a missing or a hidden file
// gives NotFound. On failure `lines` is left empty.
PlaylistFileStatus readPlaylistFile(const QString &filePath, QStringList &lines);

// Splits bytes into lines as readPlaylistFile does, decoding each line in the
// locale's encoding.
QStringList splitPlaylistLines(const QByteArray &bytes);
