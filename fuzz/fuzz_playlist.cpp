// Loading a playlist file with arbitrary contents: any bytes, any line ends,
// long lines, more lines than the playlist holds. The lines name files that
// mostly do not exist, which the model must take as they are.

#include "FuzzSupport.h"
#include "PlaylistFuzz.h"

#include <PlaylistFile.h>
#include <SongTexts.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = fuzzsupport::scratchDir() + "/list.mpl";
    fuzzsupport::writeFile(path, data, size);

    // Exactly the playable lines are added, in order, up to the capacity.
    const QStringList lines =
        splitPlaylistLines(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    QStringList expected;
    for (const QString &line : lines)
        if (songType(line, false) != SongType::Refused && expected.size() < PlaylistModel::kMaxEntries)
            expected.append(line);
    fuzzsupport::loadAndCheck(fuzzsupport::qpath(path), expected);
    return 0;
}
