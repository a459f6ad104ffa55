// Paths handed to the window from outside it: the command line and a second
// start of the program.
#include "frmMain.h"

#include "NativeFile.h"
#include "PlaylistModel.h"

void frmMain::openPaths(const QStringList &paths)
{
    // One "list full" message for the whole batch, as for a drop.
    m_inDrop = true;
    m_dropRefused = false;
    for (const QString &path : paths) {
        const EntryKind kind = entryKind(path);
        if (kind == EntryKind::Folder)
            m_playlist->AddFolder(path);
        else if (kind == EntryKind::File)
            openFile(path);
    }
    m_inDrop = false;
    if (m_dropRefused)
        showListFull();
}
