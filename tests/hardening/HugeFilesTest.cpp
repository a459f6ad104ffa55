// Huge files where small ones belong: a playlist and a registry store of
// hundreds of megabytes, made sparse so that they cost no disk. Each row is
// opened in a forked child so that the child's peak memory is the reader's
// alone.

#include <Decoder.h>
#include <Fixtures.h>
#include <PlaylistFile.h>
#include <PlaylistModel.h>
#include <Registry.h>
#include <RegistryStore.h>
#include <Soundfont.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kPeakLimitKiB = 50 * 1024;
constexpr int kChildTimeoutMs = 60000;

// What a child reports back through a pipe.
struct ChildReport
{
    qint64 peakGrowthKiB = -1; // VmHWM after the work minus VmRSS before it
    qint64 elapsedMs = -1;
    int code = -1;
    int rows = -1;
    char text[512] = {}; // a message or path, cut to fit
};

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void copyText(ChildReport &r, const QString &text)
{
    const QByteArray bytes = text.toUtf8().left(sizeof r.text - 1);
    std::memcpy(r.text, bytes.constData(), size_t(bytes.size()));
}

// Runs `work` in a forked child and returns its report, or nothing when the
// child failed or took longer than kChildTimeoutMs (it is killed then).
template <class Work> std::optional<ChildReport> inChild(Work work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // "5" resets the peak to the present size, so the peak measured is
        // the work's and not what the test process held before the fork.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        const qint64 before = statusKiB("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        ChildReport report = work();
        report.elapsedMs = timer.elapsed();
        const qint64 peak = statusKiB("VmHWM:");
        report.peakGrowthKiB = reset && before >= 0 && peak >= 0 ? peak - before : -1;
        const bool sent = ::write(fds[1], &report, sizeof report) == ssize_t(sizeof report);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    ChildReport report;
    pollfd p{fds[0], POLLIN, 0};
    const bool ready = ::poll(&p, 1, kChildTimeoutMs) == 1;
    const bool got = ready && ::read(fds[0], &report, sizeof report) == ssize_t(sizeof report);
    ::close(fds[0]);
    if (!got)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return report;
}

// A file of `size` bytes: `head`, then a hole of NUL bytes, then `tail`.
bool makeSparse(const QString &path, const QByteArray &head, qint64 size, const QByteArray &tail)
{
    QFile::remove(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(size - tail.size())
        && f.seek(size - tail.size()) && f.write(tail) == tail.size() && f.size() == size;
}

QByteArray repeated(const QByteArray &line, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

} // namespace

TEST(HugeFiles, PlaylistIsReadUpToItsLimitInBoundedMemory)
{
    constexpr qint64 kCap = kMaxPlaylistFileBytes;
    using Code = PlaylistFileStatus::Code;
    struct Row
    {
        const char *row;
        QByteArray head;
        qint64 size;
        QByteArray tail;
        Code code;
        int rows;
        const char *last; // path of the last entry, when there is one
    } rows[] = {
        {"512 MiB of NUL bytes, one endless line", {}, 512 * kMiB, {}, Code::TooLarge, 0, nullptr},
        {"512 MiB: ten paths, then NUL bytes",
         repeated("/m/a.mid\r\n", 10),
         512 * kMiB,
         {},
         Code::TooLarge,
         10,
         "/m/a.mid"},
        {"just under the limit: the last line, at its very end, is added",
         {},
         kCap,
         "\r\n/m/last.mid",
         Code::Ok,
         1,
         "/m/last.mid"},
        // Cut by the limit, the last line would read as "/m/last.mid".
        {"one byte over: the line the limit cuts is not added",
         {},
         kCap + 1,
         "\r\n/m/last.mid3",
         Code::TooLarge,
         0,
         nullptr},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("huge.mpl"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.row);
        ASSERT_TRUE(makeSparse(path, row.head, row.size, row.tail));
        const std::optional<ChildReport> report = inChild([&] {
            ChildReport r;
            PlaylistModel model;
            const PlaylistFileStatus status = model.LoadPlaylist(path);
            r.code = int(status.code);
            r.rows = model.rowCount();
            copyText(r, status.ok() ? model.path(model.rowCount()) : status.message);
            return r;
        });
        ASSERT_TRUE(report.has_value()) << "the child failed or did not finish";
        EXPECT_EQ(report->code, int(row.code));
        EXPECT_EQ(report->rows, row.rows);
        if (row.code == Code::TooLarge) {
            // What the window shows the user: the file and why it was cut short.
            const QString message = QString::fromUtf8(report->text);
            EXPECT_TRUE(message.contains(path)) << report->text;
            EXPECT_TRUE(message.contains(QStringLiteral("too large"))) << report->text;
        } else if (row.last) {
            EXPECT_STREQ(report->text, row.last);
        }
        EXPECT_GE(report->peakGrowthKiB, 0) << "peak memory could not be measured";
        EXPECT_LT(report->peakGrowthKiB, kPeakLimitKiB);
        std::printf("[ measured ] %s: %lld ms, peak +%lld KiB\n", row.row, qint64(report->elapsedMs),
                    qint64(report->peakGrowthKiB));
    }
}

TEST(HugeFiles, RegistryStoreOverItsLimitIsNotReadAndKept)
{
    const QByteArray header = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SoftWare\\VE3Zeriva]\r\n\"Path\"=\"/stored/\"\r\n";
    struct Row
    {
        const char *row;
        qint64 size;
        const char *expected; // what start-up's query returns
        int asked;
        bool movedAside;
    } rows[] = {
        // The NUL bytes after the value are lines the reader passes over.
        {"300 MB of NUL bytes after a value", 300 * 1000 * 1000, "/typed/", 1, true},
        {"just under 1 MiB: the value is read", kMiB, "/stored/", 0, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("registry.reg"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.row);
        QFile::remove(store + QStringLiteral(".damaged"));
        ASSERT_TRUE(makeSparse(store, header, row.size, {}));
        const std::optional<ChildReport> report = inChild([&] {
            ChildReport r;
            int asked = 0;
            reg::setStoreFilePath(store);
            const QString answer =
                RegistryQuery(QStringLiteral("Path"), QStringLiteral("Where?"), [&](const QString &, const QString &) {
                    ++asked;
                    return QStringLiteral("/typed/");
                });
            r.rows = asked;
            copyText(r, answer);
            return r;
        });
        ASSERT_TRUE(report.has_value()) << "the child failed or did not finish";
        EXPECT_STREQ(report->text, row.expected);
        EXPECT_EQ(report->rows, row.asked);
        // The big file is kept whole, under another name.
        EXPECT_EQ(QFileInfo(store + QStringLiteral(".damaged")).size(), row.movedAside ? row.size : 0);
        if (!row.movedAside) {
            EXPECT_EQ(QFileInfo(store).size(), row.size);
        }
        EXPECT_GE(report->peakGrowthKiB, 0) << "peak memory could not be measured";
        EXPECT_LT(report->peakGrowthKiB, kPeakLimitKiB);
        std::printf("[ measured ] %s: %lld ms, peak +%lld KiB\n", row.row, qint64(report->elapsedMs),
                    qint64(report->peakGrowthKiB));
    }
}

namespace {

// One track of `count` tempo changes, one a tick, and a note.
QByteArray tempoStorm(int count)
{
    std::vector<fixtures::MidiEvent> track;
    track.reserve(size_t(count) + 3);
    for (int i = 0; i < count; ++i)
        track.push_back(fixtures::tempo(1, 300000 + i % 300000));
    track.push_back(fixtures::noteOn(0, 0, 60, 100));
    track.push_back(fixtures::noteOff(480, 0, 60));
    track.push_back(fixtures::endOfTrack(0));
    return fixtures::midiFile(0, 480, {track});
}

} // namespace

TEST(HugeFiles, MidiWithHalfAMillionTempoChangesIsRefusedInBoundedMemory)
{
    using namespace velmora::playback;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("storm.mid"));
    ASSERT_TRUE(fixtures::writeFile(path, tempoStorm(500'000)));
    // With a soundfont installed the synthesizer's player would get the file
    // next; without one the refusal must come first all the same.
    const QString soundfont = findSoundfont(QString());
    const std::optional<ChildReport> report = inChild([&] {
        ChildReport r;
        const OpenResult opened =
            openDecoder(path, [&] { return soundfont.isEmpty() ? QStringLiteral("/nowhere/none.sf2") : soundfont; });
        r.code = int(opened.error);
        copyText(r, openErrorText(opened.error));
        return r;
    });
    ASSERT_TRUE(report.has_value()) << "the child failed or did not finish";
    EXPECT_EQ(report->code, int(OpenError::TooComplex));
    EXPECT_STREQ(report->text, "too many MIDI events");
    // The file is 3.5 MB; it is read once and the walk over it stops at the
    // limit. The sound library's first load is part of the growth.
    EXPECT_GE(report->peakGrowthKiB, 0) << "peak memory could not be measured";
    // AddressSanitizer's shadow memory and quarantine roughly triple what a
    // run holds; without the limits the growth was 64 MB before it.
#if defined(__SANITIZE_ADDRESS__)
    constexpr qint64 kPeakLimitKiB = 48 * 1024;
#else
    constexpr qint64 kPeakLimitKiB = 16 * 1024;
#endif
    EXPECT_LT(report->peakGrowthKiB, kPeakLimitKiB);
    std::printf("[ measured ] 500,000 tempo changes: %lld ms, peak +%lld KiB\n", qint64(report->elapsedMs),
                qint64(report->peakGrowthKiB));
}
