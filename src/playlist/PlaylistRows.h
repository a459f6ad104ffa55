#pragma once

#include "CompactText.h"
#include "SongTexts.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>
#include <utility>
#include <vector>

// The playlist's rows as stored: each row's title, artist and path, all
// packed in one CompactText, and its bold marks. Rows are counted from 0
// here (the model shows them from 1); every row argument must be in range.
// There are never more than kMaxRows rows: admit() is the one check every
// way in passes.
//
// A row may have no path for a while: AddSong's row waits for appendFilename.
// Bold marks belong to the row position: reordering moves texts and paths,
// never marks; removing a row moves the marks below it up with their rows.
// The entry's own marks (why its file could not be played, its turn in shuffle
// play) belong to the entry: they move with it through every reordering and
// rebuild, and go when it is removed. They cost no memory of their own: a
// failure names one of the few reasons kept once for the whole list.
//
// A change that leaves texts unused compacts the buffer once they are most
// of it. Nothing is announced here: the model tells its views. UI thread only.
class PlaylistRows
{
public:
    // What the player noted on an entry.
    struct Marks
    {
        quint8 failure = 0; // 0: none; kOtherFailure; otherwise 1 + the reason's place in m_failureReasons
        quint16 turn = 0; // its place in shuffle play's order; 0: none this round
    };

private:
    struct Entry
    {
        CompactText::Ref title, artist, path;
        bool hasPath = false;
        Marks marks;
    };

public:
    static constexpr int kMaxRows = 32767;
    enum class Field { Title, Artist, Path };

    // The paths of a type the list plays (songType), in their order, with
    // their types. `full` is set when a playable path found no room; the paths
    // after it are not looked at. `skipped` counts the paths refused only for
    // want of "Also play FLAC, Ogg and Opus files".
    struct Admitted
    {
        QStringList paths;
        std::vector<SongType> types;
        bool full = false;
        SkippedFormats skipped;
    };
    // What of `paths` this list takes: the type (songType with `moreFormats`)
    // and capacity check.
    Admitted admit(QStringList paths, bool moreFormats) const;
    // The paths of every row that has one, checked as if the list were empty:
    // what a rebuild reads again; `marks` (when given) gets each admitted
    // path's entry marks, for the rebuilt rows to keep. Every type the list
    // can hold passes: a row stays whatever the options say now.
    Admitted admitForRebuild(std::vector<Marks> *marks = nullptr) const;

    int size() const { return int(m_entries.size()); }
    // A row without a path gives the empty text as its path.
    QString text(int row, Field field) const { return m_text.get(ref(row, field)); }
    // The text's UTF-8 bytes as stored, or nothing when it is not kept as UTF-8.
    std::optional<QByteArrayView> utf8(int row, Field field) const { return m_text.utf8(ref(row, field)); }
    // The first `maxChars` UTF-16 units at most, decoding no more than that.
    QString head(int row, Field field, qsizetype maxChars) const { return m_text.head(ref(row, field), maxChars); }
    // Every row's text of one field, in row order.
    std::vector<QString> column(Field field) const;
    QStringList paths() const;
    bool hasPath(int row) const { return m_entries[std::size_t(row)].hasPath; }

    // Appends a row that waits for its path.
    void appendWaiting(const SongTexts &texts);
    // Gives `path` to the earliest row still waiting for one; false (and
    // nothing changes) when no row waits.
    bool giveToEarliestWaiting(const QString &path);
    // Gives `path` to the last row, which must be waiting for one.
    void giveToLast(const QString &path);

    // Rows whose texts are packed into the buffer but which are not yet in
    // the list, so that what they were made from can go before they are
    // announced. Only the list that packed them may append them.
    class Packed
    {
    public:
        int size() const { return int(m_entries.size()); }

    private:
        friend class PlaylistRows;
        std::vector<Entry> m_entries;
    };
    // One row per path with texts[i], in order.
    Packed pack(const std::vector<SongTexts> &texts, const QStringList &paths);
    void append(Packed &&packed);
    // Every row replaced by one per path with texts[i]; bold marks dropped,
    // entry marks taken from marks[i] (none when `marks` is shorter).
    void replaceAll(const std::vector<SongTexts> &texts, const QStringList &paths,
                    const std::vector<Marks> &marks = {});

    // Rewrites a row's title or artist (field is not Path).
    void setText(int row, Field field, const QString &text);
    // Rewrites the title and artist of rows[i] to texts[i].
    void setTexts(const std::vector<int> &rows, const std::vector<SongTexts> &texts);
    // Rewrites the path of rows[i] to paths[i]; each row must have a path.
    void setPaths(const std::vector<int> &rows, const QStringList &paths);
    void remove(int row);
    // Removes the rows marked in `gone` (one flag per row) in one pass; marks
    // move up with their rows as remove() moves them.
    void removeMarked(const std::vector<bool> &gone);
    // No rows, and the buffers handed back.
    void clear();

    // Reorders rows so that new row p holds old row from[p].
    void permute(const std::vector<int> &from);
    void swap(int a, int b) { std::swap(m_entries[std::size_t(a)], m_entries[std::size_t(b)]); }
    void reverse();

    // Bit `column` (0 to 7) of a row's marks.
    bool isBold(int row, int column) const { return (m_bold[std::size_t(row)] >> column) & 1u; }
    // True when the mark changed.
    bool setBold(int row, int column, bool bold);

    // Why the row's file could not be played; empty when nothing is noted.
    QString failure(int row) const;
    bool hasFailure(int row) const { return m_entries[std::size_t(row)].marks.failure != 0; }
    // Notes `reason` (empty: clears the note). True when the note changed.
    bool setFailure(int row, const QString &reason);

    quint16 turn(int row) const { return m_entries[std::size_t(row)].marks.turn; }
    void setTurn(int row, quint16 turn) { m_entries[std::size_t(row)].marks.turn = turn; }

    // Bytes of text storage and of row records; for memory figures.
    std::size_t storageBytes() const;

private:
    CompactText::Ref ref(int row, Field field) const;
    Entry makeEntry(const SongTexts &texts);
    Entry makeEntry(const SongTexts &texts, const QString &path);
    // Marks a removed row's texts unused.
    void forget(const Entry &e);
    void givePath(Entry &e, const QString &path);
    void compactIfWasteful();

    // A failure whose reason found no room: more than 254 different reasons in use.
    static constexpr quint8 kOtherFailure = 0xFF;
    // The failure code of `reason` (see Marks), its text kept when new.
    quint8 failureCode(const QString &reason);

    std::vector<Entry> m_entries;
    std::vector<quint8> m_bold; // per row: bit c = column c is bold
    QStringList m_failureReasons; // the few texts failures name ("file not found"...)
    CompactText m_text;
    int m_waitingForPath = 0;
};
