/*
 * Reads title, artist and album from the ID3v2 and APE tags through one shared ByteWindow, then
 * lets those texts override a record's own.
 */
#include "NewerTags.h"

#include "ApeTag.h"
#include "Id3v2Tag.h"
#include "TagFile.h"

TagTexts readNewerTags(const TagBytes &source)
{
    TagTexts texts;
    ByteWindow window(source);
    readId3v2At(window, 0, texts);
    // Readers fill only missing fields, so earlier tags win; complete texts skip later reads.
    if (!texts.complete())
        readAppendedId3v2(window, texts);
    if (!texts.complete())
        readApeTag(window, texts);
    return texts;
}

TagTexts readNewerTags(const TagFile &file)
{
    if (!file.isOpen())
        return {};
    return readNewerTags(TagFileBytes(file));
}

void preferNewerTexts(TagInfo &record, const TagTexts &newer)
{
    if (!TagTexts::missing(newer.title))
        record.Title = newer.title;
    if (!TagTexts::missing(newer.artist))
        record.Artist = newer.artist;
    if (!TagTexts::missing(newer.album))
        record.Album = newer.album;
}
