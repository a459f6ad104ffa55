#pragma once

#include "TagBytes.h"
#include "TagTexts.h"

#include <QString>
#include <cstddef>

// A reader for the three text frames of an ID3v2 tag that the playlist
// shows: title, artist and album (TT2, TP1, TAL in version 2.2; TIT2, TPE1,
// TALB in 2.3 and 2.4). It understands the four text encodings,
// unsynchronisation (of the whole tag, or per frame in 2.4), the extended
// header, the frame flags that add bytes (grouping, data length), and the
// non-syncsafe frame sizes some 2.4 writers use. Compressed and encrypted
// frames, and 2.2 tags marked compressed, are skipped: their fields count as
// missing. Every other frame is skipped unread.
//
// A tag may claim more bytes than the source holds: frames that lie wholly
// inside the source are still read, and reading stops at the first frame that
// reaches past its end. A tag body that has to be de-unsynchronised as a whole
// (2.2 and 2.3) is read up to kMaxUnsynchronisedTag bytes.

inline constexpr std::size_t kMaxUnsynchronisedTag = 1 << 20;

// Fills the fields of `texts` that are missing from the tag whose 10-byte
// header starts at `offset` of the window's source; fields already there are
// kept. False when no ID3v2 header of version 2.2, 2.3 or 2.4 is there.
bool readId3v2At(ByteWindow &window, qint64 offset, TagTexts &texts);

// The same for a tag appended at the end of the source, found by its 2.4
// footer ("3DI") in the last 10 bytes or just before an ID3v1 tag.
bool readAppendedId3v2(ByteWindow &window, TagTexts &texts);

// The text of a text frame's body: its encoding byte (0 Windows-1252 as a
// superset of ISO-8859-1, 1 UTF-16 with a byte-order mark, little-endian
// without one, 2 UTF-16 big-endian, 3 UTF-8 with or without a byte-order
// mark), then the text up to its first terminator; later values of a 2.4
// list are left out. An unknown encoding gives the empty text.
QString id3v2FrameText(const unsigned char *body, std::size_t size);
