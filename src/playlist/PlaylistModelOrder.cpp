// The playlist's reorderings: the two in-place sorts, and the sort by file
// name, shuffle and reverse that rebuild every row afterwards.
#include "PlaylistModel.h"

#include "TextOrder.h"

#include <cstdint>

void PlaylistModel::sortInPlace(bool byArtist)
{
    Batch operation(*this);
    const int n = rowCount();
    if (n < 2)
        return;
    noteRows(n); // the texts and their collation keys
    const std::vector<int> titleRank = collationRanks(m_rows.column(Field::Title));
    std::vector<std::int64_t> keys(titleRank.begin(), titleRank.end());
    if (byArtist) {
        const std::vector<int> artistRank = collationRanks(m_rows.column(Field::Artist));
        for (int i = 0; i < n; ++i)
            keys[i] = std::int64_t(artistRank[i]) * n + titleRank[i];
    }
    m_rows.permute(selectionSortOrder(keys));
    // The texts move between rows; the rows themselves (numbers, bold marks,
    // the view's selection) stay where they are.
    Q_EMIT dataChanged(index(0, TitleColumn), index(n - 1, ArtistColumn), {Qt::DisplayRole});
}

void PlaylistModel::sortByArtistTitle() { sortInPlace(true); }

void PlaylistModel::sortByTitle() { sortInPlace(false); }

void PlaylistModel::sortByFilename()
{
    Batch operation(*this);
    if (rowCount() == 0)
        return;
    {
        const std::vector<int> rank = collationRanks(m_rows.column(Field::Path));
        m_rows.permute(selectionSortOrder(std::vector<std::int64_t>(rank.begin(), rank.end())));
    }
    rebuildRows();
}

void PlaylistModel::shuffle() { shuffle(RandomSource::global()); }

void PlaylistModel::shuffle(RandomSource &source)
{
    Batch operation(*this);
    const int n = rowCount();
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i) {
        // Every position of the whole list can be drawn, also those before i.
        const int k = RandomIndex(qint16(n - 1), source);
        m_rows.swap(k, i);
    }
    rebuildRows();
}

void PlaylistModel::reverse()
{
    Batch operation(*this);
    if (rowCount() == 0)
        return;
    m_rows.reverse();
    rebuildRows();
}
