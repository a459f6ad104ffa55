/*
 * Holds the playlist's rows: each Entry refers into one shared CompactText buffer for its title,
 * artist and path and carries its marks, while m_bold keeps one byte of per-column bold bits per
 * row. Paths come in through admitInto, which filters by type and room. A batch is packed into
 * Entries and then appended; rows added without a path are counted in m_waitingForPath until they
 * are given one, earliest first. Edits release the old text and add the new, and compactIfWasteful
 * copies the live text into a fresh buffer once enough is unused. Failure reasons are stored once
 * in m_failureReasons and referred to by small codes, with kOtherFailure as the catch-all.
 */
#include "PlaylistRows.h"

#include "FreeMemory.h"

#include <algorithm>

namespace {
// Of `paths`, the ones of a type the list plays, at most `room` of them.
PlaylistRows::Admitted admitInto(QStringList paths, int room, bool moreFormats)
{
    // Paths are taken in order, and a refused one is noted as skipped only when moreFormats is
    // off. Full is set only when a playable path is left over, so exactly `room` paths with
    // nothing after them leave it false. Example: room 2 with paths p1, r, p2, p3, where r is
    // refused, admits p1 and p2 and sets full at p3.
    PlaylistRows::Admitted admitted;
    for (QString &path : paths) {
        const SongType type = songType(path, moreFormats);
        if (type == SongType::Refused) {
            if (!moreFormats)
                admitted.skipped.note(path);
            continue;
        }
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

PlaylistRows::Admitted PlaylistRows::admit(QStringList paths, bool moreFormats) const
{
    // The room is whatever is left under kMaxRows.
    return admitInto(std::move(paths), kMaxRows - size(), moreFormats);
}

PlaylistRows::Admitted PlaylistRows::admitForRebuild(std::vector<Marks> *marks) const
{
    // As if every row were removed and added again from its path: a row still
    // waiting for its path has none to be rebuilt from.
    QStringList withPath;
    withPath.reserve(size());
    std::vector<Marks> withPathMarks;
    for (const Entry &e : m_entries) {
        if (e.hasPath) {
            withPath.append(m_text.get(e.path));
            withPathMarks.push_back(e.marks);
        }
    }
    // Without marks, withPath can be moved away; otherwise it is copied, because the matching
    // below still reads it.
    if (!marks)
        return admitInto(std::move(withPath), kMaxRows, true);
    Admitted admitted = admitInto(withPath, kMaxRows, true);
    {
        // Every row's path was admitted once, so nearly always all are again;
        // otherwise the marks follow their paths in order.
        marks->clear();
        qsizetype from = 0;
        for (const QString &path : admitted.paths) {
            // admitted.paths keeps withPath's order, so a forward walk pairs each admitted path
            // with its own row, and equal paths pair off in order. Example: withPath [a, b, a]
            // with admitted [a, a] takes the marks of rows 0 and 2.
            while (withPath[from] != path)
                ++from;
            marks->push_back(withPathMarks[std::size_t(from++)]);
        }
    }
    return admitted;
}

CompactText::Ref PlaylistRows::ref(int row, Field field) const
{
    const Entry &e = m_entries[std::size_t(row)];
    switch (field) {
    // A Path request falls through to the return after the switch.
    case Field::Title: return e.title;
    case Field::Artist: return e.artist;
    case Field::Path: break;
    }
    return e.path;
}

std::vector<QString> PlaylistRows::column(Field field) const
{
    std::vector<QString> texts(m_entries.size());
    for (int i = 0; i < size(); ++i)
        texts[std::size_t(i)] = text(i, field);
    return texts;
}

QStringList PlaylistRows::paths() const
{
    QStringList all;
    all.reserve(size());
    for (const Entry &e : m_entries)
        all.append(m_text.get(e.path));
    return all;
}

// This form sets only the two tag texts; the overload below also stores the path and sets hasPath.
PlaylistRows::Entry PlaylistRows::makeEntry(const SongTexts &texts)
{
    Entry e;
    e.title = m_text.add(texts.title);
    e.artist = m_text.add(texts.artist);
    return e;
}

PlaylistRows::Entry PlaylistRows::makeEntry(const SongTexts &texts, const QString &path)
{
    Entry e = makeEntry(texts);
    e.path = m_text.add(path);
    e.hasPath = true;
    return e;
}

void PlaylistRows::givePath(Entry &e, const QString &path)
{
    e.path = m_text.add(path);
    e.hasPath = true;
    // The count drops unconditionally, so this must only be given an entry that has no path yet.
    --m_waitingForPath;
}

void PlaylistRows::appendWaiting(const SongTexts &texts)
{
    m_entries.push_back(makeEntry(texts));
    // m_bold grows with m_entries so that both keep one element per row.
    m_bold.push_back(0);
    ++m_waitingForPath;
}

bool PlaylistRows::giveToEarliestWaiting(const QString &path)
{
    if (m_waitingForPath == 0)
        return false;
    // The rows waiting for a path are normally just the last one; walk back
    // until all of them are seen and take the earliest.
    int earliest = -1;
    int seen = 0;
    // The walk stops as soon as every waiting row has been seen, and the last one found is the
    // earliest. Example: with 5 rows where rows 2 and 4 wait, it finds row 4, then row 2, stops,
    // and row 2 gets the path.
    for (int i = size() - 1; i >= 0 && seen < m_waitingForPath; --i) {
        if (!m_entries[std::size_t(i)].hasPath) {
            earliest = i;
            ++seen;
        }
    }
    givePath(m_entries[std::size_t(earliest)], path);
    return true;
}

// The last row is expected to be one that is still waiting.
void PlaylistRows::giveToLast(const QString &path) { givePath(m_entries.back(), path); }

PlaylistRows::Packed PlaylistRows::pack(const std::vector<SongTexts> &texts, const QStringList &paths)
{
    const int count = int(paths.size());
    Packed packed;
    packed.m_entries.reserve(std::size_t(count));
    // A batch that at least doubles the texts gets one block of its size
    // (exact for ASCII) instead of a doubling buffer with up to half of it
    // unused; smaller batches grow the buffer as single adds do.
    std::size_t expected = 0;
    for (int i = 0; i < count; ++i)
        expected +=
            std::size_t(texts[std::size_t(i)].title.size() + texts[std::size_t(i)].artist.size() + paths[i].size());
    // Example: with 1000 bytes used and a batch expecting 1200, the buffer is reserved to 2200 and
    // trimmed afterwards; a batch expecting 500 grows the buffer normally.
    const bool large = expected >= m_text.bytesUsed();
    if (large)
        m_text.reserve(m_text.bytesUsed() + expected);
    for (int i = 0; i < count; ++i)
        packed.m_entries.push_back(makeEntry(texts[std::size_t(i)], paths[i]));
    if (large)
        m_text.shrinkIfSlack();
    return packed;
}

void PlaylistRows::append(Packed &&packed)
{
    const std::vector<Entry> &added = packed.m_entries;
    m_entries.reserve(m_entries.size() + added.size());
    m_entries.insert(m_entries.end(), added.begin(), added.end());
    // Added rows start with no bold columns.
    m_bold.resize(m_bold.size() + added.size(), 0);
}

void PlaylistRows::replaceAll(const std::vector<SongTexts> &texts, const QStringList &paths,
                              const std::vector<Marks> &marks)
{
    // The live text size is kept so that the fresh buffer is reserved to about what the same paths
    // needed before.
    const std::size_t previousBytes = m_text.bytesUsed() - m_text.bytesUnused();
    m_text.clear();
    m_text.shrinkToFit();
    m_text.reserve(previousBytes);
    m_entries.clear();
    m_entries.reserve(std::size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        m_entries.push_back(makeEntry(texts[std::size_t(i)], paths[i]));
        // Entries beyond the end of marks keep the marks a new Entry starts with.
        if (std::size_t(i) < marks.size())
            m_entries.back().marks = marks[std::size_t(i)];
    }
    m_bold.assign(m_entries.size(), 0);
    // Every rebuilt row has a path.
    m_waitingForPath = 0;
}

void PlaylistRows::setText(int row, Field field, const QString &text)
{
    Entry &e = m_entries[std::size_t(row)];
    // Any field other than Title, Path included, writes the artist.
    CompactText::Ref &ref = field == Field::Title ? e.title : e.artist;
    m_text.release(ref);
    ref = m_text.add(text);
    // Release only marks the old text as unused; the space comes back when compaction runs.
    compactIfWasteful();
}

void PlaylistRows::setTexts(const std::vector<int> &rows, const std::vector<SongTexts> &texts)
{
    for (std::size_t k = 0; k < rows.size(); ++k) {
        Entry &e = m_entries[std::size_t(rows[k])];
        m_text.release(e.title);
        m_text.release(e.artist);
        e.title = m_text.add(texts[k].title);
        e.artist = m_text.add(texts[k].artist);
    }
    compactIfWasteful();
}

void PlaylistRows::setPaths(const std::vector<int> &rows, const QStringList &paths)
{
    for (std::size_t k = 0; k < rows.size(); ++k) {
        Entry &e = m_entries[std::size_t(rows[k])];
        m_text.release(e.path);
        e.path = m_text.add(paths[qsizetype(k)]);
    }
    compactIfWasteful();
}

void PlaylistRows::forget(const Entry &e)
{
    m_text.release(e.title);
    m_text.release(e.artist);
    if (e.hasPath)
        m_text.release(e.path);
    else
        --m_waitingForPath;
}

void PlaylistRows::remove(int row)
{
    forget(m_entries[std::size_t(row)]);
    m_entries.erase(m_entries.begin() + row);
    m_bold.erase(m_bold.begin() + row);
    compactIfWasteful();
}

void PlaylistRows::removeMarked(const std::vector<bool> &gone)
{
    // Kept rows are copied forward in one pass, so order is preserved; rows past the end of gone
    // are kept.
    std::size_t kept = 0;
    for (std::size_t row = 0; row < m_entries.size(); ++row) {
        if (row < gone.size() && gone[row]) {
            forget(m_entries[row]);
            continue;
        }
        m_entries[kept] = m_entries[row];
        m_bold[kept] = m_bold[row];
        ++kept;
    }
    m_entries.resize(kept);
    m_bold.resize(kept);
    compactIfWasteful();
}

void PlaylistRows::clear()
{
    // Swapping with an empty vector frees the capacity, which clear alone would keep.
    std::vector<Entry>().swap(m_entries);
    std::vector<quint8>().swap(m_bold);
    m_failureReasons.clear();
    m_text.clear();
    m_text.shrinkToFit();
    m_waitingForPath = 0;
}

void PlaylistRows::permute(const std::vector<int> &from)
{
    std::vector<Entry> reordered;
    reordered.reserve(m_entries.size());
    for (int old : from)
        reordered.push_back(m_entries[std::size_t(old)]);
    m_entries = std::move(reordered);
}

void PlaylistRows::reverse() { std::reverse(m_entries.begin(), m_entries.end()); }

bool PlaylistRows::setBold(int row, int column, bool bold)
{
    quint8 &marks = m_bold[std::size_t(row)];
    // column is a bit index, which must be below 8 to fit a quint8.
    const quint8 bit = quint8(1u << column);
    const quint8 updated = bold ? quint8(marks | bit) : quint8(marks & ~bit);
    if (updated == marks)
        return false;
    marks = updated;
    return true;
}

QString PlaylistRows::failure(int row) const
{
    // 0 means no failure, kOtherFailure the generic text, and any other code is an index into
    // m_failureReasons plus one.
    const quint8 code = m_entries[std::size_t(row)].marks.failure;
    if (code == 0)
        return QString();
    if (code == kOtherFailure)
        return QStringLiteral("cannot be played");
    return m_failureReasons[code - 1];
}

bool PlaylistRows::setFailure(int row, const QString &reason)
{
    const quint8 code = reason.isEmpty() ? quint8(0) : failureCode(reason);
    quint8 &now = m_entries[std::size_t(row)].marks.failure;
    if (now == code)
        return false;
    now = code;
    return true;
}

quint8 PlaylistRows::failureCode(const QString &reason)
{
    constexpr qsizetype kMaxReasons = kOtherFailure - 1;
    qsizetype at = m_failureReasons.indexOf(reason);
    // When the table is full and the reason is new, only reasons still named by some entry are
    // kept, numbered in order of first use. If that frees no slot, the generic code is returned
    // instead of a new one.
    if (at < 0 && m_failureReasons.size() >= kMaxReasons) {
        // Full: keep only the reasons still named, renumbering their entries.
        QStringList inUse;
        for (Entry &e : m_entries) {
            if (e.marks.failure == 0 || e.marks.failure == kOtherFailure)
                continue;
            const QString &text = m_failureReasons[e.marks.failure - 1];
            qsizetype kept = inUse.indexOf(text);
            if (kept < 0) {
                kept = inUse.size();
                inUse.append(text);
            }
            e.marks.failure = quint8(kept + 1);
        }
        m_failureReasons = std::move(inUse);
        if (m_failureReasons.size() >= kMaxReasons)
            return kOtherFailure;
    }
    if (at < 0) {
        at = m_failureReasons.size();
        m_failureReasons.append(reason);
    }
    return quint8(at + 1);
}

void PlaylistRows::compactIfWasteful()
{
    constexpr std::size_t kSlack = 1 << 20;
    // Compaction needs at least 1 MiB unused and unused at least half of used. Example: with 3 MiB
    // used, 1.2 MiB unused returns here (2.4 < 3), while 1.6 MiB unused compacts.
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

std::size_t PlaylistRows::storageBytes() const
{
    // Capacities are counted, not sizes; m_bold takes one byte per slot.
    return m_text.bytesUsed() + m_entries.capacity() * sizeof(Entry) + m_bold.capacity();
}
