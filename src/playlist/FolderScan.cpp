#include "FolderScan.h"

#include "SongTexts.h"
#include "SystemFolders.h"
#include "TextOrder.h"

#include "NativeName.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <set>
#include <utility>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Files whose name `wanted` accepts are found; with `inOrder` each
    // folder's names are taken in playlist order, else as the folder lists them.
    FolderWalk(qsizetype limit, int timeLimitMs, std::function<bool(const QString &name)> wanted, bool inOrder)
        : m_limit(limit),
          m_timeLimitMs(timeLimitMs),
          m_wanted(std::move(wanted)),
          m_inOrder(inOrder)
    {
        m_clock.start();
    }

    void visit(const QString &folder, dev_t parentDevice = 0)
    {
        if (m_found.size() >= m_limit || outOfTime())
            return;
        // Names are read as bytes and kept exactly (see NativeName.h); a
        // folder met twice (a link back up the tree) is walked once.
        const QByteArray native = fileNameBytes(folder);
        struct stat st;
        if (::stat(native.constData(), &st) != 0) {
            noteDenied(folder);
            return;
        }
        if (!m_visited.insert({st.st_dev, st.st_ino}).second)
            return;
        // The file system's type is asked only where a walk enters another one.
        if ((parentDevice == 0 || st.st_dev != parentDevice) && isSystemFolder(folder))
            return;
        const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(native.constData()), ::closedir);
        if (!dir) {
            noteDenied(folder);
            return;
        }

        QStringList folders, files;
        const QByteArray prefix = native.endsWith('/') ? native : native + '/';
        int listed = 0;
        while (const dirent *entry = ::readdir(dir.get())) {
            // A folder of millions of entries is cut short too.
            if (++listed % 4096 == 0 && outOfTime())
                break;
            const char *name = entry->d_name;
            // Hidden entries are skipped: a drive's .Trash-1000, a .git or
            // .cache tree, dot files.
            if (name[0] == '.')
                continue;
            bool isDir = entry->d_type == DT_DIR, isFile = entry->d_type == DT_REG;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat target;
                if (::stat((prefix + name).constData(), &target) != 0)
                    continue;
                isDir = S_ISDIR(target.st_mode);
                isFile = S_ISREG(target.st_mode);
            }
            if (isDir) {
                folders.append(fileNameFromBytes(name));
            } else if (isFile) {
                QString text = fileNameFromBytes(name);
                if (m_wanted(text))
                    files.append(std::move(text));
            }
        }
        if (m_inOrder) {
            sortNames(folders);
            sortNames(files);
        }

        const bool atRoot = folder.endsWith(kFolderSeparator);
        for (const QString &name : std::as_const(folders))
            visit(atRoot ? folder + name : folder + kFolderSeparator + name, st.st_dev);
        for (const QString &name : std::as_const(files)) {
            if (m_found.size() >= m_limit)
                return;
            m_found.append(folder + kFolderSeparator + name);
        }
    }

    QStringList takeFound() { return std::move(m_found); }
    FolderScanReport takeReport() { return std::move(m_report); }

private:
    bool outOfTime()
    {
        if (!m_report.outOfTime && m_clock.elapsed() >= m_timeLimitMs)
            m_report.outOfTime = true;
        return m_report.outOfTime;
    }
    // Only permission is told: a folder that vanished during the walk, or a
    // dangling link, has nothing the user could get back.
    void noteDenied(const QString &folder)
    {
        if (errno == EACCES)
            m_report.deniedFolders.append(folder);
    }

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
    const int m_timeLimitMs;
    const std::function<bool(const QString &name)> m_wanted;
    const bool m_inOrder;
    QElapsedTimer m_clock;
    FolderScanReport m_report;
    const QCollator m_collator = playlistCollator();
    std::set<std::pair<dev_t, ino_t>> m_visited;
    QStringList m_found;
};

} // namespace

namespace {

QStringList walk(const QString &folder, qsizetype limit, FolderScanReport *report, int timeLimitMs,
                 std::function<bool(const QString &name)> wanted, bool inOrder)
{
    if (report)
        *report = {};
    if (folder.isEmpty() || limit <= 0)
        return {};
    // The folder as a folder list shows it: absolute, no trailing separator
    // except on a root.
    QString absolute = folder;
    if (!folder.startsWith(kFolderSeparator)) {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd))
            return {};
        absolute = fileNameFromBytes(cwd) + kFolderSeparator + folder;
    }
    const QString start = QDir::cleanPath(absolute);
    FolderWalk walk(limit, timeLimitMs, std::move(wanted), inOrder);
    walk.visit(start);
    if (report)
        *report = walk.takeReport();
    return walk.takeFound();
}

} // namespace

QStringList scanFolder(const QString &folder, qsizetype limit, bool moreFormats, FolderScanReport *report,
                       int timeLimitMs)
{
    SkippedFormats skipped;
    QStringList found = walk(
        folder, limit, report, timeLimitMs,
        [&](const QString &name) {
            if (songType(name, moreFormats) != SongType::Refused)
                return true;
            if (!moreFormats)
                skipped.note(name);
            return false;
        },
        true);
    if (report)
        report->skipped = skipped;
    return found;
}

QStringList findFilesUnder(const QString &folder, const std::function<bool(const QString &name)> &wanted,
                           FolderScanReport *report, int timeLimitMs)
{
    return walk(folder, std::numeric_limits<qsizetype>::max(), report, timeLimitMs, wanted, false);
}
