#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class clsMP3Info;

// The title and artist a playlist row shows for a file.
struct SongTexts
{
    QString title;
    QString artist;
};

// Vorbis: a FLAC, Ogg or Opus file, whose title and artist are in its Vorbis comments.
enum class SongType { Refused, Mp3, MidiOrWave, Vorbis };

// The playlist's type test, the one place that says which files it takes:
// MP3, MIDI and WAV files by the last three characters of the path, in any
// letter case ("mp3", "mid", "wav"); with `moreFormats` ("Also play FLAC,
// Ogg and Opus files") also the endings ".flac", ".ogg", ".oga" and ".opus"
// in any letter case (see vorbisKindOf); anything else is refused.
SongType songType(const QString &path, bool moreFormats);

// Files refused only because "Also play FLAC, Ogg and Opus files" is off,
// counted by kind (".ogg" and ".oga" are Ogg files).
struct SkippedFormats
{
    int flac = 0, ogg = 0, opus = 0;

    // Counts `path` when its ending is one the option adds.
    void note(const QString &path);
    bool any() const { return flac + ogg + opus > 0; }
    SkippedFormats &operator+=(const SkippedFormats &more);
    bool operator==(const SkippedFormats &) const = default;
};

// The row texts of a MIDI or WAV file: the path without its last four
// characters (folders included) and the artist "Unknown".
SongTexts midiOrWaveTexts(const QString &path);

// The row texts of an MP3 file from the tag reader's title and artist: an
// empty title is replaced by the file name without its folder and its last
// four characters (empty when the name is shorter than that).
SongTexts mp3Texts(const QString &path, const QString &tagTitle, const QString &tagArtist);

// The row texts of a FLAC, Ogg or Opus file from its comments' title and
// artist: an empty title is replaced by the file name without its folder and
// its ending (the last dot and what follows).
SongTexts vorbisTexts(const QString &path, const QString &tagTitle, const QString &tagArtist);

// The row texts of one file, reading an MP3, FLAC, Ogg or Opus file's tags with `reader`.
// The type must not be Refused.
SongTexts readSongTexts(const QString &path, SongType type, clsMP3Info &reader);

// The row texts of many files, in order, exactly as readSongTexts gives them
// one by one with a reader whose preferId3v2 is `preferId3v2`. Tags are read
// on several threads (one reader each) when there are enough files to gain
// from it. No type may be Refused.
std::vector<SongTexts> readSongTextsBatch(const QStringList &paths, const std::vector<SongType> &types,
                                          bool preferId3v2 = false);
