#pragma once

#include "TagBytes.h"
#include "TagTexts.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class TagFile;

// The file kinds whose tags are Vorbis comments, told by the name's ending in
// any letter case: ".flac"; ".ogg" and ".oga" (Ogg Vorbis, Opus or FLAC in an
// Ogg stream); ".opus". None for every other name.
enum class VorbisKind { None, Flac, Ogg, Opus };
VorbisKind vorbisKindOf(const QString &path);
// Every ending vorbisKindOf knows, without the dot ("flac", "ogg", "oga", "opus").
const QStringList &vorbisEndings();

// What the headers of a FLAC, Ogg Vorbis, Opus or Ogg FLAC source tell
// without decoding any audio.
struct VorbisStream
{
    // TITLE, ARTIST and ALBUM (the first of each, key in any letter case, text
    // as UTF-8 up to its first NUL and at most kMaxTagTextBytes); empty where
    // the comments lack one.
    TagTexts texts;
    // The exact length in frames at `sampleRate`: FLAC's STREAMINFO total;
    // for Ogg the last page's granule position (minus Opus' pre-skip, at
    // 48 kHz). -1 when the headers do not say.
    qint64 frames = -1;
    int sampleRate = 0;

    // The length in milliseconds, rounded down; -1 when unknown.
    qint64 milliseconds() const;
};

// Reads a FLAC stream ("fLaC", also behind an ID3v2 tag) or an Ogg stream
// (its first logical stream: Vorbis, Opus or FLAC). Only the bytes of the
// metadata blocks or header packets and of the last page are read, a few
// blocks per file. Anything else, damaged or truncated gives what could be
// read before the damage; the work is bounded whatever the bytes claim.
// Nothing here throws.
VorbisStream readVorbisStream(const TagBytes &source);
// The same for an open file; a file that is not open gives nothing.
VorbisStream readVorbisStream(const TagFile &file);
