#include "MissingFiles.h"

#include "NativeName.h"
#include "UnavailableEntries.h"
#include "Windows1252.h"

#include <QHash>
#include <QSet>

#include <utility>

QStringList pathComponents(QStringView path)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'\\' && path[i] != u'/')
            continue;
        if (i > start)
            parts.append(path.mid(start, i - start).toString());
        start = i + 1;
    }
    if (!parts.isEmpty() && parts.front().size() == 2 && parts.front()[1] == u':' && parts.front()[0].isLetter()
        && parts.front()[0].unicode() < 0x80)
        parts.removeFirst();
    return parts;
}

namespace {

// The files found, as a tree of their components from the file name up: a
// path's tail is a walk from the root. Each node counts the files below it.
class TailTree
{
public:
    void add(const QStringList &folded, int file)
    {
        int node = 0;
        for (auto part = folded.crbegin(); part != folded.crend(); ++part) {
            int &child = m_children[{node, *part}];
            if (child == 0) { // the root is no one's child
                child = int(m_nodes.size());
                m_nodes.push_back({});
            }
            node = child;
            ++m_nodes[std::size_t(node)].files;
            m_nodes[std::size_t(node)].file = file;
        }
    }

    struct Match
    {
        int length = 0; // components matched from the end
        int files = 0; // files that share that tail
        int file = -1; // one of them
    };
    Match match(const QStringList &folded) const
    {
        Match m;
        int node = 0;
        for (auto part = folded.crbegin(); part != folded.crend(); ++part) {
            const auto it = m_children.constFind({node, *part});
            if (it == m_children.cend())
                break;
            node = it.value();
            m = {m.length + 1, m_nodes[std::size_t(node)].files, m_nodes[std::size_t(node)].file};
        }
        return m;
    }

private:
    struct Node
    {
        int files = 0;
        int file = -1;
    };
    std::vector<Node> m_nodes{Node{}};
    QHash<std::pair<int, QString>, int> m_children;
};

QStringList folded(QStringList parts)
{
    for (QString &part : parts)
        part = part.toCaseFolded();
    return parts;
}

} // namespace

FoundFiles findMissingFiles(const QStringList &paths, const QString &folder)
{
    FoundFiles result;
    const std::vector<bool> gone = findUnavailable(paths);
    // Each missing entry's components, in both readings when its bytes are no
    // UTF-8: as they are, and as Windows-1252 (a playlist made on Windows).
    std::vector<std::pair<int, QStringList>> wanted;
    QSet<QString> names;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!gone[std::size_t(i)])
            continue;
        ++result.missing;
        QStringList readings[2] = {folded(pathComponents(paths[i])), {}};
        if (holdsRawBytes(paths[i])) {
            const QByteArray bytes = fileNameBytes(paths[i]);
            readings[1] = folded(pathComponents(decodeWindows1252(
                reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()))));
        }
        for (QStringList &parts : readings) {
            if (parts.isEmpty())
                continue;
            names.insert(parts.back());
            wanted.emplace_back(int(i), std::move(parts));
        }
    }
    if (wanted.empty())
        return result;

    const QStringList files = findFilesUnder(
        folder, [&names](const QString &name) { return names.contains(name.toCaseFolded()); }, &result.scan);
    TailTree tree;
    for (qsizetype f = 0; f < files.size(); ++f)
        tree.add(folded(files[f].split(u'/', Qt::SkipEmptyParts)), int(f));

    // Entries in ascending order, each with its one or two readings in a row:
    // the longer match counts, the first on a tie.
    for (std::size_t w = 0; w < wanted.size();) {
        const int entry = wanted[w].first;
        TailTree::Match best;
        for (; w < wanted.size() && wanted[w].first == entry; ++w) {
            const TailTree::Match m = tree.match(wanted[w].second);
            if (m.length > best.length)
                best = m;
        }
        if (best.files == 1) {
            result.entries.push_back(entry);
            result.paths.append(files[best.file]);
        } else if (best.files > 1) {
            ++result.ambiguous;
        }
    }
    return result;
}
