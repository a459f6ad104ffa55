#pragma once

// Finding where the files of a list's missing entries went: a playlist made
// on Windows ("C:\Music\Band\03 - Song.mp3"), a drive that now mounts
// elsewhere, a music folder that moved. Blocks on the file system: the window
// calls it from a thread of its own. Thread-safe: it touches nothing but its
// arguments.

#include "FolderScan.h"

#include <QString>
#include <QStringList>

#include <vector>

struct FoundFiles
{
    int missing = 0; // entries whose file is missing
    int ambiguous = 0; // of those, entries with two or more equally good files
    std::vector<int> entries; // 0-based indexes into the paths, ascending
    QStringList paths; // the file found for entries[i]
    FolderScanReport scan; // what the walk of the folder left out
};

// A path's components as matching compares them: split on "\" and "/", empty
// ones dropped, and a drive ("C:") at the start dropped too.
QStringList pathComponents(QStringView path);

// For every path that names no reachable normal file (findUnavailable), the
// file under `folder` whose path ends in the longest run of the entry's
// components, compared as Windows compares names (ignoring letter case); at
// least the file name must match. An entry whose longest run is shared by
// two or more files is ambiguous and gets none. The folder is walked once
// (findFilesUnder), looking only at files named like a missing entry.
FoundFiles findMissingFiles(const QStringList &paths, const QString &folder);
