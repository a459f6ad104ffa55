/*
 * Implements the item-model side of the playlist, along with single adds and edits. Each operation
 * that changes rows opens a Batch, which raises a nesting depth. Only the outermost Batch delivers
 * what is pending: memory given back after bulk work, one listFull, and one folderScanIncomplete.
 * m_rows is indexed from 0 and the public calls count from 1, so each accessor checks valid(k) and
 * subtracts one. Views learn of changes through insert, remove and reset brackets or dataChanged.
 */
#include "PlaylistModel.h"

#include <algorithm>

#include "FreeMemory.h"
#include "ShownText.h"

#include <clsMP3Info.h> // the reader's owner is destroyed here

#include <QFont>

#include <utility>

PlaylistModel::Batch::Batch(PlaylistModel &model) : m_model(model) { ++m_model.m_batchDepth; }

PlaylistModel::Batch::~Batch()
{
    // Inner batches only count down, so an AddSong inside addFile leaves the signals to addFile's
    // batch.
    if (--m_model.m_batchDepth != 0)
        return;
    if (m_model.m_bulk) {
        // The flag is cleared first, so a later small operation does not give memory back again.
        m_model.m_bulk = false;
        giveBackFreeMemorySoon();
    }
    if (m_model.m_refusedForSpace) {
        m_model.m_refusedForSpace = false;
        Q_EMIT m_model.listFull();
    }
    if (!m_model.m_scanReport.complete())
        Q_EMIT m_model.folderScanIncomplete(std::exchange(m_model.m_scanReport, {}));
}

PlaylistModel::PlaylistModel(QObject *parent) : QAbstractTableModel(parent) { }

PlaylistModel::~PlaylistModel() = default;

int PlaylistModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rowCount(); }

int PlaylistModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString PlaylistModel::shownCell(int k, Field field) const
{
    // Only the head of a long text is decoded; one unit more tells whether it was cut.
    const QString head = m_rows.head(k - 1, field, shown::kMaxShownChars + 1);
    return shown::text(head.left(shown::kMaxShownChars), head.size() > shown::kMaxShownChars);
}

QVariant PlaylistModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // View row 0 is entry 1.
    const int k = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NumberColumn: return number(k);
        case TitleColumn: return shownCell(k, Field::Title);
        case ArtistColumn: return shownCell(k, Field::Artist);
        }
        break;
    case Qt::FontRole:
        if (isBold(k, index.column())) {
            // Only the weight is set, so the view's own font supplies the rest.
            QFont font;
            font.setBold(true);
            return font;
        }
        break;
    case FailureRole:
        // This role gives the bare reason; the tip and the accessible description wrap it with
        // failureText.
        if (m_rows.hasFailure(k - 1))
            return m_rows.failure(k - 1);
        break;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (m_rows.hasFailure(k - 1))
            return failureText(m_rows.failure(k - 1));
        break;
    }
    return {};
}

QVariant PlaylistModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NumberColumn: return QStringLiteral("Number");
    case TitleColumn: return QStringLiteral("SongTitle");
    case ArtistColumn: return QStringLiteral("Artist");
    }
    return {};
}

QString PlaylistModel::number(int k) const
{
    if (!valid(k))
        return QString();
    // While a removal is being announced, the rows below the gap still show
    // their old numbers; the renumbering that follows is announced apart.
    if (m_oldNumbersFrom >= 0 && k - 1 >= m_oldNumbersFrom)
        return QString::number(k + 1);
    return QString::number(k);
}

QString PlaylistModel::title(int k) const { return valid(k) ? m_rows.text(k - 1, Field::Title) : QString(); }

QString PlaylistModel::artist(int k) const { return valid(k) ? m_rows.text(k - 1, Field::Artist) : QString(); }

std::optional<QByteArrayView> PlaylistModel::utf8Text(int k, PlaylistRows::Field field) const
{
    if (!valid(k))
        return std::nullopt;
    return m_rows.utf8(k - 1, field);
}

QString PlaylistModel::path(int k) const { return valid(k) ? m_rows.text(k - 1, Field::Path) : QString(); }

QStringList PlaylistModel::paths() const { return m_rows.paths(); }

bool PlaylistModel::AddSong(const QString &path)
{
    Batch operation(*this);
    // admit tests the one path against the type rules and the free room. A refusal because the
    // list is full waits for the Batch to report it; refusals for format are counted.
    const PlaylistRows::Admitted admitted = m_rows.admit({path}, m_moreFormats);
    m_refusedForSpace = m_refusedForSpace || admitted.full;
    m_skippedFormats += admitted.skipped;
    if (admitted.paths.isEmpty())
        return false;
    // The texts are read before the insertion is announced, so the row is added with its texts in
    // one step.
    const SongTexts texts = readSongTexts(path, admitted.types.front(), reader());
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    // The row has no path yet; appendFilename or giveToLast supplies it.
    m_rows.appendWaiting(texts);
    endInsertRows();
    return true;
}

// No Batch or signal here, because the path is not one of the shown columns.
bool PlaylistModel::appendFilename(const QString &path) { return m_rows.giveToEarliestWaiting(path); }

bool PlaylistModel::addFile(const QString &path)
{
    Batch operation(*this);
    if (!AddSong(path))
        return false;
    // The path goes straight to the row just added, not to the earliest row still waiting.
    m_rows.giveToLast(path);
    return true;
}

void PlaylistModel::setText(int k, int column, const QString &text)
{
    if (!valid(k))
        return;
    // Any column other than TitleColumn means the artist; setTitle and setArtist pass only those
    // two.
    m_rows.setText(k - 1, column == TitleColumn ? Field::Title : Field::Artist, text);
    const QModelIndex cell = index(k - 1, column);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
}

void PlaylistModel::setTitle(int k, const QString &title) { setText(k, TitleColumn, title); }
void PlaylistModel::setArtist(int k, const QString &artist) { setText(k, ArtistColumn, artist); }

void PlaylistModel::setBold(int k, int column, bool bold)
{
    if (!valid(k) || column < 0 || column >= ColumnCount)
        return;
    // false means the mark did not change, so views are not told.
    if (!m_rows.setBold(k - 1, column, bold))
        return;
    const QModelIndex cell = index(k - 1, column);
    Q_EMIT dataChanged(cell, cell, {Qt::FontRole});
}

bool PlaylistModel::isBold(int k, int column) const
{
    if (!valid(k) || column < 0 || column >= ColumnCount)
        return false;
    return m_rows.isBold(k - 1, column);
}

QString PlaylistModel::failure(int k) const { return valid(k) ? m_rows.failure(k - 1) : QString(); }

QString PlaylistModel::failureText(const QString &reason) { return QStringLiteral("Cannot play (%1)").arg(reason); }

void PlaylistModel::setFailure(int k, const QString &reason)
{
    if (!valid(k) || !m_rows.setFailure(k - 1, reason))
        return;
    // FailureRole applies to every cell, so the whole row is announced.
    Q_EMIT dataChanged(index(k - 1, 0), index(k - 1, ColumnCount - 1),
                       {FailureRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

void PlaylistModel::setShuffleTurn(int k, int turn)
{
    // The turn is kept as a 16-bit unsigned value.
    if (valid(k))
        m_rows.setTurn(k - 1, quint16(turn));
}

void PlaylistModel::clearShuffleTurns()
{
    // Turns are never shown, so no dataChanged is sent.
    for (int row = 0; row < rowCount(); ++row)
        m_rows.setTurn(row, 0);
}

bool PlaylistModel::RemoveSong(int position)
{
    if (!valid(position))
        return false;
    if (bConfirmDelete) {
        // When there is no callback, the answer counts as No.
        if (!confirmRemove || !confirmRemove(path(position)))
            return false;
    }
    const int row = position - 1;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.remove(row);
    // Set only between beginRemoveRows and endRemoveRows, so views reading during the removal see
    // the old numbers.
    m_oldNumbersFrom = row;
    endRemoveRows();
    m_oldNumbersFrom = -1;
    // Renumber: every row below the gap now shows a number one smaller.
    if (row < rowCount())
        Q_EMIT dataChanged(index(row, NumberColumn), index(rowCount() - 1, NumberColumn), {Qt::DisplayRole});
    return true;
}

int PlaylistModel::removeEntries(const std::vector<bool> &gone)
{
    const int count =
        int(std::count(gone.begin(), gone.begin() + std::min<std::size_t>(gone.size(), std::size_t(rowCount())), true));
    if (count == 0)
        return 0;
    Batch operation(*this);
    // One reset instead of a removal per run: thousands of runs would each
    // move the rows below them.
    beginResetModel();
    m_rows.removeMarked(gone);
    endResetModel();
    return count;
}

void PlaylistModel::clear()
{
    Batch operation(*this);
    // Clearing 256 rows or more makes the outermost operation give freed memory back.
    noteRows(rowCount());
    beginResetModel();
    m_rows.clear();
    endResetModel();
}
