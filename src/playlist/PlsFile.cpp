// PLS playlists: "FileN=" entries taken in the order of N.
#include "PlaylistEntries.h"

#include "PlaylistEntryName.h"
#include "PlaylistRows.h"
#include "PlaylistReaders.h"

#include <map>

namespace {

// N of a "FileN" key, or -1 for any other key. Nine digits at most: no list
// numbers its entries further.
qint64 entryNumber(QByteArrayView key)
{
    if (key.size() < 5 || key.size() > 4 + 9 || QByteArrayView(key.data(), 4).compare("file", Qt::CaseInsensitive) != 0)
        return -1;
    qint64 n = 0;
    for (const char c : key.sliced(4)) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

PlaylistFileStatus readPlsEntries(const QString &filePath, const std::function<bool(QString &&path)> &onEntry)
{
    const QString folder = playlistFolder(filePath);
    // The lowest numbers seen so far, each with its entry's bytes.
    std::map<qint64, QByteArray> entries;
    const PlaylistFileStatus status = readPlaylistLines(filePath, [&](QByteArrayView line) {
        const qsizetype equals = line.indexOf('=');
        const qint64 n = equals < 0 ? -1 : entryNumber(entryText(line.first(equals)));
        if (n < 0)
            return true;
        entries[n] = entryText(line.sliced(equals + 1)).toByteArray();
        if (entries.size() > std::size_t(PlaylistRows::kMaxRows) + 1)
            entries.erase(std::prev(entries.end()));
        return true;
    });
    if (!status.ok() && status.code != PlaylistFileStatus::Code::TooLarge)
        return status;
    for (const auto &[n, bytes] : entries) {
        QString name = bytes.isEmpty() ? QString() : lineFileName(bytes, folder, true);
        if (!name.isEmpty() && !onEntry(std::move(name)))
            break;
    }
    return status;
}
