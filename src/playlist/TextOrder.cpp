#include "TextOrder.h"

#include "ParallelBlocks.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <numeric>

QCollator playlistCollator()
{
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    return collator;
}

namespace {

// Below this many texts a second thread costs more than it saves.
constexpr std::size_t kParallelKeysFrom = 2048;
constexpr std::size_t kBlock = 512;

std::vector<QCollatorSortKey> sortKeys(const std::vector<QString> &texts)
{
    const std::size_t n = texts.size();
    // QCollatorSortKey has no default constructor; fill with a placeholder.
    const QCollator first = playlistCollator();
    std::vector<QCollatorSortKey> keys(n, first.sortKey(QString()));
    forEachInBlocks(n, kBlock, n >= kParallelKeysFrom, playlistCollator,
                    [&](const QCollator &collator, std::size_t i) { keys[i] = collator.sortKey(texts[i]); });
    return keys;
}

} // namespace

std::vector<int> collationRanks(const std::vector<QString> &texts)
{
    const std::size_t n = texts.size();
    std::vector<int> rank(n, 0);
    if (n == 0)
        return rank;
    // Equal texts (artists above all) share one key: hashing is cheaper than collating.
    QHash<QString, int> seen;
    seen.reserve(qsizetype(n));
    std::vector<QString> unique;
    std::vector<int> uniqueOf(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto it = seen.constFind(texts[i]);
        if (it == seen.constEnd()) {
            it = seen.insert(texts[i], int(unique.size()));
            unique.push_back(texts[i]);
        }
        uniqueOf[i] = *it;
    }
    const std::vector<QCollatorSortKey> keys = sortKeys(unique);
    const std::size_t u = unique.size();
    std::vector<int> order(u);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<int> uniqueRank(u, 0);
    int current = 0;
    for (std::size_t i = 1; i < u; ++i) {
        if (keys[order[i - 1]].compare(keys[order[i]]) != 0)
            ++current;
        uniqueRank[order[i]] = current;
    }
    for (std::size_t i = 0; i < n; ++i)
        rank[i] = uniqueRank[uniqueOf[i]];
    return rank;
}

std::vector<int> selectionSortOrder(const std::vector<std::int64_t> &keys)
{
    const int n = int(keys.size());
    std::vector<int> from(keys.size());
    std::iota(from.begin(), from.end(), 0);
    if (n < 2)
        return from;

    // key[p] is the key now at position p; placed positions get +infinity so
    // that the tree's winner is always among the positions not yet placed.
    constexpr std::int64_t kPlaced = std::numeric_limits<std::int64_t>::max();
    std::vector<std::int64_t> key = keys;
    int leaves = 1;
    while (leaves < n)
        leaves *= 2;
    // tree[node] = position of the smallest key below node, the first one on ties.
    std::vector<int> tree(2 * std::size_t(leaves), -1);
    auto better = [&](int a, int b) {
        if (a < 0)
            return b;
        if (b < 0)
            return a;
        if (key[b] < key[a])
            return b;
        return a < b || key[a] < key[b] ? a : b;
    };
    for (int p = 0; p < n; ++p)
        tree[leaves + p] = p;
    for (int node = leaves - 1; node >= 1; --node)
        tree[node] = better(tree[2 * node], tree[2 * node + 1]);
    auto update = [&](int p) {
        for (int node = (leaves + p) / 2; node >= 1; node /= 2)
            tree[node] = better(tree[2 * node], tree[2 * node + 1]);
    };

    for (int i = 0; i < n; ++i) {
        const int m = tree[1];
        std::swap(key[i], key[m]);
        std::swap(from[i], from[m]);
        key[i] = kPlaced;
        update(i);
        if (m != i)
            update(m);
    }
    return from;
}
