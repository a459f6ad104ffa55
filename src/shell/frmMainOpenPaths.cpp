// Paths handed to the window from outside it: the command line and a second
// start of the program.
#include "frmMain.h"

#include "NativeFile.h"
#include "PlaylistModel.h"

void frmMain::openPaths(const QStringList &paths) { addPathBatch(paths, true); }

void frmMain::addPathBatch(const QStringList &paths, bool filesAsOpen)
{
    // One "list full" message for the whole batch, when it ends.
    const PlaylistModel::Batch batch(*m_playlist);
    for (const QString &path : paths) {
        // The file system says what a path is; a dot in a folder's name proves nothing.
        const EntryKind kind = entryKind(path);
        if (kind == EntryKind::Folder)
            m_playlist->AddFolder(path);
        else if (kind == EntryKind::File && filesAsOpen)
            openFile(path);
        else if (kind == EntryKind::File)
            m_playlist->addFile(path);
    }
}
