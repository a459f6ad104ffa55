// Loading a playlist file with arbitrary contents: any bytes, any line ends,
// long lines, more lines than the playlist holds. The lines name files that
// mostly do not exist, which the model must take as they are.

#include "FuzzSupport.h"

#include <PlaylistFile.h>
#include <PlaylistModel.h>
#include <SongTexts.h>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = fuzzsupport::scratchDir() + "/list.mpl";
    fuzzsupport::writeFile(path, data, size);

    PlaylistModel model;
    int selected = 0;
    QObject::connect(&model, &PlaylistModel::playlistFileLoaded, [&](int k) {
        if (k != 1)
            std::abort();
        ++selected;
    });
    const PlaylistFileStatus status = model.LoadPlaylist(fuzzsupport::qpath(path));
    if (!status.ok())
        std::abort(); // the file is there and readable

    // Exactly the playable lines are added, in order, up to the capacity.
    const QStringList lines =
        splitPlaylistLines(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    QStringList expected;
    for (const QString &line : lines)
        if (songType(line, false) != SongType::Refused && expected.size() < PlaylistModel::kMaxEntries)
            expected.append(line);
    if (model.paths() != expected)
        std::abort();
    if (selected != (model.rowCount() > 0 ? 1 : 0))
        std::abort();
    for (int k = 1; k <= model.rowCount(); ++k)
        if (model.number(k) != QString::number(k))
            std::abort();
    return 0;
}
