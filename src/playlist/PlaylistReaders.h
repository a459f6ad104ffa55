#pragma once

// The reader of each kind of playlist file from other players, behind
// readPlaylistEntries (see PlaylistEntries.h for what each reads).

#include "PlaylistFile.h"

#include <functional>

PlaylistFileStatus readM3uEntries(const QString &filePath, bool windowsCodePage,
                                  const std::function<bool(QString &&path)> &onEntry);
PlaylistFileStatus readPlsEntries(const QString &filePath, const std::function<bool(QString &&path)> &onEntry);
PlaylistFileStatus readXspfEntries(const QString &filePath, const std::function<bool(QString &&path)> &onEntry);
