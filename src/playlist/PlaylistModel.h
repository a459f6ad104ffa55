#pragma once

#include "FolderScan.h"
#include "PlaylistFile.h"
#include "PlaylistRows.h"
#include "RandomIndex.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class clsMP3Info;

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
// An entry whose file could not be played carries the reason until the
// player clears it (the file played) or the entry is removed; it moves with
// its entry through sorts, shuffles and removals. The view shows it through
// FailureRole, Qt::ToolTipRole and Qt::AccessibleDescriptionRole; the Number
// column keeps its text.
//
// Rows come into being only through AddSong (or the bulk operations, which
// give the same rows). AddSong appends the row; the caller then appends the
// path with appendFilename when AddSong returned true. addFile does both.
//
// Whenever an operation has to refuse a file because the list is full, the
// model emits listFull() once for that operation, or once for a whole Batch
// of them.
//
// The rows themselves are kept by PlaylistRows; this class announces every
// change to its views. Its work is spread over PlaylistModel.cpp (the item
// model, single adds and edits), PlaylistModelOrder.cpp (sorts, shuffle,
// reverse), PlaylistModelReads.cpp (folder scans and the tag reads of bulk
// adds and rebuilds) and PlaylistModelFiles.cpp (playlist files).
//
// UI thread only. Bulk operations read tags on worker threads internally but
// return only when done.
class PlaylistModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kMaxEntries = PlaylistRows::kMaxRows;
    enum Column { NumberColumn = 0, TitleColumn = 1, ArtistColumn = 2, ColumnCount = 3 };
    // Every cell of a failed entry: the reason (a QString); nothing otherwise.
    static constexpr int FailureRole = Qt::UserRole + 1;

    explicit PlaylistModel(QObject *parent = nullptr);
    ~PlaylistModel() override;

    // Item model
    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Entries, 1-based. Out-of-range positions give the empty text.
    int rowCount() const { return m_rows.size(); }
    QString number(int k) const;
    QString title(int k) const;
    QString artist(int k) const;
    // The path of entry k as it was given; empty while AddSong's caller has
    // not yet appended it.
    QString path(int k) const;
    QStringList paths() const;
    // Entry k's title, artist or path as the UTF-8 bytes the list keeps, for
    // a reader that looks at every row without making a text of each
    // (finding a song); nothing when the text is not kept as UTF-8 (a path
    // with bytes that are no UTF-8) or k is out of range. Valid until the
    // list changes.
    std::optional<QByteArrayView> utf8Text(int k, PlaylistRows::Field field) const;
    bool isFull() const { return rowCount() >= kMaxEntries; }

    // Appends a row for an MP3, MIDI or WAV file (judged by the path's last
    // three characters, any letter case), and with moreFormats() for a FLAC,
    // Ogg or Opus file (see songType), and returns true; anything else, or
    // any file once the list is full, is refused with false. MP3 files show
    // their tag's title and artist, FLAC, Ogg and Opus files their Vorbis
    // comments' (the file name when the title is empty); MIDI and WAV files
    // show their path without the extension and the artist "Unknown". The
    // file need not exist.
    bool AddSong(const QString &path);
    // Gives the path to the earliest row still waiting for one; false (and
    // nothing changes) when no row waits.
    bool appendFilename(const QString &path);
    // AddSong, then appendFilename when it succeeded.
    bool addFile(const QString &path);

    // The File Info command rewrites a row's texts. Out-of-range is ignored.
    void setTitle(int k, const QString &title);
    void setArtist(int k, const QString &artist);

    // Why entry k's file could not be played ("file not found"...), as the
    // player noted it; empty when nothing is noted or k is out of range.
    QString failure(int k) const;
    bool hasFailure(int k) const { return valid(k) && m_rows.hasFailure(k - 1); }
    // Notes the reason (empty: clears it) and tells the views when it changed.
    // Out-of-range is ignored.
    void setFailure(int k, const QString &reason);
    // The text a failed entry's tip and accessible description give.
    static QString failureText(const QString &reason);

    // Shuffle play's turn of entry k: its place in the order entries are
    // played this round, 0 when it has none (and for an out-of-range k).
    // Kept with the entry, unseen; only the play order reads and sets it.
    int shuffleTurn(int k) const { return valid(k) ? m_rows.turn(k - 1) : 0; }
    void setShuffleTurn(int k, int turn);
    void clearShuffleTurns();

    // Bold marking of one cell; column is a Column value.
    void setBold(int k, int column, bool bold);
    bool isBold(int k, int column) const;

    // "Also play FLAC, Ogg and Opus files", off unless set: whether adding
    // (single files, bulk adds, folder scans, playlist files) takes FLAC, Ogg
    // and Opus files. Rows already in the list stay whatever it says.
    bool moreFormats() const { return m_moreFormats; }
    void setMoreFormats(bool on) { m_moreFormats = on; }
    // The files that adds since the last call refused only because
    // moreFormats() is off, by kind; the count then starts again. A playlist
    // file's lines are not counted.
    SkippedFormats takeSkippedFormats() { return std::exchange(m_skippedFormats, {}); }

    // Writes every path: as an M3U file when the name ends in ".m3u8" or
    // ".m3u" (writeM3uFile), else one per CR LF line (writePlaylistFile).
    // The old file stays intact on any failure. The playlist is not changed.
    PlaylistFileStatus SavePlaylist(const QString &filePath) const;
    // Appends the files listed in a playlist file of any kind the name gives
    // (readPlaylistEntries; a name of no kind is read as ".mpl"), skipping
    // entries the type test refuses, and then, if the playlist is
    // not empty, emits playlistFileLoaded(1) once. A file that cannot be read
    // changes nothing, emits nothing and is reported. A file longer than a
    // playlist can be (kMaxPlaylistFileBytes) is read up to that limit, its
    // start is added as above and TooLarge is returned for the user to see.
    PlaylistFileStatus LoadPlaylist(const QString &filePath);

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
    // confirmRemove(the entry's path) when bConfirmDelete is on; a No answer
    // (false), or no callback to ask, keeps the entry. Returns true when it
    // was removed. An out-of-range position is ignored.
    bool RemoveSong(int position);
    bool bConfirmDelete = false;
    std::function<bool(const QString &path)> confirmRemove;

    // Removes, without asking, the entries flagged in `gone` (index 0 is
    // entry 1; a shorter vector keeps the rest) in one step, as one RemoveSong
    // after another would leave them; views are told the list was reset.
    // Returns how many went.
    int removeEntries(const std::vector<bool> &gone);
    // Removes every entry, without asking.
    void clear();

    // Adds the files AddSong takes of a folder tree in the order of
    // scanFolder: subfolders first, then the folder's own files. A walk that
    // met folders it may not read, or ran out of time, is told by
    // folderScanIncomplete.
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

    // Points entries at other files: entry rows[i] (1-based) gets paths[i],
    // and its title and artist are read from that file as adding reads them
    // (paths of a type the list does not play are passed over). Bold marks
    // and shuffle turns stay; a noted failure goes, since it was the old
    // file's. Out-of-range positions are ignored.
    void relocateEntries(const std::vector<int> &rows, const QStringList &paths);

    // Bytes of text storage and of entry records; for memory figures.
    std::size_t storageBytes() const { return m_rows.storageBytes(); }

    // Operations nest: what ends one (listFull(), and handing a bulk
    // operation's freed memory back to the system) waits until the outermost
    // one ends. Every operation of the model is one; a caller holds a Batch
    // around several (a drop of many paths) to have a full list reported once
    // for all of them. A Batch must not outlive its model.
    class Batch
    {
    public:
        explicit Batch(PlaylistModel &model);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        PlaylistModel &m_model;
    };

Q_SIGNALS:
    // The list was full and at least one file was refused (once per
    // outermost operation or Batch).
    void listFull();
    // Folder scans left files out: folders this user may not read, or the
    // time limit (once per outermost operation or Batch, for all its scans).
    void folderScanIncomplete(const FolderScanReport &report);
    // A playlist file was loaded (also one that added nothing, or only the
    // start of one too large) into a list that is not empty: the player makes
    // entry `entryToSelect` (always 1) current. Not emitted for a file that
    // could not be read.
    void playlistFileLoaded(int entryToSelect);

private:
    using Field = PlaylistRows::Field;
    // An operation on at least this many rows leaves enough freed temporaries
    // behind to be worth handing back to the system.
    static constexpr int kBulkRows = 256;

    bool valid(int k) const { return k >= 1 && k <= rowCount(); }
    QString shownCell(int k, Field field) const; // a title or artist as the view shows it
    void setText(int k, int column, const QString &text); // title or artist of entry k
    // The outermost operation ends by giving back free memory when this one
    // works on kBulkRows rows or more.
    void noteRows(int rows) { m_bulk = m_bulk || rows >= kBulkRows; }
    // AddSong + appendFilename for many paths in order, with tags read in
    // parallel. Returns how many were added.
    int addFiles(const QStringList &paths);
    void sortInPlace(bool byArtist);
    // Re-reads every row's texts from its file, in path order; bold is dropped.
    void rebuildRows();
    clsMP3Info &reader();

    PlaylistRows m_rows;
    int m_oldNumbersFrom = -1; // first row still showing its number from before a removal
    std::unique_ptr<clsMP3Info> m_reader; // created on first use
    int m_batchDepth = 0;
    bool m_refusedForSpace = false;
    FolderScanReport m_scanReport; // of the scans in the outermost operation
    bool m_preferId3v2 = false;
    bool m_moreFormats = false;
    SkippedFormats m_skippedFormats; // since takeSkippedFormats
    bool m_bulk = false; // the outermost operation ends by giving back free memory
};
