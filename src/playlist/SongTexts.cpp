#include "SongTexts.h"

#include "FolderScan.h"
#include "ParallelBlocks.h"

#include <VorbisComments.h>
#include <clsMP3Info.h>

#include <algorithm>

SongType songType(const QString &path, bool moreFormats)
{
    const QStringView tail = QStringView(path).right(3);
    if (tail.compare(u"mp3", Qt::CaseInsensitive) == 0)
        return SongType::Mp3;
    if (tail.compare(u"mid", Qt::CaseInsensitive) == 0 || tail.compare(u"wav", Qt::CaseInsensitive) == 0)
        return SongType::MidiOrWave;
    if (moreFormats && vorbisKindOf(path) != VorbisKind::None)
        return SongType::Vorbis;
    return SongType::Refused;
}

void SkippedFormats::note(const QString &path)
{
    switch (vorbisKindOf(path)) {
    case VorbisKind::None: break;
    case VorbisKind::Flac: ++flac; break;
    case VorbisKind::Ogg: ++ogg; break;
    case VorbisKind::Opus: ++opus; break;
    }
}

SkippedFormats &SkippedFormats::operator+=(const SkippedFormats &more)
{
    flac += more.flac;
    ogg += more.ogg;
    opus += more.opus;
    return *this;
}

SongTexts midiOrWaveTexts(const QString &path)
{
    // Shorter than four characters: there is nothing left to show.
    return {path.left(std::max<qsizetype>(path.size() - 4, 0)), QStringLiteral("Unknown")};
}

namespace {
// The file name without its folder and its last `endingLength` characters.
QString nameWithoutEnding(const QString &path, qsizetype endingLength)
{
    const qsizetype nameStart = path.lastIndexOf(kFolderSeparator) + 1;
    const qsizetype length = path.size() - nameStart - endingLength;
    return length > 0 ? path.mid(nameStart, length) : QString();
}

// The tag's texts; without a title, the file name stands in for it.
SongTexts tagOrName(const QString &path, qsizetype endingLength, const QString &tagTitle, const QString &tagArtist)
{
    if (!tagTitle.isEmpty())
        return {tagTitle, tagArtist};
    return {nameWithoutEnding(path, endingLength), tagArtist};
}
} // namespace

SongTexts mp3Texts(const QString &path, const QString &tagTitle, const QString &tagArtist)
{
    return tagOrName(path, 4, tagTitle, tagArtist); // the dot and the extension
}

SongTexts vorbisTexts(const QString &path, const QString &tagTitle, const QString &tagArtist)
{
    return tagOrName(path, path.size() - path.lastIndexOf(u'.'), tagTitle, tagArtist);
}

SongTexts readSongTexts(const QString &path, SongType type, clsMP3Info &reader)
{
    if (type == SongType::MidiOrWave)
        return midiOrWaveTexts(path);
    reader.setFilename(path);
    if (type == SongType::Vorbis)
        return vorbisTexts(path, reader.Title(), reader.Artist());
    return mp3Texts(path, reader.Title(), reader.Artist());
}

namespace {
// Fewer tagged files than this are read on the calling thread.
constexpr std::size_t kParallelTagsFrom = 64;
constexpr std::size_t kBlock = 32;
} // namespace

std::vector<SongTexts> readSongTextsBatch(const QStringList &paths, const std::vector<SongType> &types,
                                          bool preferId3v2)
{
    const std::size_t n = std::size_t(paths.size());
    std::vector<SongTexts> texts(n);
    const std::size_t tagged =
        std::size_t(std::count_if(types.begin(), types.end(), [](SongType t) { return t != SongType::MidiOrWave; }));
    // Tags are read on several threads only when there are enough tagged files.
    auto makeReader = [preferId3v2] {
        clsMP3Info reader;
        reader.setPreferId3v2(preferId3v2);
        return reader;
    };
    forEachInBlocks(n, kBlock, tagged >= kParallelTagsFrom, makeReader, [&](clsMP3Info &reader, std::size_t i) {
        texts[i] = readSongTexts(paths[qsizetype(i)], types[i], reader);
    });
    return texts;
}
