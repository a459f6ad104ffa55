// Playlist benchmarks. The fixtures (MusicLibrary: a 32,767-file MP3 tree
// with ID3v2 and ID3v1 tags and a playlist file naming every file) are made
// once per run; every timed run after the first finds them in the page cache.
// Folder add and playlist load run with "Prefer ID3v2 tags" off (the ID3v1
// tags are read) and on.
#include "FreeMemory.h"
#include "MusicLibrary.h"
#include "PlaylistModel.h"
#include "PlaylistSearch.h"
#include "SongTexts.h"
#include "TextOrder.h"
#include "UnavailableEntries.h"

#include <clsMP3Info.h>

#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <numeric>
#include <random>
#include <unistd.h>

namespace {

constexpr int kFull = MusicLibrary::kFull;
static_assert(kFull == PlaylistModel::kMaxEntries);
constexpr int kFolderFiles = MusicLibrary::kFolderFiles; // the AddFolder tree

using Library = MusicLibrary;
Library &library() { return musicLibrary(); }

// A full model whose in-place sort keys are realistic texts.
void resetTexts(PlaylistModel &model, std::mt19937 &rng)
{
    const Library &lib = library();
    std::vector<int> order(lib.paths.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    for (int k = 1; k <= model.rowCount(); ++k) {
        model.setTitle(k, lib.titles[order[k - 1]]);
        model.setArtist(k, lib.artists[order[k - 1]]);
    }
}

void fullModel(PlaylistModel &model)
{
    if (!model.LoadPlaylist(library().playlist).ok() || model.rowCount() != kFull)
        qFatal("cannot load the benchmark playlist");
}

void BM_SortByTitle(benchmark::State &state)
{
    PlaylistModel model;
    fullModel(model);
    std::mt19937 rng(1);
    for (auto _ : state) {
        state.PauseTiming();
        resetTexts(model, rng);
        state.ResumeTiming();
        model.sortByTitle();
    }
}
BENCHMARK(BM_SortByTitle)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SortByArtistTitle(benchmark::State &state)
{
    PlaylistModel model;
    fullModel(model);
    std::mt19937 rng(2);
    for (auto _ : state) {
        state.PauseTiming();
        resetTexts(model, rng);
        state.ResumeTiming();
        model.sortByArtistTitle();
    }
}
BENCHMARK(BM_SortByArtistTitle)->Unit(benchmark::kMillisecond)->Iterations(10);

// The selection sort as a plain loop over the texts, for the ratio; the
// time grows with n squared, so 32,767 entries cost about (32767/n)^2 times this.
void BM_PlainLoopSortByTitle(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QCollator collator = playlistCollator();
    std::mt19937 rng(3);
    const Library &lib = library();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> titles;
        for (int i = 0; i < n; ++i)
            titles.push_back(lib.titles[int(rng() % lib.titles.size())]);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            int m = i;
            for (int j = i; j < n; ++j)
                if (collator.compare(titles[m], titles[j]) > 0)
                    m = j;
            std::swap(titles[i], titles[m]);
        }
        benchmark::DoNotOptimize(titles.data());
    }
}
BENCHMARK(BM_PlainLoopSortByTitle)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Floor: reading the tags of the files alone, one reader, nothing else.
void BM_FloorReadTags(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QStringList paths = library().paths.mid(0, n);
    clsMP3Info reader;
    for (auto _ : state) {
        for (const QString &p : paths) {
            reader.setFilename(p);
            benchmark::DoNotOptimize(reader.Title());
            benchmark::DoNotOptimize(reader.Artist());
        }
    }
}
BENCHMARK(BM_FloorReadTags)->Arg(kFolderFiles)->Arg(kFull)->Unit(benchmark::kMillisecond);

// The same reading spread over the machine's cores, one reader per thread.
void BM_FloorReadTagsParallel(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QStringList paths = library().paths.mid(0, n);
    const std::vector<SongType> types(std::size_t(n), SongType::Mp3);
    for (auto _ : state)
        benchmark::DoNotOptimize(readSongTextsBatch(paths, types));
}
BENCHMARK(BM_FloorReadTagsParallel)->Arg(kFolderFiles)->Arg(kFull)->Unit(benchmark::kMillisecond)->UseRealTime();

void addFolder10000(benchmark::State &state, bool preferId3v2)
{
    library(); // fixtures are made outside the timed loop
    for (auto _ : state) {
        PlaylistModel model;
        model.setPreferId3v2(preferId3v2);
        model.AddFolder(library().folderTree);
        if (model.rowCount() != kFolderFiles)
            state.SkipWithError("wrong number of rows");
        state.PauseTiming();
        model.clear();
        state.ResumeTiming();
    }
}
void BM_AddFolder10000(benchmark::State &state) { addFolder10000(state, false); }
BENCHMARK(BM_AddFolder10000)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_AddFolder10000_PreferId3v2(benchmark::State &state) { addFolder10000(state, true); }
BENCHMARK(BM_AddFolder10000_PreferId3v2)->Unit(benchmark::kMillisecond)->UseRealTime();

void loadPlaylist32767(benchmark::State &state, bool preferId3v2)
{
    library();
    for (auto _ : state) {
        PlaylistModel model;
        model.setPreferId3v2(preferId3v2);
        fullModel(model);
        state.PauseTiming();
        if (preferId3v2 && model.title(kFull) != library().titles.last())
            state.SkipWithError("the ID3v2 title was not read");
        model.clear();
        state.ResumeTiming();
    }
}
void BM_LoadPlaylist32767(benchmark::State &state) { loadPlaylist32767(state, false); }
BENCHMARK(BM_LoadPlaylist32767)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_LoadPlaylist32767_PreferId3v2(benchmark::State &state) { loadPlaylist32767(state, true); }
BENCHMARK(BM_LoadPlaylist32767_PreferId3v2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the temporaries' memory given back after each load, as the
// player does once the rows are shown: the next load starts on fresh pages.
void BM_LoadPlaylist32767ThenGiveBack(benchmark::State &state)
{
    library();
    for (auto _ : state) {
        PlaylistModel model;
        fullModel(model);
        giveBackFreeMemory();
        state.PauseTiming();
        model.clear();
        giveBackFreeMemory();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadPlaylist32767ThenGiveBack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortByFilename32767(benchmark::State &state)
{
    PlaylistModel model;
    fullModel(model);
    RandomSource source;
    for (auto _ : state) {
        state.PauseTiming();
        model.shuffle(source);
        state.ResumeTiming();
        model.sortByFilename();
    }
}
BENCHMARK(BM_SortByFilename32767)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Shuffle32767(benchmark::State &state)
{
    PlaylistModel model;
    fullModel(model);
    for (auto _ : state)
        model.shuffle();
}
BENCHMARK(BM_Shuffle32767)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Reverse32767(benchmark::State &state)
{
    PlaylistModel model;
    fullModel(model);
    for (auto _ : state)
        model.reverse();
}
BENCHMARK(BM_Reverse32767)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

long residentBytes()
{
    long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Resident memory a full model adds to the process (after the loading's
// temporary buffers are returned to the system).
// Jump to a song on a full list, per keystroke: the first letter reads every
// row; each further letter only the rows the last one found. A frame is 16 ms.
void BM_JumpToSongKeystroke(benchmark::State &state)
{
    PlaylistModel model;
    fullModel(model);
    std::mt19937 rng(4);
    resetTexts(model, rng);
    const QString word = library().artists.front().left(6).toLower();
    const int letters = int(state.range(0));
    PlaylistSearch search(model);
    qsizetype found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        search.reset();
        for (int i = 1; i < letters; ++i)
            search.find(word.left(i));
        state.ResumeTiming();
        found = search.find(word.left(letters)).size();
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_JumpToSongKeystroke)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Remove unavailable entries" on a full list of which every second file is
// gone: a playlist file naming the library's files alternately with files
// that do not exist, loaded once per run.
QString halfMissingPlaylist()
{
    static const QString list = [] {
        const Library &lib = library();
        QByteArray text;
        for (int i = 0; i < kFull; ++i) {
            const QString path = i % 2 == 0 ? lib.paths[i] : lib.dir.filePath(QStringLiteral("gone/%1.mp3").arg(i));
            text += QFile::encodeName(path) + "\r\n";
        }
        const QString name = lib.dir.filePath(QStringLiteral("half-missing.mpl"));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write the half-missing playlist");
        return name;
    }();
    return list;
}

void halfMissingModel(PlaylistModel &model)
{
    if (!model.LoadPlaylist(halfMissingPlaylist()).ok() || model.rowCount() != kFull)
        qFatal("cannot load the half-missing playlist");
}

// The check, on the thread the window starts for it: every path asked of the
// file system (warm cache), several at a time.
void BM_RemoveUnavailable_Check(benchmark::State &state)
{
    PlaylistModel model;
    halfMissingModel(model);
    const QStringList paths = model.paths();
    std::size_t gone = 0;
    for (auto _ : state) {
        const std::vector<bool> flags = findUnavailable(paths);
        gone = std::size_t(std::count(flags.begin(), flags.end(), true));
    }
    if (gone != std::size_t(kFull / 2))
        state.SkipWithError("not every second entry was found missing");
    state.counters["gone"] = double(gone);
}
BENCHMARK(BM_RemoveUnavailable_Check)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// What the window's thread does with the answer: the list's paths taken
// for the check and compared again, then the 16,383 entries removed at once.
void BM_RemoveUnavailable_WindowThread(benchmark::State &state)
{
    PlaylistModel model;
    halfMissingModel(model);
    const std::vector<bool> gone = findUnavailable(model.paths());
    for (auto _ : state) {
        state.PauseTiming();
        if (model.rowCount() != kFull) {
            model.clear();
            halfMissingModel(model);
        }
        state.ResumeTiming();
        const QStringList checked = model.paths(); // taken when the check starts
        if (model.paths() != checked) // compared when its answer arrives
            state.SkipWithError("the list changed");
        model.removeEntries(gone);
    }
    state.counters["left"] = double(model.rowCount());
}
BENCHMARK(BM_RemoveUnavailable_WindowThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_MemoryFullModel(benchmark::State &state)
{
    library();
    for (auto _ : state) {
        malloc_trim(0);
        const long before = residentBytes();
        auto model = std::make_unique<PlaylistModel>();
        fullModel(*model);
        malloc_trim(0);
        const long after = residentBytes();
        state.counters["model_MB"] = double(after - before) / (1024.0 * 1024.0);
        state.counters["storage_MB"] = double(model->storageBytes()) / (1024.0 * 1024.0);
        state.counters["process_MB"] = double(after) / (1024.0 * 1024.0);
        state.counters["avg_path_chars"] = double(library().paths.join(QString()).size()) / kFull;
    }
}
BENCHMARK(BM_MemoryFullModel)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
