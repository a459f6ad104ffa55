#pragma once

#include "TagBytes.h"
#include "TagInfo.h"
#include "TagTexts.h"

class TagFile;

// Title, artist and album from the tags newer than ID3v1, in this order of
// preference: an ID3v2 tag at the start of the source, an ID3v2 tag at its
// end (found by its footer), an APE tag at its end. Each field comes from the
// first of them that has it; reading stops once all three are found. A field
// none of them has is empty. Damaged or truncated tags give what can be read
// of them; nothing here throws.
TagTexts readNewerTags(const TagBytes &source);
// The same for an open file; a file that is not open gives empty texts.
TagTexts readNewerTags(const TagFile &file);

// Each of Title, Artist and Album that `newer` has (not missing) replaces the
// record's own; the record's other fields stay.
void preferNewerTexts(TagInfo &record, const TagTexts &newer);
