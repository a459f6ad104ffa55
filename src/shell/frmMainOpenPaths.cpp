// Paths handed to the window from outside it: the command line and a second
// start of the program.
#include "frmMain.h"

#include "PlaylistModel.h"

#include <QFileInfo>

void frmMain::openPaths(const QStringList &paths)
{
    // One "list full" message for the whole batch, as for a drop.
    m_inDrop = true;
    m_dropRefused = false;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            m_playlist->AddFolder(path);
        else if (info.isFile())
            openFile(path);
    }
    m_inDrop = false;
    if (m_dropRefused)
        showListFull();
}
