// Playlist benchmarks. The fixtures (a 32,767-file MP3 tree with ID3v2 and
// ID3v1 tags and a playlist file naming every file) are made once per run in
// a temporary folder; every timed run after the first finds them in the page
// cache. Folder add and playlist load run with "Prefer ID3v2 tags" off (the
// ID3v1 tags are read) and on.
#include "PlaylistModel.h"
#include "SongTexts.h"
#include "TextOrder.h"

#include <clsMP3Info.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <numeric>
#include <random>
#include <unistd.h>

namespace {

constexpr int kFull = PlaylistModel::kMaxEntries;
constexpr int kFolderFiles = 10000; // the AddFolder tree: 100 folders of 100 files

const char *const kWords[] = {"love", "night", "Dance", "heart", "Blue", "river", "fire", "Home", "rain", "Gold",
                              "dream", "Road", "light", "summer", "Stone", "wild", "echo", "Angel", "city", "time",
                              "été", "Straße", "ocean", "ghost", "Queen", "silver", "moon", "Electric", "storm", "Paper"};

QByteArray randomWords(std::mt19937 &rng, int minWords, int maxWords)
{
    std::uniform_int_distribution<int> count(minWords, maxWords), word(0, int(std::size(kWords)) - 1);
    QByteArray text;
    for (int i = count(rng); i > 0; --i) {
        if (!text.isEmpty())
            text += ' ';
        text += kWords[word(rng)];
    }
    return text;
}

// An ID3v2.4 tag with UTF-8 title, artist and album, then padding.
QByteArray id3v2Tag(const QByteArray &title, const QByteArray &artist, const QByteArray &album)
{
    auto syncsafe = [](qsizetype v) {
        QByteArray b;
        for (int shift : {21, 14, 7, 0})
            b += char((v >> shift) & 0x7F);
        return b;
    };
    QByteArray frames;
    for (const auto &[id, text] : {std::pair{"TIT2", title}, {"TPE1", artist}, {"TALB", album}})
        frames += id + syncsafe(text.size() + 1) + QByteArray(2, '\0') + char(3) + text;
    frames += QByteArray(256, '\0');
    return "ID3\x04" + QByteArray(2, '\0') + syncsafe(frames.size()) + frames;
}

struct Library
{
    QTemporaryDir dir;
    QString folderTree;  // kFolderFiles files
    QString playlist;    // kFull lines, one per file of the whole library
    QStringList paths;   // every file, in playlist order
    QStringList titles, artists; // texts for the in-place sorts (realistic, many duplicates)

    Library()
    {
        std::mt19937 rng(42);
        std::vector<QByteArray> artistNames;
        for (int i = 0; i < 2000; ++i)
            artistNames.push_back(randomWords(rng, 1, 3));
        QByteArray listing;
        const QByteArray frames(1024, '\x55');
        for (int i = 0; i < kFull; ++i) {
            const QString part = i < kFolderFiles ? "part0" : "part1";
            const QString folder = QStringLiteral("%1/library/%2/Artist %3/Album %4")
                                       .arg(dir.path(), part).arg(i / 500).arg(i / 100);
            const QString path = QStringLiteral("%1/%2 - Track %3.mp3").arg(folder).arg(i % 100, 2, 10, QChar(u'0')).arg(i);
            if (i % 100 == 0)
                QDir().mkpath(folder);
            const QByteArray title = randomWords(rng, 1, 4);
            const QByteArray &artist = artistNames[std::size_t(rng() % artistNames.size())];
            QByteArray tag = "TAG" + title.leftJustified(30, ' ', true) + artist.leftJustified(30, ' ', true)
                + QByteArray(30, ' ') + "1999" + QByteArray(30, ' ') + char(17);
            const QByteArray head = id3v2Tag(title, artist, "Album " + QByteArray::number(i / 100));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(head + frames + tag) != head.size() + frames.size() + 128)
                qFatal("cannot write the benchmark library");
            paths.append(path);
            titles.append(QString::fromUtf8(title));
            artists.append(QString::fromUtf8(artist));
            listing += QFile::encodeName(path) + "\r\n";
        }
        folderTree = dir.path() + "/library/part0";
        playlist = dir.filePath("all.mpl");
        QFile list(playlist);
        if (!list.open(QIODevice::WriteOnly) || list.write(listing) != listing.size())
            qFatal("cannot write the benchmark playlist");
    }
};

Library &library()
{
    static Library lib;
    return lib;
}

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
