// The File Info command: the selected entry's title and artist read again
// from its tags.
#include "frmMain.h"

#include "IMediaEngine.h"
#include "PlaylistModel.h"
#include "clsMP3Info.h"

// Maps the selected view row to its entry through the Number column, then reads that entry's title
// and artist again from its tags, ID3v2 or APE first when the playlist prefers them.
void frmMain::mnuFileInfo_Click()
{
    const int row = selectedRow();
    if (row < 1)
        return;
    // A Number text that does not parse as a short gives 0, which the range check below rejects.
    const int n = m_playlist->number(row).toShort();
    if (n < 1 || n > m_playlist->rowCount())
        return;
    // The file the engine has loaded, compared without case, is not read.
    if (m_playlist->path(n).compare(m_engine->FileName(), Qt::CaseInsensitive) == 0) {
        m_dialogs.error(QStringLiteral("Unable to write ID3 tag.\r\nThe file might be in use."),
                        QStringLiteral("Dumbass"));
        return;
    }
    clsMP3Info info;
    info.setPreferId3v2(m_playlist->preferId3v2());
    info.setFilename(m_playlist->path(n));
    m_playlist->setTitle(n, info.Title());
    m_playlist->setArtist(n, info.Artist());
}
