#include "SongTexts.h"

#include "FolderScan.h"
#include "ParallelBlocks.h"

#include <clsMP3Info.h>

#include <algorithm>

SongType songType(const QString &path)
{
    const QStringView tail = QStringView(path).right(3);
    if (tail.compare(u"mp3", Qt::CaseInsensitive) == 0)
        return SongType::Mp3;
    if (tail.compare(u"mid", Qt::CaseInsensitive) == 0 || tail.compare(u"wav", Qt::CaseInsensitive) == 0)
        return SongType::MidiOrWave;
    return SongType::Refused;
}

SongTexts midiOrWaveTexts(const QString &path)
{
    // Shorter than four characters: there is nothing left to show.
    return {path.left(std::max<qsizetype>(path.size() - 4, 0)), QStringLiteral("Unknown")};
}

SongTexts mp3Texts(const QString &path, const QString &tagTitle, const QString &tagArtist)
{
    if (!tagTitle.isEmpty())
        return {tagTitle, tagArtist};
    // The file name without its folder and its last four characters (the dot and extension).
    const qsizetype nameStart = path.lastIndexOf(kFolderSeparator) + 1;
    const qsizetype length = path.size() - nameStart - 4;
    return {length > 0 ? path.mid(nameStart, length) : QString(), tagArtist};
}

SongTexts readSongTexts(const QString &path, SongType type, clsMP3Info &reader)
{
    if (type != SongType::Mp3)
        return midiOrWaveTexts(path);
    reader.setFilename(path);
    return mp3Texts(path, reader.Title(), reader.Artist());
}

namespace {
// Fewer MP3 files than this are read on the calling thread.
constexpr std::size_t kParallelTagsFrom = 64;
constexpr std::size_t kBlock = 32;
} // namespace

std::vector<SongTexts> readSongTextsBatch(const QStringList &paths, const std::vector<SongType> &types,
                                          bool preferId3v2)
{
    const std::size_t n = std::size_t(paths.size());
    std::vector<SongTexts> texts(n);
    const std::size_t mp3Count = std::size_t(std::count(types.begin(), types.end(), SongType::Mp3));
    // Tags are read on several threads only when there are enough MP3 files.
    auto makeReader = [preferId3v2] {
        clsMP3Info reader;
        reader.setPreferId3v2(preferId3v2);
        return reader;
    };
    forEachInBlocks(n, kBlock, mp3Count >= kParallelTagsFrom, makeReader, [&](clsMP3Info &reader, std::size_t i) {
        texts[i] = readSongTexts(paths[qsizetype(i)], types[i], reader);
    });
    return texts;
}
