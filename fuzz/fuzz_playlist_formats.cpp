// Loading playlists of other players with arbitrary contents. The first byte
// picks the kind (M3U, M3U8, PLS, XSPF); the rest is the file. Entries name
// files that mostly do not exist, relative ones under the scratch folder.

#include "FuzzSupport.h"
#include "PlaylistFuzz.h"

#include <PlaylistEntries.h>
#include <SongTexts.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const kNames[] = {"/list.m3u", "/list.m3u8", "/list.pls", "/list.xspf"};
    const QString path = fuzzsupport::qpath(fuzzsupport::scratchDir() + kNames[data[0] % 4]);
    fuzzsupport::writeFile(path.toStdString(), data + 1, size - 1);

    // What the reader gives, in order and up to the capacity, is what the
    // list holds: the entries of a type the list plays, none of them empty.
    QStringList expected;
    readPlaylistEntries(path, playlistKind(path), [&](QString &&entry) {
        if (entry.isEmpty())
            std::abort();
        if (songType(entry, false) != SongType::Refused)
            expected.append(std::move(entry));
        return expected.size() < PlaylistModel::kMaxEntries;
    });
    fuzzsupport::loadAndCheck(path, expected);
    return 0;
}
