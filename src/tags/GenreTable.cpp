/*
 * Keeps the genre names as one "|"-delimited constant and splits it into a list once, on first
 * use; genreName indexes that list.
 */
#include "GenreTable.h"

namespace {
// One constant split at every "|"; the spellings (Phychedelic, Avantegarde,
// power Ballad, indie, Comteporary Christian, Trash Metal) are kept on purpose.
const char kGenreList[] =
    "Blues|Classic Rock|Country|Dance|Disco|Funk|Grunge|Hip-Hop|Jazz|Metal|New Age|Oldies|Other|Pop|R&B|"
    "Rap|Reggae|Rock|Techno|Industrial|Alternative|Ska|Death Metal|Pranks|Soundtrack|Euro-Techno|Ambient|"
    "Trip Hop|Vocal|Jazz+Funk|Fusion|Trance|Classical|Instrumental|Acid|House|Game|Sound Clip|Gospel|Noise|"
    "Alt. Rock|Bass|Soul|Punk|Space|Meditative|Instrumental Pop|Instrumental Rock|Ethnic|Gothic|Darkwave|"
    "Techno-Industrial|Electronic|Pop-Folk|Eurodance|Dream|Southern Rock|Comedy|Cult|Gangsta Rap|Top 40|"
    "Christian Rap|Pop/Punk|Jungle|Native American|Cabaret|New Wave|Phychedelic|Rave|Showtunes|Trailer|Lo-Fi|"
    "Tribal|Acid Punk|Acid Jazz|Polka|Retro|Musical|Rock & Roll|Hard Rock|Folk|Folk/Rock|National Folk|Swing|"
    "Fast-Fusion|Bebob|Latin|Revival|Celtic|Blue Grass|Avantegarde|Gothic Rock|Progressive Rock|"
    "Psychedelic Rock|Symphonic Rock|Slow Rock|Big Band|Chorus|Easy Listening|Acoustic|Humour|Speech|Chanson|"
    "Opera|Chamber Music|Sonata|Symphony|Booty Bass|Primus|Porn Groove|Satire|Slow Jam|Club|Tango|Samba|"
    "Folklore|Ballad|power Ballad|Rhythmic Soul|Freestyle|Duet|Punk Rock|Drum Solo|A Capella|Euro-House|"
    "Dance Hall|Goa|Drum & Bass|Club-House|Hardcore|Terror|indie|Brit Pop|Negerpunk|Polsk Punk|Beat|"
    "Christian Gangsta Rap|Heavy Metal|Black Metal|Crossover|Comteporary Christian|Christian Rock|Merengue|"
    "Salsa|Trash Metal|Anime|JPop|Synth Pop";
} // namespace

const QStringList &genreNames()
{
    // A function-local static, so the split happens on the first call only and every later call
    // returns the same list; the constant is decoded as Latin-1.
    static const QStringList names = QString::fromLatin1(kGenreList).split(u'|');
    return names;
}

QString genreName(int index)
{
    const QStringList &names = genreNames();
    // A negative index or one past the list's end gives an empty QString, e.g. a genre byte of
    // 255.
    return (index >= 0 && index < names.size()) ? names.at(index) : QString();
}
