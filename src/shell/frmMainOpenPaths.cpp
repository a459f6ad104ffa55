// Paths handed to the window from outside it: the command line, a second
// start of the program and MPRIS.
#include "frmMain.h"

#include "NativeFile.h"
#include "PathMessages.h"
#include "PlaylistKind.h"
#include "PlaylistModel.h"
#include "SystemFolders.h"

namespace {

// A drop loads the playlists other players write; a ".mpl" file is refused
// there as it always was.
bool isOtherPlayersPlaylist(const QString &path)
{
    const PlaylistKind kind = playlistKind(path);
    return kind != PlaylistKind::None && kind != PlaylistKind::Mpl;
}

} // namespace

void frmMain::openPaths(const QStringList &paths)
{
    // Whoever asked may not be at the window: what is refused is told by a
    // notice, which does not wait for an answer.
    QStringList wanted;
    for (const QString &path : paths) {
        const QString why = outsideScanRefusal(path);
        if (why.isEmpty())
            wanted << path;
        else
            m_dialogs.notice(refusedScanMessage(path, why));
    }
    addPathBatch(wanted, true);
}

void frmMain::addPathBatch(const QStringList &paths, bool filesAsOpen)
{
    QStringList unreachable;
    m_playlist->takeSkippedFormats(); // only this batch's are told
    {
        // One "list full" message for the whole batch, when it ends.
        const PlaylistModel::Batch batch(*m_playlist);
        for (const QString &path : paths) {
            // The file system says what a path is; a dot in a folder's name proves nothing.
            const EntryKind kind = entryKind(path);
            if (kind == EntryKind::Folder)
                m_playlist->AddFolder(path);
            else if (kind == EntryKind::File && (filesAsOpen || isOtherPlayersPlaylist(path)))
                openFile(path);
            else if (kind == EntryKind::File)
                m_playlist->addFile(path);
            else if (kind == EntryKind::NoAccess)
                unreachable << path;
        }
    }
    if (!unreachable.isEmpty())
        m_dialogs.notice(unreachablePathsMessage(unreachable));
    // Files passed over only for want of the option: the user learns how to have them.
    if (const QString skipped = skippedFormatsMessage(m_playlist->takeSkippedFormats()); !skipped.isEmpty())
        m_dialogs.notice(skipped);
}
