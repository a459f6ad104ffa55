#pragma once
// What the window tells the user about paths it could not add in full: a
// folder scan that met folders this user may not read or ran out of time,
// paths behind a folder that may not be searched, and paths from outside the
// window (command line, second start, MPRIS) that are not scanned at all.

#include "FolderScan.h"

#include <QString>
#include <QStringList>

// Empty for a complete scan.
QString folderScanMessage(const FolderScanReport &report);

// For paths that could not be looked up (permission denied on the way).
QString unreachablePathsMessage(const QStringList &paths);

// "12 FLAC files skipped: Options > Also play FLAC, Ogg and Opus files", each
// kind with its count ("3 FLAC files, 1 Ogg file and 2 Opus files skipped:
// ..."); empty when nothing was skipped.
QString skippedFormatsMessage(const SkippedFormats &skipped);

// "Velmora Player does not scan /proc: it is a system folder, not music."
// `why` is what outsideScanRefusal gave.
QString refusedScanMessage(const QString &path, const QString &why);
