// The playlist view's own events: the right button, the Delete key, drops.
#include "frmMain.h"

#include "MissingFiles.h"
#include "PlaylistModel.h"
#include "UnavailableEntries.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTreeView>

#include <algorithm>

namespace {

const QString kEveryFileThere = QStringLiteral("Every entry's file is there.");

// Runs `work` on `worker` once its last run has ended (that run has posted
// its answer) and hands the answer to `use` on the window's thread, unless
// the window is gone by then.
template <class Work, class Use> void answerOnWindowThread(std::thread &worker, frmMain *window, Work work, Use use)
{
    if (worker.joinable())
        worker.join();
    worker = std::thread([window = QPointer<frmMain>(window), work = std::move(work), use = std::move(use)] {
        auto answer = work();
        QMetaObject::invokeMethod(
            qApp,
            [window, use, answer = std::move(answer)] {
                if (window)
                    use(*window, answer);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

void frmMain::mnuDelete_Click()
{
    const int row = selectedRow();
    if (row < 1)
        return; // nothing selected: nothing to remove
    m_playlist->RemoveSong(m_playlist->number(row).toShort());
}

void frmMain::mnuRemoveUnavailable_Click()
{
    if (m_checkingEntries || m_playlist->rowCount() == 0)
        return;
    m_checkingEntries = true;
    mnuRemoveUnavailable->setEnabled(false);
    // A list of 32,767 entries on a cold disk or a network folder takes
    // seconds to check; the window goes on meanwhile.
    answerOnWindowThread(
        m_entryCheck, this, [paths = m_playlist->paths()] { return std::pair(paths, findUnavailable(paths)); },
        [](frmMain &window, const auto &answer) { window.removeUnavailable(answer.first, answer.second); });
}

void frmMain::removeUnavailable(const QStringList &checked, const std::vector<bool> &gone)
{
    m_checkingEntries = false;
    mnuRemoveUnavailable->setEnabled(true);
    if (m_playlist->paths() != checked) {
        m_dialogs.notice(QStringLiteral("The playlist changed while its files were checked, so nothing was removed."));
        return;
    }
    const auto count = std::count(gone.begin(), gone.end(), true);
    if (count == 0) {
        m_dialogs.inform(kEveryFileThere);
        return;
    }
    if (bConfirmDelete()
        && !m_dialogs.question(count == 1
                                   ? QStringLiteral("Remove the entry whose file cannot be found?")
                                   : QStringLiteral("Remove the %1 entries whose files cannot be found?").arg(count),
                               QStringLiteral("Velmora Player")))
        return;
    m_playlist->removeEntries(gone);
}

void frmMain::mnuFindMissing_Click()
{
    if (m_searchingMissing || m_playlist->rowCount() == 0)
        return;
    const QString folder = m_dialogs.chooseFolder(QStringLiteral("Find missing files in"), openFolder());
    if (folder.isEmpty())
        return;
    m_searchingMissing = true;
    mnuFindMissing->setEnabled(false);
    // A walk of a large tree takes seconds; the window goes on meanwhile.
    answerOnWindowThread(
        m_missingSearch, this,
        [folder, paths = m_playlist->paths()] { return std::pair(paths, findMissingFiles(paths, folder)); },
        [](frmMain &window, const auto &answer) { window.useFoundFiles(answer.first, answer.second); });
}

void frmMain::useFoundFiles(const QStringList &searched, const FoundFiles &found)
{
    m_searchingMissing = false;
    mnuFindMissing->setEnabled(true);
    if (m_playlist->paths() != searched) {
        m_dialogs.notice(QStringLiteral("The playlist changed while its missing files were looked for, so "
                                        "nothing was changed."));
        return;
    }
    if (found.missing == 0) {
        m_dialogs.notice(kEveryFileThere);
        return;
    }
    std::vector<int> entries;
    for (const int index : found.entries)
        entries.push_back(index + 1);
    m_playlist->relocateEntries(entries, found.paths);
    m_dialogs.notice(QStringLiteral("%1 of %2 found, %3 ambiguous")
                         .arg(found.entries.size())
                         .arg(found.missing)
                         .arg(found.ambiguous));
    if (!found.scan.complete())
        showFolderScanIncomplete(found.scan);
}

void frmMain::lstPlayList1_KeyDown(KeyCode keyCode, int)
{
    if (keyCode == KeyCode::Delete) // whatever Shift or Ctrl say
        mnuDelete_Click();
}

void frmMain::lstPlayList1_MouseDown(MouseButton button, int, float x, float y)
{
    if (button != MouseButton::Right)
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
    addPathBatch(paths, false); // a dropped ".mpl" file is refused like any other non-song
}
