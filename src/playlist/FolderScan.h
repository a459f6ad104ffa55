#pragma once

#include "SongTexts.h"
#include "TextUtil.h" // kFolderSeparator

#include <QString>
#include <QStringList>

#include <functional>

// The parent of a folder path: everything before the last separator. A root
// keeps its separator ("/" on Unix, "C:\" on Windows), so the parent of a
// root is the root itself; "/music/" gives "/music". A text without any
// separator has no parent and gives the empty text.
QString UpOneDir(const QString &sPathName);

// What a walk met besides the files it found.
struct FolderScanReport
{
    // Folders that could not be listed because this user may not read them,
    // in the order met; their files are missing from the result.
    QStringList deniedFolders;
    // The walk reached its time limit and stopped; what it found until then
    // is the result.
    bool outOfTime = false;
    // Files passed over only because "Also play FLAC, Ogg and Opus files" is
    // off; they do not make the walk incomplete.
    SkippedFormats skipped;

    bool complete() const { return deniedFolders.isEmpty() && !outOfTime; }
};

// How long one walk may take: a folder tree on a slow or hanging drive, or
// one far larger than any music collection, ends here.
constexpr int kFolderScanSeconds = 15;

// Walks a folder tree in playlist order and returns the full paths of the
// files the playlist takes (songType with `moreFormats`): each folder's subfolders first, in name order and
// each with everything below it, then the folder's own files in name order.
//
// Only normal files are taken (a link to a normal file counts as one); hidden
// files and hidden subfolders are skipped (the folder asked for is walked
// even when it is hidden itself). Each real folder is visited once, so symbolic-link loops
// and two links to one tree cost nothing extra. Folders of the kernel's
// pseudo file systems and /dev (see SystemFolders.h) are never walked.
// Folders that cannot be listed are skipped; `report` (when given) names those
// that permission kept closed. A file's path is its folder's path, the separator and its name
// (so files straight under a root get a doubled separator, as the file system
// accepts). Name order is the playlist's text order, ties broken by the exact
// name. The walk stops once `limit` paths are found, and lists no further
// folder once `timeLimitMs` have passed (then `report` says it ran out of time).
QStringList scanFolder(const QString &folder, qsizetype limit, bool moreFormats, FolderScanReport *report = nullptr,
                       int timeLimitMs = kFolderScanSeconds * 1000);

// Walks a folder tree as scanFolder does (the same folders and files are
// seen, within the same time) but in the order the folders list their
// entries, and returns the full paths of the normal files whose name (without
// its folder) `wanted` accepts, whatever their type. Thread-safe: it touches
// nothing but its arguments.
QStringList findFilesUnder(const QString &folder, const std::function<bool(const QString &name)> &wanted,
                           FolderScanReport *report = nullptr, int timeLimitMs = kFolderScanSeconds * 1000);
