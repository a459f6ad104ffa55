#pragma once

// Reading any kind of playlist file as a list of file names, and writing the
// M3U kind. Which names a list takes (their type, its room) is the caller's
// business.

#include "PlaylistFile.h"
#include "PlaylistKind.h"

#include <functional>

// Reads the entries of a playlist file of `kind` in order, each as a file
// name (see PlaylistEntryName.h for paths, URIs and relative entries), and
// hands each to onEntry, which returns false to stop. The file is checked,
// bounded (kMaxPlaylistFileBytes, kMaxPlaylistLineBytes) and reported on as
// readPlaylistFile does; entries that name no file here (web addresses) are
// passed over.
//  - Mpl (and None): readPlaylistFile's lines, as they are.
//  - M3U: a line per entry; blank lines and lines that start with "#"
//    (#EXTM3U, #EXTINF and the like: titles come from the files) are passed
//    over, spaces and tabs around an entry dropped, a UTF-8 byte order mark
//    skipped. M3u8 lines are UTF-8; M3u lines too when valid, else
//    Windows-1252 unless their bytes name something (lineFileName).
//  - PLS: the "FileN=" entries (any letter case), in the order of N; of two
//    with the same N the later counts. Their text is read as an M3u line.
//    Only the lowest numbers are kept, one more than a list holds
//    (PlaylistRows::kMaxRows).
//  - XSPF: per track, its first location that names a local file. A
//    location longer than kMaxPlaylistLineBytes is passed over; where the
//    document stops being well-formed the reading ends, keeping the tracks
//    before.
PlaylistFileStatus readPlaylistEntries(const QString &filePath, PlaylistKind kind,
                                       const std::function<bool(QString &&path)> &onEntry);

// Writes the paths as a UTF-8 M3U file, through the same safe write as
// writePlaylistFile: "#EXTM3U", then a line per path, each ending in LF.
// When every path lies under the file's folder the lines are relative to it,
// so the list still works after the folder is copied or moved as a whole;
// otherwise every line is absolute, since "../" lines break as soon as the
// list or its files move apart. A path whose bytes are no UTF-8, that holds
// a line end, or that reading would change (spaces at its ends) is written as
// a file:// URI with its bytes percent-encoded, so it reads back exactly.
PlaylistFileStatus writeM3uFile(const QString &filePath, const QStringList &paths);
