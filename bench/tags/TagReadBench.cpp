// Reading the tags of 10,000 small MP3 files, next to the floor: open each
// file, read its last 128 bytes, close it, with nothing else done.
#include "clsMP3Info.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 10000;

struct Tree
{
    QTemporaryDir dir;
    QStringList paths;
    std::vector<QByteArray> native;

    Tree()
    {
        for (int i = 0; i < kFiles; ++i) {
            const bool tagged = i % 10 != 0; // one in ten has no tag: its name is parsed
            const QString p = dir.filePath(QStringLiteral("Artist %1 - %2 - Song %3.mp3").arg(i % 97).arg(i % 20).arg(i));
            QByteArray bytes(2048, '\xAA');
            if (tagged) {
                QByteArray tag("TAG");
                tag += QByteArray("Title ").append(QByteArray::number(i)).leftJustified(30, ' ');
                tag += QByteArray("Artist ").append(QByteArray::number(i % 97)).leftJustified(30, ' ');
                tag += QByteArray(30, ' ') + "2001" + QByteArray(30, '\0') + char(i % 150);
                bytes += tag;
            }
            QFile f(p);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                std::abort();
            paths << p;
            native.push_back(QFile::encodeName(p));
        }
    }
};

Tree &tree()
{
    static Tree t;
    return t;
}

void BM_Floor_OpenReadLast128Close(benchmark::State &state)
{
    Tree &t = tree();
    char buf[128];
    for (auto _ : state) {
        for (const QByteArray &p : t.native) {
            const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                std::abort();
            ::lseek(fd, -128, SEEK_END);
            benchmark::DoNotOptimize(::read(fd, buf, sizeof buf));
            ::close(fd);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_clsMP3Info_ReadTags(benchmark::State &state)
{
    Tree &t = tree();
    clsMP3Info info;
    for (auto _ : state) {
        for (const QString &p : t.paths) {
            info.setFilename(p);
            benchmark::DoNotOptimize(info.Title());
            benchmark::DoNotOptimize(info.Artist());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

} // namespace

BENCHMARK(BM_Floor_OpenReadLast128Close)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_clsMP3Info_ReadTags)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
