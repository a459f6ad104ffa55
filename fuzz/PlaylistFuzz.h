#pragma once
// Shared by the playlist fuzz targets: loading a playlist file into a fresh
// list and checking what every load must give.

#include <PlaylistModel.h>

#include <QObject>

#include <cstdlib>

namespace fuzzsupport {

// Aborts unless the file loads without a fault, the list then holds exactly
// `expected`, numbered 1 to n, and entry 1 was made current once when the
// list is not empty.
inline void loadAndCheck(const QString &path, const QStringList &expected)
{
    PlaylistModel model;
    int selected = 0;
    QObject::connect(&model, &PlaylistModel::playlistFileLoaded, [&](int k) {
        if (k != 1)
            std::abort();
        ++selected;
    });
    if (!model.LoadPlaylist(path).ok())
        std::abort(); // the file is there, readable and within the limit
    if (model.paths() != expected)
        std::abort();
    if (selected != (model.rowCount() > 0 ? 1 : 0))
        std::abort();
    for (int k = 1; k <= model.rowCount(); ++k)
        if (model.number(k) != QString::number(k))
            std::abort();
}

} // namespace fuzzsupport
