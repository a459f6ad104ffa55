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

enum class SongType { Refused, Mp3, MidiOrWave };

// The playlist's type test: the last three characters of the path, in any
// letter case ("mp3", "mid", "wav"); anything else is refused.
SongType songType(const QString &path);

// The row texts of a MIDI or WAV file: the path without its last four
// characters (folders included) and the artist "Unknown".
SongTexts midiOrWaveTexts(const QString &path);

// The row texts of an MP3 file from the tag reader's title and artist: an
// empty title is replaced by the file name without its folder and its last
// four characters (empty when the name is shorter than that).
SongTexts mp3Texts(const QString &path, const QString &tagTitle, const QString &tagArtist);

// The row texts of one file, reading an MP3 file's tag with `reader`.
// The type must not be Refused.
SongTexts readSongTexts(const QString &path, SongType type, clsMP3Info &reader);

// The row texts of many files, in order, exactly as readSongTexts gives them
// one by one with a reader whose preferId3v2 is `preferId3v2`. Tags are read
// on several threads (one reader each) when there are enough files to gain
// from it. Every type must not be Refused.
std::vector<SongTexts> readSongTextsBatch(const QStringList &paths, const std::vector<SongType> &types,
                                          bool preferId3v2 = false);
