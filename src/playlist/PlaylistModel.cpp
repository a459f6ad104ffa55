#include "PlaylistModel.h"

#include "FreeMemory.h"
#include "ShownText.h"
#include "SongTexts.h"
#include "TextOrder.h"

#include <clsMP3Info.h>

#include <QFont>

#include <algorithm>

namespace {
// An operation on at least this many rows leaves enough freed temporaries
// behind to be worth handing back to the system.
constexpr int kBulkRows = 256;

// Every way in to the list passes here: the paths of a type it plays, in
// their order, with their types, at most `room` of them. `full` is set when a
// playable path found no room; the ones after it are not looked at.
struct Admitted
{
    QStringList paths;
    std::vector<SongType> types;
    bool full = false;
};

Admitted admit(QStringList paths, int room)
{
    Admitted admitted;
    for (QString &path : paths) {
        const SongType type = songType(path);
        if (type == SongType::Refused)
            continue;
        if (admitted.paths.size() >= room) {
            admitted.full = true;
            break;
        }
        admitted.paths.append(std::move(path));
        admitted.types.push_back(type);
    }
    return admitted;
}
} // namespace

// Counts nested operations so that a refusal for lack of space is reported
// once, and the memory of a bulk operation's temporaries is given back once
// (as soon as control is back in the event loop), when the outermost
// operation ends.
class PlaylistModel::Operation
{
public:
    explicit Operation(PlaylistModel &model) : m_model(model) { ++m_model.m_operationDepth; }
    ~Operation()
    {
        if (--m_model.m_operationDepth != 0)
            return;
        if (m_model.m_bulk) {
            m_model.m_bulk = false;
            giveBackFreeMemorySoon();
        }
        if (m_model.m_refusedForSpace) {
            m_model.m_refusedForSpace = false;
            Q_EMIT m_model.listFull();
        }
    }
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;

private:
    PlaylistModel &m_model;
};

PlaylistModel::PlaylistModel(QObject *parent) : QAbstractTableModel(parent) {}

PlaylistModel::~PlaylistModel() = default;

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

int PlaylistModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rowCount();
}

int PlaylistModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString PlaylistModel::shownCell(CompactText::Ref ref) const
{
    // Only the head of a long text is decoded; one unit more tells whether it was cut.
    const QString head = m_text.head(ref, shown::kMaxShownChars + 1);
    return shown::text(head.left(shown::kMaxShownChars), head.size() > shown::kMaxShownChars);
}

QVariant PlaylistModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int k = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NumberColumn:
            return number(k);
        case TitleColumn:
            return shownCell(m_entries[k - 1].title);
        case ArtistColumn:
            return shownCell(m_entries[k - 1].artist);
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
    }
    return {};
}

QVariant PlaylistModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NumberColumn:
        return QStringLiteral("Number");
    case TitleColumn:
        return QStringLiteral("SongTitle");
    case ArtistColumn:
        return QStringLiteral("Artist");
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

QString PlaylistModel::title(int k) const
{
    return valid(k) ? m_text.get(m_entries[k - 1].title) : QString();
}

QString PlaylistModel::artist(int k) const
{
    return valid(k) ? m_text.get(m_entries[k - 1].artist) : QString();
}

QString PlaylistModel::path(int k) const
{
    return valid(k) ? m_text.get(m_entries[k - 1].path) : QString();
}

QStringList PlaylistModel::paths() const
{
    QStringList all;
    all.reserve(rowCount());
    for (const Entry &e : m_entries)
        all.append(m_text.get(e.path));
    return all;
}

PlaylistModel::Entry PlaylistModel::makeEntry(const SongTexts &texts)
{
    Entry e;
    e.title = m_text.add(texts.title);
    e.artist = m_text.add(texts.artist);
    return e;
}

PlaylistModel::Entry PlaylistModel::makeEntry(const SongTexts &texts, const QString &path)
{
    Entry e = makeEntry(texts);
    e.path = m_text.add(path);
    e.hasPath = true;
    return e;
}

void PlaylistModel::givePath(Entry &e, const QString &path)
{
    e.path = m_text.add(path);
    e.hasPath = true;
    --m_waitingForPath;
}

bool PlaylistModel::AddSong(const QString &path)
{
    Operation operation(*this);
    const Admitted admitted = admit({path}, kMaxEntries - rowCount());
    m_refusedForSpace = m_refusedForSpace || admitted.full;
    if (admitted.paths.isEmpty())
        return false;
    const SongTexts texts = readSongTexts(path, admitted.types.front(), reader());
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_entries.push_back(makeEntry(texts));
    m_bold.push_back(0);
    ++m_waitingForPath;
    endInsertRows();
    return true;
}

bool PlaylistModel::appendFilename(const QString &path)
{
    if (m_waitingForPath == 0)
        return false;
    // The rows waiting for a path are normally just the last one; walk back
    // until all of them are seen and take the earliest.
    int earliest = -1;
    int seen = 0;
    for (int i = rowCount() - 1; i >= 0 && seen < m_waitingForPath; --i) {
        if (!m_entries[i].hasPath) {
            earliest = i;
            ++seen;
        }
    }
    givePath(m_entries[earliest], path);
    return true;
}

bool PlaylistModel::addFile(const QString &path)
{
    Operation operation(*this);
    if (!AddSong(path))
        return false;
    givePath(m_entries.back(), path);
    return true;
}

int PlaylistModel::addFiles(const QStringList &paths)
{
    Operation operation(*this);
    const Admitted admitted = admit(paths, kMaxEntries - rowCount());
    m_refusedForSpace = m_refusedForSpace || admitted.full;
    const QStringList &accepted = admitted.paths;
    const std::vector<SongType> &types = admitted.types;
    if (accepted.isEmpty())
        return 0;

    const int first = rowCount();
    const int count = int(accepted.size());
    m_bulk = m_bulk || count >= kBulkRows;
    std::vector<Entry> added;
    added.reserve(std::size_t(count));
    {
        const std::vector<SongTexts> texts = readSongTextsBatch(accepted, types, m_preferId3v2);
        // A batch that at least doubles the texts gets one block of its size
        // (exact for ASCII) instead of a doubling buffer with up to half of
        // it unused; smaller batches grow the buffer as single adds do.
        std::size_t expected = 0;
        for (int i = 0; i < count; ++i)
            expected += std::size_t(texts[i].title.size() + texts[i].artist.size() + accepted[i].size());
        const bool large = expected >= m_text.bytesUsed();
        if (large)
            m_text.reserve(m_text.bytesUsed() + expected);
        for (int i = 0; i < count; ++i)
            added.push_back(makeEntry(texts[i], accepted[i]));
        if (large)
            m_text.shrinkIfSlack();
    }
    // The rows are announced once the tag texts are packed and gone, so the
    // view lays them out without the temporaries still around.
    beginInsertRows(QModelIndex(), first, first + count - 1);
    m_entries.reserve(m_entries.size() + added.size());
    m_entries.insert(m_entries.end(), added.begin(), added.end());
    m_bold.resize(m_bold.size() + count, 0);
    endInsertRows();
    return count;
}

void PlaylistModel::setText(int k, int column, const QString &text)
{
    if (!valid(k))
        return;
    Entry &e = m_entries[k - 1];
    CompactText::Ref &ref = column == TitleColumn ? e.title : e.artist;
    m_text.release(ref);
    ref = m_text.add(text);
    const QModelIndex cell = index(k - 1, column);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
    compactIfWasteful();
}

void PlaylistModel::setTitle(int k, const QString &title) { setText(k, TitleColumn, title); }
void PlaylistModel::setArtist(int k, const QString &artist) { setText(k, ArtistColumn, artist); }

void PlaylistModel::setBold(int k, int column, bool bold)
{
    if (!valid(k) || column < 0 || column >= ColumnCount)
        return;
    quint8 &marks = m_bold[k - 1];
    const quint8 bit = quint8(1u << column);
    const quint8 updated = bold ? quint8(marks | bit) : quint8(marks & ~bit);
    if (updated == marks)
        return;
    marks = updated;
    const QModelIndex cell = index(k - 1, column);
    Q_EMIT dataChanged(cell, cell, {Qt::FontRole});
}

bool PlaylistModel::isBold(int k, int column) const
{
    if (!valid(k) || column < 0 || column >= ColumnCount)
        return false;
    return (m_bold[k - 1] >> column) & 1u;
}

PlaylistFileStatus PlaylistModel::SavePlaylist(const QString &filePath) const
{
    return writePlaylistFile(filePath, paths());
}

PlaylistFileStatus PlaylistModel::LoadPlaylist(const QString &filePath)
{
    Operation operation(*this);
    PlaylistFileStatus status;
    {
        // Only lines the playlist would take are kept, and reading stops at one
        // more than there is room for: that one tells addFiles the list is full.
        const qsizetype wanted = qsizetype(kMaxEntries - rowCount()) + 1;
        QStringList paths;
        status = readPlaylistFile(filePath, [&](QString &&line) {
            if (songType(line) != SongType::Refused)
                paths.append(std::move(line));
            return paths.size() < wanted;
        });
        // A file too large is still read up to the limit; its start is added.
        if (!status.ok() && status.code != PlaylistFileStatus::Code::TooLarge)
            return status;
        addFiles(paths);
    }
    // Entry 1 becomes current whenever the list is not empty, also when the
    // file added nothing.
    if (rowCount() >= 1 && selectSongHook)
        selectSongHook(1);
    return status;
}

void PlaylistModel::permuteEntries(const std::vector<int> &from)
{
    std::vector<Entry> reordered;
    reordered.reserve(m_entries.size());
    for (int old : from)
        reordered.push_back(m_entries[old]);
    m_entries = std::move(reordered);
}

void PlaylistModel::sortInPlace(bool byArtist)
{
    Operation operation(*this);
    const int n = rowCount();
    if (n < 2)
        return;
    m_bulk = m_bulk || n >= kBulkRows; // the texts and their collation keys
    std::vector<QString> titles(n);
    for (int i = 0; i < n; ++i)
        titles[i] = m_text.get(m_entries[i].title);
    const std::vector<int> titleRank = collationRanks(titles);
    std::vector<std::int64_t> keys(titleRank.begin(), titleRank.end());
    if (byArtist) {
        std::vector<QString> artists(n);
        for (int i = 0; i < n; ++i)
            artists[i] = m_text.get(m_entries[i].artist);
        const std::vector<int> artistRank = collationRanks(artists);
        for (int i = 0; i < n; ++i)
            keys[i] = std::int64_t(artistRank[i]) * n + titleRank[i];
    }
    permuteEntries(selectionSortOrder(keys));
    // The texts move between rows; the rows themselves (numbers, bold marks,
    // the view's selection) stay where they are.
    Q_EMIT dataChanged(index(0, TitleColumn), index(n - 1, ArtistColumn), {Qt::DisplayRole});
}

void PlaylistModel::sortByArtistTitle()
{
    sortInPlace(true);
}

void PlaylistModel::sortByTitle()
{
    sortInPlace(false);
}

void PlaylistModel::sortByFilename()
{
    Operation operation(*this);
    const int n = rowCount();
    if (n == 0)
        return;
    {
        std::vector<QString> all(n);
        for (int i = 0; i < n; ++i)
            all[i] = m_text.get(m_entries[i].path);
        const std::vector<int> rank = collationRanks(all);
        permuteEntries(selectionSortOrder(std::vector<std::int64_t>(rank.begin(), rank.end())));
    }
    rebuildRows();
}

void PlaylistModel::shuffle()
{
    shuffle(RandomSource::global());
}

void PlaylistModel::shuffle(RandomSource &source)
{
    Operation operation(*this);
    const int n = rowCount();
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i) {
        // Every position of the whole list can be drawn, also those before i.
        const int k = RandomIndex(qint16(n - 1), source);
        std::swap(m_entries[k], m_entries[i]);
    }
    rebuildRows();
}

void PlaylistModel::reverse()
{
    Operation operation(*this);
    if (rowCount() == 0)
        return;
    std::reverse(m_entries.begin(), m_entries.end());
    rebuildRows();
}

void PlaylistModel::rebuildRows()
{
    Operation operation(*this);
    m_bulk = m_bulk || rowCount() >= kBulkRows;
    // As if every row were removed and AddSong called again for each path:
    // a row still waiting for its path has none to be rebuilt from.
    QStringList withPath;
    withPath.reserve(rowCount());
    for (const Entry &e : m_entries) {
        if (e.hasPath)
            withPath.append(m_text.get(e.path));
    }
    const Admitted admitted = admit(std::move(withPath), kMaxEntries);
    const QStringList &all = admitted.paths;
    const std::vector<SongTexts> texts = readSongTextsBatch(all, admitted.types, m_preferId3v2);

    beginResetModel();
    const std::size_t previousBytes = m_text.bytesUsed() - m_text.bytesUnused();
    m_text.clear();
    m_text.shrinkToFit();
    m_text.reserve(previousBytes);
    m_entries.clear();
    m_entries.reserve(all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        m_entries.push_back(makeEntry(texts[i], all[i]));
    m_bold.assign(m_entries.size(), 0);
    m_waitingForPath = 0;
    endResetModel();
}

void PlaylistModel::rereadMp3Texts()
{
    QStringList paths;
    std::vector<int> rows;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const Entry &e = m_entries[size_t(i)];
        if (!e.hasPath)
            continue;
        QString p = m_text.get(e.path);
        if (songType(p) != SongType::Mp3)
            continue; // other rows show their path, which no tag changes
        paths.append(std::move(p));
        rows.push_back(i);
    }
    if (rows.empty())
        return;
    const std::vector<SongTexts> texts =
        readSongTextsBatch(paths, std::vector<SongType>(rows.size(), SongType::Mp3), m_preferId3v2);
    for (size_t k = 0; k < rows.size(); ++k) {
        Entry &e = m_entries[size_t(rows[k])];
        m_text.release(e.title);
        m_text.release(e.artist);
        e.title = m_text.add(texts[k].title);
        e.artist = m_text.add(texts[k].artist);
    }
    Q_EMIT dataChanged(index(rows.front(), TitleColumn), index(rows.back(), ArtistColumn), {Qt::DisplayRole});
    compactIfWasteful();
}

QString PlaylistModel::removeQuestion(const QString &path)
{
    return QStringLiteral("Are you sure you want to remove this song from your playlist?\r\n"
                          "The song will still be on your computer at:\r\n")
        + path;
}

QString PlaylistModel::removeQuestionTitle()
{
    return QStringLiteral("Are you sure?");
}

bool PlaylistModel::RemoveSong(int position)
{
    if (!valid(position))
        return false;
    if (bConfirmDelete) {
        if (!confirmRemove || !confirmRemove(removeQuestion(path(position)), removeQuestionTitle()))
            return false;
    }
    const int row = position - 1;
    beginRemoveRows(QModelIndex(), row, row);
    const Entry e = m_entries[row];
    m_text.release(e.title);
    m_text.release(e.artist);
    if (e.hasPath)
        m_text.release(e.path);
    else
        --m_waitingForPath;
    m_entries.erase(m_entries.begin() + row);
    m_bold.erase(m_bold.begin() + row);
    m_oldNumbersFrom = row;
    endRemoveRows();
    m_oldNumbersFrom = -1;
    // Renumber: every row below the gap now shows a number one smaller.
    if (row < rowCount())
        Q_EMIT dataChanged(index(row, NumberColumn), index(rowCount() - 1, NumberColumn), {Qt::DisplayRole});
    compactIfWasteful();
    return true;
}

void PlaylistModel::clear()
{
    Operation operation(*this);
    m_bulk = m_bulk || rowCount() >= kBulkRows;
    beginResetModel();
    std::vector<Entry>().swap(m_entries);
    std::vector<quint8>().swap(m_bold);
    m_text.clear();
    m_text.shrinkToFit();
    m_waitingForPath = 0;
    endResetModel();
}

void PlaylistModel::AddFolder(const QString &folder)
{
    Operation operation(*this);
    // One more than there is room for, so that a refusal can be told.
    addFiles(scanFolder(folder, qsizetype(kMaxEntries - rowCount()) + 1));
}

void PlaylistModel::compactIfWasteful()
{
    constexpr std::size_t kSlack = 1 << 20;
    if (m_text.bytesUnused() < kSlack || m_text.bytesUnused() * 2 < m_text.bytesUsed())
        return;
    CompactText packed;
    packed.reserve(m_text.bytesUsed() - m_text.bytesUnused());
    for (Entry &e : m_entries) {
        e.title = packed.add(m_text.get(e.title));
        e.artist = packed.add(m_text.get(e.artist));
        if (e.hasPath)
            e.path = packed.add(m_text.get(e.path));
    }
    m_text = std::move(packed);
    giveBackFreeMemorySoon(); // the old buffer
}

std::size_t PlaylistModel::storageBytes() const
{
    return m_text.bytesUsed() + m_entries.capacity() * sizeof(Entry) + m_bold.capacity();
}
