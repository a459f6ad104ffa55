// Playlist files: saving every path, and loading the paths a file lists.
#include "PlaylistModel.h"

#include "PlaylistEntries.h"
#include "SongTexts.h"

PlaylistFileStatus PlaylistModel::SavePlaylist(const QString &filePath) const
{
    switch (playlistKind(filePath)) {
    case PlaylistKind::M3u:
    case PlaylistKind::M3u8: return writeM3uFile(filePath, paths());
    default: return writePlaylistFile(filePath, paths());
    }
}

PlaylistFileStatus PlaylistModel::LoadPlaylist(const QString &filePath)
{
    Batch operation(*this);
    PlaylistFileStatus status;
    {
        // Only lines the playlist would take are kept, and reading stops at one
        // more than there is room for: that one tells addFiles the list is full.
        const qsizetype wanted = qsizetype(kMaxEntries - rowCount()) + 1;
        QStringList paths;
        // A playlist naming itself or another playlist adds nothing: no
        // playlist file passes the type test, so nothing is read twice.
        status = readPlaylistEntries(filePath, playlistKind(filePath), [&](QString &&line) {
            if (songType(line, m_moreFormats) != SongType::Refused)
                paths.append(std::move(line));
            return paths.size() < wanted;
        });
        // A file too large is still read up to the limit; its start is added.
        if (!status.ok() && status.code != PlaylistFileStatus::Code::TooLarge)
            return status;
        addFiles(paths);
    }
    // Entry 1 becomes current whenever the list is not empty, also when the
    // file added nothing.
    if (rowCount() >= 1)
        Q_EMIT playlistFileLoaded(1);
    return status;
}
