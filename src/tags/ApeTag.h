#pragma once

#include "TagBytes.h"
#include "TagTexts.h"

// A reader for the Title, Artist and Album items (keys in any letter case) of
// an APE tag, version 1 or 2, found by its 32-byte footer ("APETAGEX") at the
// end of the window's source or just before an ID3v1 tag. Items hold UTF-8 text; only
// the first of several values is taken, and binary or link items are skipped.
// Fills the fields of `texts` that are missing; false when there is no tag.
// A tag claiming more bytes than lie before its footer is no tag.
bool readApeTag(ByteWindow &window, TagTexts &texts);
