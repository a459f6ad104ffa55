#pragma once

#include "TagInfo.h"

#include <QString>

// Derives title, artist and album from a file's path when the file has no tag.
//
// Looks at the file name without folder and extension and recognises a few
// naming habits: words joined by "_", an artist in parentheses at the front,
// parts separated by "- ", and track numbers among those parts. When the name
// yields no title, the parent folder's name is joined in front of it
// ("Band/03 - Song" is read as "Band - 03 - Song") and the name is read again,
// one folder level further up each time. Only Title, Artist and Album are ever
// filled; values keep the spaces the cuts leave (the readers' getters trim).
TagInfo ParseFilename(const QString &path);

// How many times `separator` occurs in `text`, counted from the left without
// overlaps. Empty text (or an empty separator) gives 0.
int CountSeparators(const QString &text, const QString &separator);

// The path with its last folder separator replaced by " - ", both sides
// trimmed of spaces: "/Music/Band - Song.mp3" gives "/Music - Band - Song.mp3".
// A path without a separator comes back unchanged.
QString PrependFolderName(const QString &path);

// A plain decimal number once spaces at both ends are removed: digits with an
// optional fraction ("01", "7", "12.5", "12.") or a bare fraction (".5").
bool isPlainDecimal(const QString &text);
