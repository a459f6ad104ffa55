#include "FolderScan.h"

#include "SongTexts.h"
#include "TextOrder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <numeric>

QString UpOneDir(const QString &sPathName)
{
    const qsizetype last = sPathName.lastIndexOf(kFolderSeparator);
    if (last < 0)
        return QString();
    QString parent = sPathName.left(last);
#ifdef Q_OS_WIN
    // "C:" and shorter stems are a drive: its root keeps the separator.
    if (parent.size() < 3)
        parent += kFolderSeparator;
#else
    if (parent.isEmpty())
        parent += kFolderSeparator;
#endif
    return parent;
}

namespace {

class FolderWalk
{
public:
    explicit FolderWalk(qsizetype limit) : m_limit(limit) {}

    void visit(const QString &folder)
    {
        if (m_found.size() >= m_limit)
            return;
        const QString identity = QFileInfo(folder).canonicalFilePath();
        if (identity.isEmpty() || m_visited.contains(identity))
            return;
        m_visited.insert(identity);

        QStringList folders, files;
        QDirIterator it(folder, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isDir()) {
                if (!info.isHidden()) // a drive's .Trash-1000, a .git or .cache tree
                    folders.append(info.fileName());
            }
            else if (info.isFile() && !info.isHidden() && songType(info.fileName()) != SongType::Refused)
                files.append(info.fileName());
        }
        sortNames(folders);
        sortNames(files);

        const bool atRoot = folder.endsWith(kFolderSeparator);
        for (const QString &name : std::as_const(folders))
            visit(atRoot ? folder + name : folder + kFolderSeparator + name);
        for (const QString &name : std::as_const(files)) {
            if (m_found.size() >= m_limit)
                return;
            m_found.append(folder + kFolderSeparator + name);
        }
    }

    QStringList takeFound() { return std::move(m_found); }

private:
    void sortNames(QStringList &names)
    {
        if (names.size() < 2)
            return;
        std::vector<QCollatorSortKey> keys;
        keys.reserve(names.size());
        for (const QString &name : std::as_const(names))
            keys.push_back(m_collator.sortKey(name));
        std::vector<int> order(names.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = keys[a].compare(keys[b]);
            return c != 0 ? c < 0 : names[a] < names[b];
        });
        QStringList sorted;
        sorted.reserve(names.size());
        for (int i : order)
            sorted.append(names[i]);
        names = std::move(sorted);
    }

    const qsizetype m_limit;
    const QCollator m_collator = playlistCollator();
    QSet<QString> m_visited;
    QStringList m_found;
};

} // namespace

QStringList scanFolder(const QString &folder, qsizetype limit)
{
    if (folder.isEmpty() || limit <= 0)
        return {};
    // The folder as a folder list shows it: absolute, no trailing separator
    // except on a root.
    const QString start = QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).absolutePath()));
    FolderWalk walk(limit);
    walk.visit(start);
    return walk.takeFound();
}
