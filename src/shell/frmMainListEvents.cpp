// The playlist view's own events: the right button, the Delete key, drops.
#include "frmMain.h"

#include "PlaylistModel.h"

#include <QMenu>
#include <QTreeView>

void frmMain::mnuDelete_Click()
{
    const int row = selectedRow();
    if (row < 1)
        return; // nothing selected: nothing to remove
    m_playlist->RemoveSong(m_playlist->number(row).toShort());
}

void frmMain::lstPlayList1_KeyDown(int keyCode, int)
{
    if (keyCode == 46) // Delete, whatever Shift or Ctrl say
        mnuDelete_Click();
}

void frmMain::lstPlayList1_MouseDown(int button, int, float x, float y)
{
    if (button != 2)
        return;
    const QPoint at{int(x), int(y)};
    QModelIndex index = lstPlayList1->indexAt(at);
    if (!index.isValid()) // right of the last column: still the row's line
        index = lstPlayList1->indexAt(QPoint(0, at.y()));
    if (index.isValid()) {
        selectRow(index.row() + 1);
    } else {
        lstPlayList1->selectionModel()->clearSelection();
        lstPlayList1->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    mnuSort->popup(lstPlayList1->viewport()->mapToGlobal(at));
}

void frmMain::lstPlayList1_OLEDragDrop(const QStringList &paths)
{
    addPathBatch(paths, false); // a dropped playlist file is refused like any other non-song
}
