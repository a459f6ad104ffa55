#include "SongTexts.h"

#include "FolderScan.h"

#include <clsMP3Info.h>

#include <algorithm>
#include <atomic>
#include <thread>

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

std::vector<SongTexts> readSongTextsBatch(const QStringList &paths, const std::vector<SongType> &types)
{
    const std::size_t n = std::size_t(paths.size());
    std::vector<SongTexts> texts(n);
    const std::size_t mp3Count = std::size_t(std::count(types.begin(), types.end(), SongType::Mp3));
    const unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
    if (mp3Count < kParallelTagsFrom || threads == 1) {
        clsMP3Info reader;
        for (std::size_t i = 0; i < n; ++i)
            texts[i] = readSongTexts(paths[qsizetype(i)], types[i], reader);
        return texts;
    }
    // Worker threads: each owns its reader and fills disjoint slots.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        clsMP3Info reader;
        for (;;) {
            const std::size_t begin = next.fetch_add(kBlock);
            if (begin >= n)
                return;
            const std::size_t end = std::min(n, begin + kBlock);
            for (std::size_t i = begin; i < end; ++i)
                texts[i] = readSongTexts(paths[qsizetype(i)], types[i], reader);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto &t : pool)
        t.join();
    return texts;
}
