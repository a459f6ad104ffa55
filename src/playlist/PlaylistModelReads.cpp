// Where rows are made from files in bulk: folder scans, bulk adds, rebuilds
// and re-reads, each reading its tags in parallel (readSongTextsBatch); and
// the tag reader of single adds.
#include "PlaylistModel.h"

#include "FolderScan.h"
#include "SongTexts.h"

#include <clsMP3Info.h>

#include <algorithm>

clsMP3Info &PlaylistModel::reader()
{
    if (!m_reader) {
        m_reader = std::make_unique<clsMP3Info>();
        m_reader->setPreferId3v2(m_preferId3v2);
    }
    return *m_reader;
}

void PlaylistModel::setPreferId3v2(bool on)
{
    m_preferId3v2 = on;
    if (m_reader)
        m_reader->setPreferId3v2(on);
}

int PlaylistModel::addFiles(const QStringList &paths)
{
    Batch operation(*this);
    const PlaylistRows::Admitted admitted = m_rows.admit(paths, m_moreFormats);
    m_refusedForSpace = m_refusedForSpace || admitted.full;
    m_skippedFormats += admitted.skipped;
    if (admitted.paths.isEmpty())
        return 0;

    const int first = rowCount();
    const int count = int(admitted.paths.size());
    noteRows(count);
    PlaylistRows::Packed added =
        m_rows.pack(readSongTextsBatch(admitted.paths, admitted.types, m_preferId3v2), admitted.paths);
    // The rows are announced once the tag texts are packed and gone, so the
    // view lays them out without the temporaries still around.
    beginInsertRows(QModelIndex(), first, first + count - 1);
    m_rows.append(std::move(added));
    endInsertRows();
    return count;
}

void PlaylistModel::AddFolder(const QString &folder)
{
    Batch operation(*this);
    // One more than there is room for, so that a refusal can be told.
    FolderScanReport report;
    addFiles(scanFolder(folder, qsizetype(kMaxEntries - rowCount()) + 1, m_moreFormats, &report));
    m_skippedFormats += report.skipped;
    m_scanReport.deniedFolders += report.deniedFolders;
    m_scanReport.outOfTime = m_scanReport.outOfTime || report.outOfTime;
}

void PlaylistModel::rebuildRows()
{
    Batch operation(*this);
    noteRows(rowCount());
    std::vector<PlaylistRows::Marks> marks; // failures and shuffle turns stay with their entries
    const PlaylistRows::Admitted admitted = m_rows.admitForRebuild(&marks);
    const std::vector<SongTexts> texts = readSongTextsBatch(admitted.paths, admitted.types, m_preferId3v2);
    beginResetModel();
    m_rows.replaceAll(texts, admitted.paths, marks);
    endResetModel();
}

void PlaylistModel::rereadMp3Texts()
{
    QStringList paths;
    std::vector<int> rows;
    for (int i = 0; i < rowCount(); ++i) {
        if (!m_rows.hasPath(i))
            continue;
        QString p = m_rows.text(i, Field::Path);
        if (songType(p, m_moreFormats) != SongType::Mp3)
            continue; // other rows show their path, which no tag changes
        paths.append(std::move(p));
        rows.push_back(i);
    }
    if (rows.empty())
        return;
    m_rows.setTexts(rows, readSongTextsBatch(paths, std::vector<SongType>(rows.size(), SongType::Mp3), m_preferId3v2));
    Q_EMIT dataChanged(index(rows.front(), TitleColumn), index(rows.back(), ArtistColumn), {Qt::DisplayRole});
}

void PlaylistModel::relocateEntries(const std::vector<int> &rows, const QStringList &paths)
{
    Batch operation(*this);
    std::vector<int> moved; // 0-based, in the order given
    QStringList movedPaths;
    std::vector<SongType> types;
    for (std::size_t i = 0; i < rows.size() && qsizetype(i) < paths.size(); ++i) {
        // Any type the list can hold: the entry is in the list already.
        const SongType type = songType(paths[qsizetype(i)], true);
        if (!valid(rows[i]) || !m_rows.hasPath(rows[i] - 1) || type == SongType::Refused)
            continue;
        moved.push_back(rows[i] - 1);
        movedPaths.append(paths[qsizetype(i)]);
        types.push_back(type);
    }
    if (moved.empty())
        return;
    noteRows(int(moved.size()));
    const std::vector<SongTexts> texts = readSongTextsBatch(movedPaths, types, m_preferId3v2);
    m_rows.setPaths(moved, movedPaths);
    m_rows.setTexts(moved, texts);
    for (const int row : moved)
        m_rows.setFailure(row, QString());
    const auto [low, high] = std::minmax_element(moved.begin(), moved.end());
    Q_EMIT dataChanged(index(*low, 0), index(*high, ColumnCount - 1),
                       {Qt::DisplayRole, FailureRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}
