/*
 * Sends a playlist read to the reader for its kind. Mpl and None leave the switch and fall through
 * to the plain line reader.
 */
#include "PlaylistEntries.h"

#include "PlaylistReaders.h"

PlaylistFileStatus readPlaylistEntries(const QString &filePath, PlaylistKind kind,
                                       const std::function<bool(QString &&path)> &onEntry)
{
    switch (kind) {
    // Only M3u passes true: per the header, only its lines may fall back to Windows-1252.
    case PlaylistKind::M3u: return readM3uEntries(filePath, true, onEntry);
    case PlaylistKind::M3u8: return readM3uEntries(filePath, false, onEntry);
    case PlaylistKind::Pls: return readPlsEntries(filePath, onEntry);
    case PlaylistKind::Xspf: return readXspfEntries(filePath, onEntry);
    case PlaylistKind::Mpl:
    case PlaylistKind::None: break;
    }
    return readPlaylistFile(filePath, onEntry);
}
