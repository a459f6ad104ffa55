#pragma once

#include "TextUtil.h"

#include <QString>

#include <cstddef>

// Title, artist and album as a tag newer than ID3v1 gives them. A text that
// is empty or only spaces counts as missing: the next source is asked for it.
struct TagTexts
{
    QString title, artist, album;

    static bool missing(const QString &text) { return trimSpaces(text).isEmpty(); }
    bool complete() const { return !missing(title) && !missing(artist) && !missing(album); }
    bool operator==(const TagTexts &) const = default;
};

// The longest text, in bytes as stored, taken from one frame or item; a
// longer one is cut there (the list shows no more than 1,000 characters).
inline constexpr std::size_t kMaxTagTextBytes = 8192;
