// Playlist files of other players and Find missing files, on a tree made once
// per run: 100,000 empty MP3 files, 200 artists of 5 albums of 100 tracks,
// the track names repeating in every album ("07 - Track 7.mp3"), so that
// only the folders tell most files apart.
#include "MissingFiles.h"
#include "NativeName.h"
#include "PlaylistEntries.h"
#include "PlaylistModel.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kTreeFiles = 100000;
constexpr int kEntries = PlaylistModel::kMaxEntries;

struct Tree
{
    QTemporaryDir dir;
    QString root; // the folder Find missing files is pointed at
    QStringList windowsPaths; // kEntries entries as a playlist made on Windows holds them
    QString m3u8; // kEntries relative entries, CR LF, with #EXTINF lines

    Tree()
    {
        root = dir.filePath(QStringLiteral("new"));
        QByteArray m3u = "#EXTM3U\r\n";
        int made = 0;
        for (int artist = 0; artist < 200; ++artist) {
            for (int album = 0; album < 5; ++album) {
                const QString folder = QStringLiteral("Music/Artist %1/Album %2").arg(artist).arg(album);
                QDir().mkpath(root + u'/' + folder);
                for (int track = 1; track <= 100; ++track, ++made) {
                    const QString relative =
                        folder + QStringLiteral("/%1 - Track %2.mp3").arg(track, 2, 10, QChar(u'0')).arg(track);
                    const int fd = ::open(fileNameBytes(root + u'/' + relative).constData(), O_WRONLY | O_CREAT, 0644);
                    if (fd < 0)
                        qFatal("cannot make the tree");
                    ::close(fd);
                    // Every third file is an entry, its path as Windows wrote it.
                    if (made % 3 == 0 && windowsPaths.size() < kEntries) {
                        windowsPaths << QStringLiteral("C:\\") + QString(relative).replace(u'/', u'\\');
                        m3u += "#EXTINF:200,Artist - Track\r\nnew/" + relative.toUtf8() + "\r\n";
                    }
                }
            }
        }
        m3u8 = dir.filePath(QStringLiteral("list.m3u8"));
        QFile f(m3u8);
        if (!f.open(QIODevice::WriteOnly) || f.write(m3u) != m3u.size() || made != kTreeFiles)
            qFatal("cannot write the playlist");
    }
};

Tree &tree()
{
    static Tree t;
    return t;
}

// The whole search as the window's thread for it runs it: which entries are
// missing, one walk of the 100,000-file tree, the tails compared.
void BM_FindMissing32767In100000Files(benchmark::State &state)
{
    const Tree &t = tree();
    FoundFiles found;
    for (auto _ : state)
        found = findMissingFiles(t.windowsPaths, t.root);
    if (int(found.entries.size()) != kEntries || found.ambiguous != 0)
        state.SkipWithError("not every entry was found");
    state.counters["found"] = double(found.entries.size());
}
BENCHMARK(BM_FindMissing32767In100000Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Applying the answer on the window's thread: paths set, tags read again.
void BM_RelocateEntries32767(benchmark::State &state)
{
    const Tree &t = tree();
    const FoundFiles found = findMissingFiles(t.windowsPaths, t.root);
    std::vector<int> entries;
    for (const int i : found.entries)
        entries.push_back(i + 1);
    for (auto _ : state) {
        state.PauseTiming();
        PlaylistModel model;
        for (const QString &p : t.windowsPaths)
            model.addFile(p);
        state.ResumeTiming();
        model.relocateEntries(entries, found.paths);
    }
}
BENCHMARK(BM_RelocateEntries32767)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Reading the M3U8 file alone: lines split, comments passed over, each entry
// made a file name.
void BM_ReadM3u8_32767(benchmark::State &state)
{
    const Tree &t = tree();
    int entries = 0;
    for (auto _ : state) {
        entries = 0;
        readPlaylistEntries(t.m3u8, PlaylistKind::M3u8, [&](QString &&) { return ++entries, true; });
    }
    if (entries != kEntries)
        state.SkipWithError("wrong entry count");
}
BENCHMARK(BM_ReadM3u8_32767)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loading it into the list, every file's tag read.
void BM_LoadM3u8_32767(benchmark::State &state)
{
    const Tree &t = tree();
    for (auto _ : state) {
        PlaylistModel model;
        if (!model.LoadPlaylist(t.m3u8).ok() || model.rowCount() != kEntries)
            state.SkipWithError("cannot load");
    }
}
BENCHMARK(BM_LoadM3u8_32767)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
