// The playlist view: how it is made, and why a long list's view is made anew
// once the list is empty.
#include "frmMain.h"

#include "JumpToSong.h"

#include "Faceplate.h"
#include "FailedEntryLook.h"
#include "FreeMemory.h"
#include "Layout.h"
#include "Player.h"
#include "PlaylistColumns.h"
#include "PlaylistModel.h"

#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {
// The view keeps a 64-byte layout record per row it has shown, and a cleared
// list does not give that array back: 2 MB stay behind after 32,767 rows. A
// view that has held this many rows is replaced when its list becomes empty;
// a shorter one is kept, its records cost too little to matter.
constexpr int kRenewAfterRows = 4096;
} // namespace

QTreeView *frmMain::makePlaylistView()
{
    auto *view = new QTreeView(m_client);
    view->setModel(m_playlist.get());
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true); // constant-time layout for 32,767 rows
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->header()->setSectionsClickable(false);
    view->setAccessibleName(QStringLiteral("Playlist"));
    view->setItemDelegate(new FailedEntryLook(view)); // entries that could not be played, dimmed
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->setGeometry(pixelRect(layout::kPlaylist));
    connect(view, &QTreeView::doubleClicked, this, &frmMain::lstPlayList1_DblClick);
    return view;
}

void frmMain::watchPlaylistViewRows()
{
    PlaylistModel *model = m_playlist.get();
    auto noteRows = [this] { m_playlistViewPeakRows = std::max(m_playlistViewPeakRows, m_playlist->rowCount()); };
    auto renewWhenEmptied = [this] {
        if (m_playlist->rowCount() == 0 && m_playlistViewPeakRows >= kRenewAfterRows)
            // Not while the old view may still be handling the event that emptied the list.
            QTimer::singleShot(0, this, &frmMain::renewPlaylistView);
    };
    connect(model, &PlaylistModel::rowsInserted, this, noteRows);
    connect(model, &PlaylistModel::rowsRemoved, this, renewWhenEmptied);
    connect(model, &PlaylistModel::modelReset, this, [noteRows, renewWhenEmptied] {
        noteRows();
        renewWhenEmptied();
    });
}

void frmMain::renewPlaylistView()
{
    // Rows that came back before this ran use the old view's records again.
    if (m_playlist->rowCount() != 0 || m_playlistViewPeakRows < kRenewAfterRows)
        return;
    m_playlistViewPeakRows = 0;

    QTreeView *old = lstPlayList1;
    const int titleWidth = m_columns->titleWidth();
    lstPlayList1 = makePlaylistView();
    m_player->setSelection(lstPlayList1->selectionModel());
    lstPlayList1->setGeometry(old->geometry());
    if (old->testAttribute(Qt::WA_SetFont))
        lstPlayList1->setFont(old->font());
    m_columns = new PlaylistColumns(lstPlayList1, m_playlist.get());
    m_columns->setTitleWidth(titleWidth);
    applyColors();
    lstPlayList1->stackUnder(old);
    setTabOrder(old, lstPlayList1); // the old one leaves the chain as it goes
    lstPlayList1->setVisible(!old->isHidden());
    if (focusWidget() == old)
        // For the keyboard's frame the focus stays where it was, as when the
        // window is only activated again.
        lstPlayList1->setFocus(Qt::ActiveWindowFocusReason);
    emit playlistViewRenewed(old, lstPlayList1);

    old->hide();
    connect(old, &QObject::destroyed, this, [] { giveBackFreeMemorySoon(); });
    old->deleteLater();
}

void frmMain::jumpToSong()
{
    if (!m_jump) {
        m_jump = new JumpToSong(*m_playlist, this);
        connect(m_jump, &JumpToSong::chosen, this, [this](int k) {
            selectRow(k);
            lstPlayList1->setFocus(Qt::OtherFocusReason);
            lstPlayList1_DblClick();
        });
    }
    m_jump->open(lstPlayList1->geometry());
}
