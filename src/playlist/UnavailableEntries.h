#pragma once

// Which entries of a list name no file that can be played any more: the
// file is gone, is a folder now, or cannot be reached. Asks the file system
// about every path, several at a time; it blocks, so the window calls it
// from a thread of its own. Thread-safe: it touches nothing but `paths`.

#include <QStringList>

#include <vector>

// One flag per path, true for a path that names no reachable normal file.
std::vector<bool> findUnavailable(const QStringList &paths);
