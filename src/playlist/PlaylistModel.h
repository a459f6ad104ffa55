#pragma once

#include "CompactText.h"
#include "FolderScan.h"
#include "PlaylistFile.h"
#include "RandomIndex.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class clsMP3Info;
struct SongTexts;

// The playlist: an ordered list of entries, each a row (its number, song
// title and artist) paired with the full path of its file. Positions are
// 1-based; row k always shows the number k. The playlist holds at most
// 32,767 entries (positions are 16-bit signed throughout the player).
//
// It is the table model the playlist view shows directly: columns "Number",
// "SongTitle", "Artist". Bold marking is per cell (Qt::FontRole) and belongs
// to the row position, not to the entry: the in-place sorts leave it where
// it is, removing an entry moves the marks below it up with their entries,
// and rebuilds (sort by file name, shuffle, reverse, clear) drop all marks.
//
// Rows come into being only through AddSong (or the bulk operations, which
// give the same rows). AddSong appends the row; the caller then appends the
// path with appendFilename when AddSong returned true. addFile does both.
//
// Whenever an operation has to refuse a file because the list is full, the
// model emits listFull() once for that operation.
//
// UI thread only. Bulk operations read tags on worker threads internally but
// return only when done.
class PlaylistModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kMaxEntries = 32767;
    enum Column { NumberColumn = 0, TitleColumn = 1, ArtistColumn = 2, ColumnCount = 3 };

    explicit PlaylistModel(QObject *parent = nullptr);
    ~PlaylistModel() override;

    // Item model
    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Entries, 1-based. Out-of-range positions give the empty text.
    int rowCount() const { return int(m_entries.size()); }
    QString number(int k) const;
    QString title(int k) const;
    QString artist(int k) const;
    // The path of entry k as it was given; empty while AddSong's caller has
    // not yet appended it.
    QString path(int k) const;
    QStringList paths() const;
    bool isFull() const { return rowCount() >= kMaxEntries; }

    // Appends a row for an MP3, MIDI or WAV file (judged by the path's last
    // three characters, any letter case) and returns true; anything else,
    // or any file once the list is full, is refused with false. MP3 files
    // show their tag's title and artist (the file name when the title is
    // empty); MIDI and WAV files show their path without the extension and
    // the artist "Unknown". The file need not exist.
    bool AddSong(const QString &path);
    // Gives the path to the earliest row still waiting for one; false (and
    // nothing changes) when no row waits.
    bool appendFilename(const QString &path);
    // AddSong, then appendFilename when it succeeded.
    bool addFile(const QString &path);

    // The File Info command rewrites a row's texts. Out-of-range is ignored.
    void setTitle(int k, const QString &title);
    void setArtist(int k, const QString &artist);

    // Bold marking of one cell; column is a Column value.
    void setBold(int k, int column, bool bold);
    bool isBold(int k, int column) const;

    // Writes every path, one per CR LF line; see writePlaylistFile. The old
    // file stays intact on any failure. The playlist is not changed.
    PlaylistFileStatus SavePlaylist(const QString &filePath) const;
    // Appends the files listed in a playlist file (lines that are no MP3,
    // MIDI or WAV path are skipped) and then, if the playlist is not empty,
    // calls selectSongHook(1). A file that cannot be read changes nothing,
    // calls no hook and is reported. A file longer than a playlist can be
    // (kMaxPlaylistFileBytes) is read up to that limit, its start is added
    // as above and TooLarge is returned for the user to see.
    PlaylistFileStatus LoadPlaylist(const QString &filePath);
    // Makes an entry current (the player's SelectSong). May be empty.
    std::function<void(int)> selectSongHook;

    // Sort ascending, comparing case-insensitively in the locale's order.
    // The two in-place sorts move the shown texts and the paths without
    // reading any tag; equal keys end up exactly as a selection sort that
    // takes the first smallest remaining entry leaves them.
    void sortByArtistTitle();
    void sortByTitle();
    // Sorts the paths the same way and rebuilds every row from its file.
    void sortByFilename();
    // Swaps each position i with a position drawn by RandomIndex from the
    // whole list, then rebuilds every row from its file.
    void shuffle();
    void shuffle(RandomSource &source);
    // Turns the list round and rebuilds every row from its file.
    void reverse();

    // Removes entry `position` (the file on disk is untouched) after asking
    // confirmRemove(text, title) when bConfirmDelete is on; a No answer, or
    // no callback to ask, keeps the entry. Returns true when it was removed.
    // An out-of-range position is ignored.
    bool RemoveSong(int position);
    bool bConfirmDelete = false;
    std::function<bool(const QString &text, const QString &title)> confirmRemove;
    static QString removeQuestion(const QString &path);
    static QString removeQuestionTitle();

    // Removes every entry, without asking.
    void clear();

    // Adds the MP3, MIDI and WAV files of a folder tree in the order of
    // scanFolder: subfolders first, then the folder's own files.
    void AddFolder(const QString &folder);

    // "Prefer ID3v2 tags", off unless set: MP3 rows made from now on (added,
    // or rebuilt by sortByFilename, shuffle and reverse) take their title and
    // artist from the file's ID3v2 or APE tag first (see clsMP3Info). Rows
    // already there keep their texts.
    bool preferId3v2() const { return m_preferId3v2; }
    void setPreferId3v2(bool on);
    // Reads every MP3 row's title and artist from its file again (tags read in
    // parallel), keeping the rows' order, paths and bold marks: what a change
    // of the tag option shows at once.
    void rereadMp3Texts();

    // Bytes of text storage and of entry records; for memory figures.
    std::size_t storageBytes() const;

Q_SIGNALS:
    // The list was full and at least one file was refused (once per operation).
    void listFull();

private:
    struct Entry
    {
        CompactText::Ref title, artist, path;
        bool hasPath = false;
    };

    // Operations nest (LoadPlaylist calls AddSong's logic); listFull() is
    // emitted when the outermost one ends.
    class Operation;
    friend class Operation;

    bool valid(int k) const { return k >= 1 && k <= rowCount(); }
    QString shownCell(CompactText::Ref ref) const; // a title or artist as the view shows it
    void setText(int k, int column, const QString &text); // title or artist of entry k
    Entry makeEntry(const SongTexts &texts);
    Entry makeEntry(const SongTexts &texts, const QString &path);
    // The path of a row AddSong made, given by appendFilename or addFile.
    void givePath(Entry &e, const QString &path);
    // AddSong + appendFilename for many paths in order, with tags read in
    // parallel. Returns how many were added.
    int addFiles(const QStringList &paths);
    // Reorders entries so that new position p holds old entry from[p].
    void permuteEntries(const std::vector<int> &from);
    void sortInPlace(bool byArtist);
    // Re-reads every row's texts from its file, in path order; bold is dropped.
    void rebuildRows();
    void compactIfWasteful();
    clsMP3Info &reader();

    std::vector<Entry> m_entries;
    std::vector<quint8> m_bold; // per row position: bit c = column c is bold
    CompactText m_text;
    int m_waitingForPath = 0;
    int m_oldNumbersFrom = -1; // first row still showing its number from before a removal
    std::unique_ptr<clsMP3Info> m_reader; // created on first use
    int m_operationDepth = 0;
    bool m_refusedForSpace = false;
    bool m_preferId3v2 = false;
    bool m_bulk = false; // the outermost operation ends by giving back free memory
};
