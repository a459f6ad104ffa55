// The window's pop-up menus, dragging by the background, the playlist view's
// own events (right button, Delete key, drops) and the File Info command.
#include "frmMain.h"

#include "Faceplate.h"
#include "NativeFile.h"
#include "NativeName.h"
#include "Player.h"
#include "PlaylistModel.h"
#include "Twips.h"
#include "clsMP3Info.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>
#include <QWindow>

#include <cmath>

namespace {

// A drop only ever reads the files, so it is a copy whatever the source
// proposes: a Shift-drag proposes Move, and some file managers then delete
// the originals once the drop is accepted.
void acceptAsCopy(QDropEvent *d)
{
    d->setDropAction(Qt::CopyAction);
    d->accept();
}

int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

} // namespace

void frmMain::buildMenus()
{
    auto item = [this](QMenu *menu, const QString &caption, auto handler) {
        QAction *a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto noAction = [](QMenu *menu, const QString &caption) { return menu->addAction(caption); };

    mnuSort = new QMenu(QStringLiteral("Sort"), this);
    mnuOpen = item(mnuSort, QStringLiteral("&Open"), &frmMain::Label5_Click);
    mnuSave = item(mnuSort, QStringLiteral("&Save"), &frmMain::Label7_Click);
    mnuSort->addSeparator();
    mnuClear = item(mnuSort, QStringLiteral("&Clear"), &frmMain::mnuClear_Click);
    mnuDelete = item(mnuSort, QStringLiteral("&Delete"), &frmMain::mnuDelete_Click);
    mnuSort->addSeparator();
    mnuHidePlaylist = item(mnuSort, QStringLiteral("&Hide Playlist"), &frmMain::mnuHidePlaylist_Click);
    mnuSort->addSeparator();
    mnuSortBy = mnuSort->addMenu(QStringLiteral("Sort &By"));
    mnuArtist = item(mnuSortBy, QStringLiteral("&Artist/Songtitle"), [this] { m_playlist->sortByArtistTitle(); });
    mnuTitle = item(mnuSortBy, QStringLiteral("&Songtitle"), [this] { m_playlist->sortByTitle(); });
    mnuFilename = item(mnuSortBy, QStringLiteral("&Filename"), [this] { m_playlist->sortByFilename(); });
    mnuSortBy->addSeparator();
    mnuRandom = item(mnuSortBy, QStringLiteral("&Randomize"), [this] { m_playlist->shuffle(); });
    mnuReverse = item(mnuSortBy, QStringLiteral("R&everse Order"), [this] { m_playlist->reverse(); });
    mnuSort->addSeparator();
    mnuFileInfo = item(mnuSort, QStringLiteral("&File Info"), &frmMain::mnuFileInfo_Click);
    mnuPref = mnuSort->addMenu(QStringLiteral("&Preferences"));
    mnuFont = item(mnuPref, QStringLiteral("&Font"), &frmMain::mnuFont_Click);
    mnuFontColor = item(mnuPref, QStringLiteral("Font &Color"), &frmMain::mnuFontColor_Click);
    mnuBackColor = item(mnuPref, QStringLiteral("&Back Color"), &frmMain::mnuBackColor_Click);

    mnuForm = new QMenu(QStringLiteral("Form"), this);
    mnuHidePlaylist2 = item(mnuForm, QStringLiteral("&Hide Playlist"), &frmMain::mnuHidePlaylist2_Click);
    mnuCompact = noAction(mnuForm, QStringLiteral("&Compact View"));
    mnuPref2 = mnuForm->addMenu(QStringLiteral("&Preferences"));
    mnuFont2 = item(mnuPref2, QStringLiteral("&Font"), &frmMain::mnuFont2_Click);
    mnuFontColor2 = item(mnuPref2, QStringLiteral("Font &Color"), &frmMain::mnuFontColor2_Click);
    mnuBackColor2 = item(mnuPref2, QStringLiteral("&Back Color"), &frmMain::mnuBackColor2_Click);
    mnuOptions = item(mnuPref2, QStringLiteral("&Options"), &frmMain::mnuOptions_Click);
    mnuForm->addSeparator();
    mnuExit = item(mnuForm, QStringLiteral("E&xit"), &frmMain::mnuExit_Click);

    mnuControls = new QMenu(QStringLiteral("Controls"), this);
    mnuFullView = noAction(mnuControls, QStringLiteral("&Full View"));

    for (QAction *a : {mnuHidePlaylist, mnuHidePlaylist2})
        a->setCheckable(true);
}

void frmMain::mnuExit_Click() { close(); }

// ---- Hide Playlist ----

void frmMain::hidePlaylist()
{
    const bool wasChecked = m_hidePlaylistChecked;
    for (int i = 0; i < 50; ++i) {
        repaint();
        QCoreApplication::processEvents();
    }
    m_hidePlaylistChecked = !wasChecked;
    mnuHidePlaylist->setChecked(m_hidePlaylistChecked);
    mnuHidePlaylist2->setChecked(m_hidePlaylistChecked);
}

void frmMain::mnuHidePlaylist_Click() { hidePlaylist(); }
void frmMain::mnuHidePlaylist2_Click() { hidePlaylist(); }

// ---- dragging by the background ----

void frmMain::Form_MouseDown(int button, int, float x, float y)
{
    if (button == 1) {
        bDragging = true;
        // A Wayland compositor places windows itself; it moves this one on request.
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && windowHandle())
            windowHandle()->startSystemMove();
    } else if (button == 2) {
        mnuForm->popup(m_client->mapToGlobal(QPoint(int(twipsToPixels(x)), int(twipsToPixels(y)))));
    }
}

void frmMain::Form_MouseMove(int, int, float x, float y)
{
    if (bDragging) {
        const float left = x - float(iGrabX) + float(pixelsToTwips(this->x()));
        const float top = y - float(iGrabY) + float(pixelsToTwips(this->y()));
        move(qRound(twipsToPixels(left)), qRound(twipsToPixels(top)));
    } else {
        iGrabX = qint16(std::nearbyint(x)); // halves to the even neighbour
        iGrabY = qint16(std::nearbyint(y));
    }
}

void frmMain::Form_MouseUp(int button, int, float, float)
{
    if (button == 1)
        bDragging = false;
}

// ---- the playlist view's events ----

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
    m_inDrop = true;
    m_dropRefused = false;
    for (const QString &path : paths) {
        // The file system says what a path is; a dot in a folder's name proves nothing.
        const EntryKind kind = entryKind(path);
        if (kind == EntryKind::Folder)
            m_playlist->AddFolder(path);
        else if (kind == EntryKind::File)
            m_playlist->addFile(path);
    }
    m_inDrop = false;
    if (m_dropRefused)
        showListFull();
}

void frmMain::mnuFileInfo_Click()
{
    const int row = selectedRow();
    if (row < 1)
        return;
    const int n = m_playlist->number(row).toShort();
    if (n < 1 || n > m_playlist->rowCount())
        return;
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

// ---- event routing ----

bool frmMain::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_client) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto *m = static_cast<QMouseEvent *>(e);
            // Only the uncovered background is the window's; a control that
            // passes a button on (a slider's right button) keeps it. While
            // dragging, the background holds the mouse wherever it goes.
            if (!bDragging && m_client->childAt(m->position().toPoint()))
                return true;
            const float x = float(pixelsToTwips(m->position().x()));
            const float y = float(pixelsToTwips(m->position().y()));
            const int shift = shiftCode(m->modifiers());
            if (e->type() == QEvent::MouseButtonPress)
                Form_MouseDown(buttonCode(m->button()), shift, x, y);
            else if (e->type() == QEvent::MouseMove)
                Form_MouseMove(buttonCode(m->button()), shift, x, y);
            else
                Form_MouseUp(buttonCode(m->button()), shift, x, y);
            return true;
        }
        default:
            break;
        }
    } else if (watched == lstPlayList1 && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Delete) {
            lstPlayList1_KeyDown(46, shiftCode(k->modifiers()));
            return true;
        }
    } else if (lstPlayList1 && watched == lstPlayList1->viewport()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(e);
            if (m->button() == Qt::RightButton) {
                lstPlayList1_MouseDown(2, shiftCode(m->modifiers()), float(m->position().x()),
                                       float(m->position().y()));
                return true;
            }
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *d = static_cast<QDropEvent *>(e);
            if (d->mimeData()->hasUrls()) {
                acceptAsCopy(d);
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto *d = static_cast<QDropEvent *>(e);
            QStringList paths;
            for (const QUrl &url : d->mimeData()->urls())
                if (url.isLocalFile())
                    paths << fileNameFromUrl(url);
            acceptAsCopy(d);
            lstPlayList1_OLEDragDrop(paths);
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}
