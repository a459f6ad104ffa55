// Loading playlists of other players with arbitrary contents. The first byte
// picks the kind (M3U, M3U8, PLS, XSPF); the rest is the file. Entries name
// files that mostly do not exist, relative ones under the scratch folder.

#include "FuzzSupport.h"

#include <PlaylistEntries.h>
#include <PlaylistModel.h>
#include <SongTexts.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const kNames[] = {"/list.m3u", "/list.m3u8", "/list.pls", "/list.xspf"};
    const std::string path = fuzzsupport::scratchDir() + kNames[data[0] % 4];
    fuzzsupport::writeFile(path, data + 1, size - 1);

    PlaylistModel model;
    int selected = 0;
    QObject::connect(&model, &PlaylistModel::playlistFileLoaded, [&](int k) {
        if (k != 1)
            std::abort();
        ++selected;
    });
    const PlaylistFileStatus status = model.LoadPlaylist(fuzzsupport::qpath(path));
    if (!status.ok())
        std::abort(); // the file is there, readable and within the limit

    // What the reader gives, in order and up to the capacity, is what the
    // list holds: the same entries again, each of a type the list plays.
    QStringList expected;
    readPlaylistEntries(fuzzsupport::qpath(path), playlistKind(fuzzsupport::qpath(path)), [&](QString &&entry) {
        if (entry.isEmpty())
            std::abort();
        if (songType(entry) != SongType::Refused)
            expected.append(std::move(entry));
        return expected.size() < PlaylistModel::kMaxEntries;
    });
    if (model.paths() != expected)
        std::abort();
    if (selected != (model.rowCount() > 0 ? 1 : 0))
        std::abort();
    for (int k = 1; k <= model.rowCount(); ++k)
        if (model.number(k) != QString::number(k))
            std::abort();
    return 0;
}
