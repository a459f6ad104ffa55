#pragma once

#include <QCollator>
#include <QString>

#include <cstdint>
#include <vector>

// Text order of the playlist: case-insensitive and locale-aware, so that
// texts differing only in letter case always compare equal. The collation
// follows the user's locale; the C/POSIX locale has none of its own, so the
// root (English) collation stands in for it.
QCollator playlistCollator();

// Gives every text a rank such that rank[a] < rank[b] exactly when text a
// orders before text b, and rank[a] == rank[b] exactly when the two compare
// equal. Each text's collation key is computed once (in parallel for long
// lists), so this costs O(n log n) comparisons of precomputed keys.
std::vector<int> collationRanks(const std::vector<QString> &texts);

// The order that this selection sort leaves behind:
//
//   for i = 0 .. n-1:
//       m = the first position at or after i holding the smallest key
//       swap(entry i, entry m)
//
// Returns `from` with from[newPosition] = old position. Equal keys end up in
// exactly the order the loop gives them (which is not stable in general).
// Runs in O(n log n) with a tournament tree over the keys.
std::vector<int> selectionSortOrder(const std::vector<std::int64_t> &keys);
