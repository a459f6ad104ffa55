// Reading the tags of 10,000 small MP3 files, next to the floor: open each
// file, read its last 128 bytes, close it, with nothing else done.
//
// The second set of 10,000 files carries ID3v2 tags as today's taggers write
// them (2.3 in UTF-16, 2.4 in UTF-8, a dozen frames, padding, some with a
// cover picture before or after the texts) and, on nine in ten, an ID3v1 tag
// too. On it the reader runs with "Prefer ID3v2 tags" off (today's ID3v1
// read) and on, and TagLib reads them for comparison; BM_PreferId3v2_Ratio
// times the passes interleaved in one run, so that other work on the machine
// weighs on all of them alike.
//
// Three more sets of 10,000 files, FLAC, Ogg Vorbis and Opus, made by their
// encoders with the same texts in Vorbis comments (and one in five with a
// 20,000-byte picture among them), are read by the same reader; BM_Vorbis_Ratio
// times them against the ID3v2 read in one run.
#include "clsMP3Info.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#ifdef VELMORA_BENCH_TAGLIB
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#endif

#include <QProcess>

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 10000;

QByteArray id3v1Tag(int i)
{
    QByteArray tag("TAG");
    tag += QByteArray("Title ").append(QByteArray::number(i)).leftJustified(30, ' ');
    tag += QByteArray("Artist ").append(QByteArray::number(i % 97)).leftJustified(30, ' ');
    tag += QByteArray(30, ' ') + "2001" + QByteArray(30, '\0') + char(i % 150);
    return tag;
}

QByteArray syncsafe(quint32 v)
{
    QByteArray b;
    for (int shift : {21, 14, 7, 0})
        b += char((v >> shift) & 0x7F);
    return b;
}

QByteArray id3v2Frame(int major, const char *id, const QByteArray &body)
{
    QByteArray size;
    for (int shift : {24, 16, 8, 0})
        size += char((body.size() >> shift) & 0xFF);
    return id + (major == 4 ? syncsafe(quint32(body.size())) : size) + QByteArray(2, '\0') + body;
}

QByteArray text(int major, const QString &s)
{
    if (major == 4)
        return char(3) + s.toUtf8();
    QByteArray b("\x01\xFF\xFE", 3);
    for (QChar c : s) {
        b += char(c.unicode() & 0xFF);
        b += char(c.unicode() >> 8);
    }
    return b;
}

// An ID3v2 tag as a tagger writes it; one in twenty has its picture first.
QByteArray id3v2Tag(int i)
{
    const int major = i % 2 ? 4 : 3;
    QByteArray texts;
    texts += id3v2Frame(major, "TIT2",
                        text(major, QStringLiteral("Title %1 from a tag, longer than thirty characters").arg(i)));
    texts += id3v2Frame(major, "TPE1", text(major, QStringLiteral("Artist %1").arg(i % 97)));
    texts += id3v2Frame(major, "TALB", text(major, QStringLiteral("Album %1").arg(i % 500)));
    texts += id3v2Frame(major, "TRCK", text(major, QStringLiteral("%1/12").arg(i % 12 + 1)));
    texts += id3v2Frame(major, major == 4 ? "TDRC" : "TYER", text(major, QStringLiteral("2011")));
    texts += id3v2Frame(major, "TCON", text(major, QStringLiteral("Rock")));
    texts += id3v2Frame(major, "COMM", text(major, QStringLiteral("engXa comment")));
    texts += id3v2Frame(major, "TSSE", text(major, QStringLiteral("LAME 3.100")));
    const QByteArray picture =
        id3v2Frame(major, "APIC", QByteArray("\x00image/jpeg\x00\x03\x00", 14) + QByteArray(20000, '\x5A'));
    QByteArray frames;
    if (i % 20 == 0)
        frames = picture + texts;
    else if (i % 5 == 0)
        frames = texts + picture;
    else
        frames = texts;
    frames += QByteArray(1024, '\0'); // padding
    return "ID3" + QByteArray(1, char(major)) + QByteArray(2, '\0') + syncsafe(quint32(frames.size())) + frames;
}

struct Tree
{
    QTemporaryDir dir;
    QStringList paths;
    std::vector<QByteArray> native;

    explicit Tree(bool withId3v2)
    {
        for (int i = 0; i < kFiles; ++i) {
            const bool tagged = i % 10 != 0; // one in ten has no ID3v1 tag: its name is parsed
            const QString p =
                dir.filePath(QStringLiteral("Artist %1 - %2 - Song %3.mp3").arg(i % 97).arg(i % 20).arg(i));
            QByteArray bytes = withId3v2 ? id3v2Tag(i) : QByteArray();
            bytes += QByteArray(2048, '\xAA');
            if (tagged)
                bytes += id3v1Tag(i);
            QFile f(p);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                std::abort();
            paths << p;
            native.push_back(QFile::encodeName(p));
        }
    }
};

Tree &id3v1Tree()
{
    static Tree t(false);
    return t;
}

Tree &id3v2Tree()
{
    static Tree t(true);
    return t;
}

void floorPass(const Tree &t)
{
    char buf[128];
    for (const QByteArray &p : t.native) {
        const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            std::abort();
        ::lseek(fd, -128, SEEK_END);
        benchmark::DoNotOptimize(::read(fd, buf, sizeof buf));
        ::close(fd);
    }
}

void readerPass(const QStringList &paths, clsMP3Info &info)
{
    for (const QString &p : paths) {
        info.setFilename(p);
        benchmark::DoNotOptimize(info.Title());
        benchmark::DoNotOptimize(info.Artist());
    }
}

void BM_Floor_OpenReadLast128Close(benchmark::State &state)
{
    Tree &t = id3v1Tree();
    for (auto _ : state)
        floorPass(t);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_clsMP3Info_ReadTags(benchmark::State &state)
{
    Tree &t = id3v1Tree();
    clsMP3Info info;
    for (auto _ : state)
        readerPass(t.paths, info);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

// The ID3v2 files: the floor, today's read, and the read preferring ID3v2.
void BM_Id3v2Files_Floor(benchmark::State &state)
{
    Tree &t = id3v2Tree();
    for (auto _ : state)
        floorPass(t);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_Id3v2Files_ReadId3v1(benchmark::State &state)
{
    Tree &t = id3v2Tree();
    clsMP3Info info;
    for (auto _ : state)
        readerPass(t.paths, info);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_Id3v2Files_PreferId3v2(benchmark::State &state)
{
    Tree &t = id3v2Tree();
    clsMP3Info info;
    info.setPreferId3v2(true);
    for (auto _ : state)
        readerPass(t.paths, info);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

// ---- FLAC, Ogg Vorbis and Opus -------------------------------------------------

enum class Encoder { Flac, Vorbis, Opus };

// One short file per encoder and picture choice, made once, copied under 10,000 names.
struct VorbisTree
{
    QTemporaryDir dir;
    QStringList paths;

    explicit VorbisTree(Encoder encoder)
    {
        const QString wav = dir.filePath("source.wav");
        run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "0.2", "sine", "440"});
        const char *ending = encoder == Encoder::Flac ? "flac" : (encoder == Encoder::Vorbis ? "ogg" : "opus");
        QString sources[2];
        for (int withPicture = 0; withPicture < 2; ++withPicture) {
            QStringList comments{"TITLE=Title 1 from a tag, longer than thirty characters",
                                 "ARTIST=Artist 1",
                                 "ALBUM=Album 1",
                                 "TRACKNUMBER=1",
                                 "DATE=2011",
                                 "GENRE=Rock",
                                 "COMMENT=a comment"};
            if (withPicture)
                comments.prepend("METADATA_BLOCK_PICTURE=" + QString(20000, u'Z'));
            sources[withPicture] = dir.filePath(QStringLiteral("source%1.%2").arg(withPicture).arg(ending));
            QStringList args;
            for (const QString &c : comments)
                args << (encoder == Encoder::Flac ? "-T" : (encoder == Encoder::Vorbis ? "-c" : "--comment")) << c;
            switch (encoder) {
            case Encoder::Flac:
                run("flac", QStringList{"-s", "-f"} + args + QStringList{wav, "-o", sources[withPicture]});
                break;
            case Encoder::Vorbis:
                run("oggenc", QStringList{"-Q"} + args + QStringList{"-o", sources[withPicture], wav});
                break;
            case Encoder::Opus:
                run("opusenc", QStringList{"--quiet"} + args + QStringList{wav, sources[withPicture]});
                break;
            }
        }
        QDir().mkpath(dir.filePath("files"));
        for (int i = 0; i < kFiles; ++i) {
            const QString p = dir.filePath(
                QStringLiteral("files/Artist %1 - %2 - Song %3.%4").arg(i % 97).arg(i % 20).arg(i).arg(ending));
            if (!QFile::copy(sources[i % 5 == 0 ? 1 : 0], p))
                std::abort();
            paths << p;
        }
    }

    static void run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "%s failed (is it installed?)\n", qPrintable(program));
            std::abort();
        }
    }
};

VorbisTree &vorbisTree(Encoder encoder)
{
    static VorbisTree flac(Encoder::Flac), vorbis(Encoder::Vorbis), opus(Encoder::Opus);
    return encoder == Encoder::Flac ? flac : (encoder == Encoder::Vorbis ? vorbis : opus);
}

void BM_VorbisFiles_Read(benchmark::State &state)
{
    VorbisTree &t = vorbisTree(Encoder(state.range(0)));
    clsMP3Info info;
    for (auto _ : state)
        readerPass(t.paths, info);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

// The three kinds and the ID3v2 read (preferring ID3v2) in turn, each timed;
// the counters give each kind as a multiple of the ID3v2 read.
void BM_Vorbis_Ratio(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Tree &mp3 = id3v2Tree();
    clsMP3Info preferring, info;
    preferring.setPreferId3v2(true);
    double id3v2Seconds = 0, seconds[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        vorbisTree(Encoder(k)); // made before any pass is timed
    auto timed = [](auto pass) {
        const auto start = Clock::now();
        pass();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        id3v2Seconds += timed([&] { readerPass(mp3.paths, preferring); });
        for (int k = 0; k < 3; ++k)
            seconds[k] += timed([&] { readerPass(vorbisTree(Encoder(k)).paths, info); });
    }
    state.counters["flac_x_id3v2"] = seconds[0] / id3v2Seconds;
    state.counters["vorbis_x_id3v2"] = seconds[1] / id3v2Seconds;
    state.counters["opus_x_id3v2"] = seconds[2] / id3v2Seconds;
    state.counters["id3v2_ms"] = id3v2Seconds * 1000 / double(state.iterations());
}

#ifdef VELMORA_BENCH_TAGLIB
// What TagLib takes for the same texts (its merged ID3v2, APE and ID3v1 view,
// without the stream properties).
void tagLibPass(const Tree &t)
{
    for (const QByteArray &p : t.native) {
        TagLib::MPEG::File f(p.constData(), false);
        TagLib::Tag *tag = f.tag();
        benchmark::DoNotOptimize(tag ? tag->title().size() + tag->artist().size() + tag->album().size() : 0);
    }
}

void BM_Id3v2Files_TagLib(benchmark::State &state)
{
    Tree &t = id3v2Tree();
    for (auto _ : state)
        tagLibPass(t);
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_Id3v2Files_TagLib)->Unit(benchmark::kMillisecond)->MinTime(1.0);
#endif

// The passes in turn, each timed; the counters give the preferring pass, the
// floor (and TagLib) as multiples of today's ID3v1 read.
void BM_PreferId3v2_Ratio(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Tree &t = id3v2Tree();
    clsMP3Info today, preferring;
    preferring.setPreferId3v2(true);
    double todaySeconds = 0, preferringSeconds = 0, floorSeconds = 0, tagLibSeconds = 0;
    auto timed = [](auto pass) {
        const auto start = Clock::now();
        pass();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        todaySeconds += timed([&] { readerPass(t.paths, today); });
        preferringSeconds += timed([&] { readerPass(t.paths, preferring); });
        floorSeconds += timed([&] { floorPass(t); });
#ifdef VELMORA_BENCH_TAGLIB
        tagLibSeconds += timed([&] { tagLibPass(t); });
#endif
    }
    state.counters["prefer_x_id3v1"] = preferringSeconds / todaySeconds;
    state.counters["floor_x_id3v1"] = floorSeconds / todaySeconds;
    if (tagLibSeconds > 0)
        state.counters["taglib_x_id3v1"] = tagLibSeconds / todaySeconds;
}

} // namespace

BENCHMARK(BM_Floor_OpenReadLast128Close)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_clsMP3Info_ReadTags)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Id3v2Files_Floor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Id3v2Files_ReadId3v1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Id3v2Files_PreferId3v2)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PreferId3v2_Ratio)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_VorbisFiles_Read)
    ->ArgName("flac_vorbis_opus")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_Vorbis_Ratio)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
