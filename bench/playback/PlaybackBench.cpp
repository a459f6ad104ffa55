// Playback figures. Run by scripts/bench-playback, which adds the mpg123 and
// fluidsynth baselines and the sound server; run alone it makes its own
// 5-minute fixtures and reports our side only.
//
//   velmora-playback-bench                      make fixtures in a temp folder, run decode and open
//   velmora-playback-bench make DIR             write DIR/five.wav, DIR/five.mid and (with lame) DIR/five.mp3
//   velmora-playback-bench decode FILE [RUNS]   decode the whole file through our decoder; x real time
//   velmora-playback-bench open FILE [RUNS]     time from setFileName to a known duration, and how
//                                               long setFileName held the caller (the window)
//   velmora-playback-bench change FROM TO [RUNS] with FROM open, time opening TO (the engine's order:
//                                               the new decoder opens before the old one goes), then
//                                               the release of FROM; VELMORA_BENCH_BACK_TO_BACK=1: the
//                                               next change does not wait for the MIDI pool's refills
//   velmora-playback-bench memory FILE          resident memory with 0, 1 and 2 decoders of FILE open
//   velmora-playback-bench play FILE SECONDS    play through the default output; CPU use of the process
//   velmora-playback-bench pause FILE SECONDS   play 2 s, pause, wait 7 s, then CPU use and write
//                                               calls of the process over SECONDS while paused
//   velmora-playback-bench toggle FILE [QUIET]  play, then Pause/Play three times, volume down and up,
//                                               a seek to QUIET seconds (where FILE is silent) and back,
//                                               Stop; prints each command's steady-clock time in ns
//                                               ("pause 123...") for velmora-sound-bench to find in
//                                               what the sink played

#include "Decoder.h"
#include "MediaPlayer.h"
#include "MidiSynthPool.h"
#include "Soundfont.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QEventLoop>

#include <sndfile.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace velmora::playback;

namespace {

constexpr int kSeconds = 300;

bool makeWav(const QString &path)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    // A few drifting partials and some noise, so the encoder has real work.
    std::vector<float> block(4410 * 2);
    uint32_t noise = 12345;
    for (int64_t start = 0; start < int64_t(kSeconds) * 44100; start += 4410) {
        for (int i = 0; i < 4410; ++i) {
            const double t = double(start + i) / 44100;
            const double base = 110 * std::pow(2.0, std::floor(std::fmod(t * 2, 12)) / 12);
            noise = noise * 1664525u + 1013904223u;
            const double n = (double(noise >> 8) / double(1 << 24) - 0.5) * 0.05;
            const double s = 0.3 * std::sin(2 * M_PI * base * t) + 0.15 * std::sin(2 * M_PI * base * 3.01 * t)
                + 0.1 * std::sin(2 * M_PI * base * 5.02 * t);
            block[size_t(i) * 2] = float(s + n);
            block[size_t(i) * 2 + 1] = float(0.8 * s - n);
        }
        sf_writef_float(f, block.data(), 4410);
    }
    return sf_close(f) == 0;
}

void put32(QByteArray &b, uint32_t v)
{
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void putVlq(QByteArray &b, uint32_t v)
{
    QByteArray tmp;
    tmp.prepend(char(v & 0x7F));
    while (v >>= 7)
        tmp.prepend(char(0x80 | (v & 0x7F)));
    b.append(tmp);
}

bool makeMidi(const QString &path)
{
    // 5 minutes at 120 bpm: a melody (piano) in eighths and chords (strings) per bar.
    const int division = 480;
    QByteArray melody, chords;
    putVlq(melody, 0);
    melody.append("\xFF\x51\x03\x07\xA1\x20", 6); // 500000 us per quarter
    putVlq(melody, 0);
    melody.append("\xC0\x00", 2);
    putVlq(chords, 0);
    chords.append("\xC1\x30", 2);
    const int scale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    for (int eighth = 0; eighth < kSeconds * 4; ++eighth) {
        const int key = 60 + scale[(eighth * 3 + eighth / 7) % 8];
        putVlq(melody, 0);
        melody.append(char(0x90)).append(char(key)).append(char(90));
        putVlq(melody, division / 2);
        melody.append(char(0x80)).append(char(key)).append(char(0));
    }
    for (int bar = 0; bar < kSeconds / 2; ++bar) {
        const int root = 48 + scale[(bar * 5) % 8];
        for (int k : {0, 4, 7}) {
            putVlq(chords, 0);
            chords.append(char(0x91)).append(char(root + k)).append(char(70));
        }
        for (int i = 0; i < 3; ++i) {
            putVlq(chords, i == 0 ? division * 4 : 0);
            chords.append(char(0x81)).append(char(root + (i == 0 ? 0 : i == 1 ? 4 : 7))).append(char(0));
        }
    }
    for (QByteArray *t : {&melody, &chords}) {
        putVlq(*t, 0);
        t->append("\xFF\x2F\x00", 3);
    }
    QByteArray file("MThd");
    put32(file, 6);
    file.append("\x00\x01\x00\x02", 4);
    file.append(char(division >> 8)).append(char(division & 0xFF));
    for (QByteArray *t : {&melody, &chords}) {
        file.append("MTrk");
        put32(file, uint32_t(t->size()));
        file.append(*t);
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(file) == file.size();
}

int make(const QString &dir)
{
    if (!makeWav(dir + "/five.wav") || !makeMidi(dir + "/five.mid")) {
        std::fprintf(stderr, "cannot write fixtures in %s\n", qPrintable(dir));
        return 1;
    }
    const int rc = QProcess::execute("lame", {"--quiet", "-b", "128", dir + "/five.wav", dir + "/five.mp3"});
    if (rc != 0)
        std::fprintf(stderr, "lame failed (%d); no MP3 fixture\n", rc);
    return 0;
}

QString soundfont() { return findSoundfont(QCoreApplication::applicationDirPath()); }

int decode(const QString &path, int runs)
{
    double best = 1e9;
    double seconds = 0;
    std::vector<float> buffer(4096 * 8);
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        OpenResult opened = openDecoder(path, soundfont);
        if (!opened.decoder) {
            std::fprintf(stderr, "%s\n", qPrintable(opened.message));
            return 1;
        }
        Decoder &d = *opened.decoder;
        int64_t frames = 0;
        for (long n; (n = d.read(buffer.data(), 4096)) > 0;)
            frames += n;
        const double elapsed = t.nsecsElapsed() / 1e9;
        best = std::min(best, elapsed);
        seconds = double(frames) / d.format().sampleRate;
    }
    std::printf("decode %-40s %7.1f s of audio in %7.3f s (best of %d, including open): %7.1fx real time\n",
                qPrintable(path.section('/', -1)), seconds, best, runs, seconds / best);
    return 0;
}

int open(const QString &path, int runs)
{
    std::vector<double> times, held;
    double duration = 0;
    for (int r = 0; r < runs; ++r) {
        MediaPlayer engine(std::unique_ptr<AudioOutput>{}); // the output opens only on play
        QElapsedTimer t;
        t.start();
        engine.setFileName(path);
        held.push_back(t.nsecsElapsed() / 1e6);
        while (engine.opening()) // a slow open answers through the event loop
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        duration = engine.Duration();
        times.push_back(t.nsecsElapsed() / 1e6);
        // Track changes come seconds apart: let the MIDI pool build its spares
        // first (an open that comes sooner builds its own, as without a pool).
        MidiSynthPool::waitForRefills(10000);
        if (engine.PlayState() == 6) {
            std::fprintf(stderr, "%s\n", qPrintable(engine.lastErrorDetail()));
            return 1;
        }
    }
    const double first = times.front(), firstHeld = held.front();
    std::sort(times.begin(), times.end());
    std::sort(held.begin(), held.end());
    std::printf("open   %-40s duration %8.3f s known after %7.2f ms (first in process %7.2f ms, median of %d); "
                "setFileName held the caller %5.2f ms (first %5.2f ms, longest %5.2f ms)\n",
                qPrintable(path.section('/', -1)), duration, times[times.size() / 2], first, runs,
                held[held.size() / 2], firstHeld, held.back());
    return 0;
}

int change(const QString &from, const QString &to, int runs)
{
    std::vector<double> opens, releases;
    OpenResult current = openDecoder(from, soundfont);
    for (int r = 0; r < runs && current.decoder; ++r) {
        QElapsedTimer t;
        t.start();
        OpenResult next = openDecoder(r % 2 == 0 ? to : from, soundfont);
        const double opened = t.nsecsElapsed() / 1e6;
        if (!next.decoder) {
            std::fprintf(stderr, "%s\n", qPrintable(next.message));
            return 1;
        }
        t.restart();
        current = std::move(next); // the old decoder goes here
        const double released = t.nsecsElapsed() / 1e6;
        if (!qEnvironmentVariableIsSet("VELMORA_BENCH_BACK_TO_BACK"))
            MidiSynthPool::waitForRefills(10000); // as in open()
        if (r % 2 == 0) {
            opens.push_back(opened);
            releases.push_back(released);
        }
    }
    if (opens.empty())
        return 1;
    const double first = opens.front(), firstRelease = releases.front();
    std::sort(opens.begin(), opens.end());
    std::sort(releases.begin(), releases.end());
    std::printf("change %s -> %s: open %7.2f ms (first %7.2f ms), release of the old %7.2f ms (first %7.2f ms), "
                "medians of %zu\n",
                qPrintable(from.section('/', -1)), qPrintable(to.section('/', -1)), opens[opens.size() / 2], first,
                releases[releases.size() / 2], firstRelease, opens.size());
    return 0;
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

int memory(const QString &path)
{
    std::printf("memory %s: %ld kB resident before opening\n", qPrintable(path.section('/', -1)), residentKb());
    std::vector<std::unique_ptr<Decoder>> open;
    for (int n = 1; n <= 2; ++n) {
        OpenResult opened = openDecoder(path, soundfont);
        if (!opened.decoder) {
            std::fprintf(stderr, "%s\n", qPrintable(opened.message));
            return 1;
        }
        open.push_back(std::move(opened.decoder));
        std::vector<float> block(4096 * 2);
        open.back()->read(block.data(), 4096);
        std::printf("memory %s: %ld kB resident with %d open\n", qPrintable(path.section('/', -1)), residentKb(), n);
    }
    open.clear();
    std::printf("memory %s: %ld kB resident after closing both (the pool keeps up to two)\n",
                qPrintable(path.section('/', -1)), residentKb());
    return 0;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// Lets `ms` pass in an event loop, as the window's would: the engine's timers
// run, and nothing else wakes the process.
void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Opens `path` in the engine, or says on standard error why it cannot. An
// open slower than the engine's wait finishes on its thread and is adopted
// through the event loop, as in the window.
bool openOrSay(MediaPlayer &engine, const QString &path)
{
    engine.setFileName(path);
    QElapsedTimer t;
    t.start();
    while (engine.opening() && t.elapsed() < 30000)
        runEvents(5);
    if (engine.PlayState() != IMediaEngine::StateNoFile)
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(engine.lastErrorDetail()));
    return false;
}

int play(const QString &path, double seconds)
{
    MediaPlayer engine;
    if (!openOrSay(engine, path))
        return 1;
    engine.Play();
    const double cpu0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    // Poll like the window's status timer does, twice a second.
    while (t.elapsed() < seconds * 1000 && (engine.poll(), engine.PlayState()) == 2) {
        runEvents(500);
        (void)engine.CurrentPosition();
    }
    const double wall = t.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    const MediaPlayer::RunDry dry = engine.runDry();
    std::printf("play   %-40s %5.1f s through %s: position %.2f s, CPU %.3f s = %.2f%% of one core; "
                "ran dry: ring %lld, output %lld\n",
                qPrintable(path.section('/', -1)), wall, engine.output().name(), engine.CurrentPosition(), cpu,
                100 * cpu / wall, (long long)dry.ring, (long long)dry.output);
    engine.Stop();
    return 0;
}

// Write-class system calls of this process so far (writes to the sound server among them).
long long writeCalls()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

int pause(const QString &path, double seconds)
{
    MediaPlayer engine;
    if (!openOrSay(engine, path))
        return 1;
    engine.Play();
    runEvents(2000);
    engine.Pause();
    runEvents(7000); // longer than the engine's idle delay
    const double cpu0 = cpuSeconds();
    const long long writes0 = writeCalls();
    rusage u0{};
    getrusage(RUSAGE_SELF, &u0);
    QElapsedTimer t;
    t.start();
    runEvents(int(seconds * 1000));
    const double wall = t.nsecsElapsed() / 1e9;
    rusage u1{};
    getrusage(RUSAGE_SELF, &u1);
    std::printf("paused %-40s %5.1f s (after 7 s paused), output %s: CPU %.3f s = %.2f%% of one core, "
                "%.1f write calls/s, %.1f context switches/s\n",
                qPrintable(path.section('/', -1)), wall, engine.output().isOpen() ? "open" : "closed",
                cpuSeconds() - cpu0, 100 * (cpuSeconds() - cpu0) / wall, (writeCalls() - writes0) / wall,
                double(u1.ru_nvcsw + u1.ru_nivcsw - u0.ru_nvcsw - u0.ru_nivcsw) / wall);
    return 0;
}

void mark(const char *what)
{
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    std::printf("%s %lld\n", what, (long long)ns);
    std::fflush(stdout);
}

int toggle(const QString &path, double quietAt)
{
    MediaPlayer engine;
    if (!openOrSay(engine, path))
        return 1;
    mark("play");
    engine.Play();
    runEvents(2000);
    for (int i = 0; i < 3; ++i) {
        mark("pause");
        engine.Pause();
        runEvents(800);
        mark("play");
        engine.Play();
        runEvents(1200);
    }
    mark("volume");
    engine.setVolume(-2000);
    runEvents(800);
    engine.setVolume(0);
    runEvents(800);
    if (quietAt > 0) {
        for (int i = 0; i < 3; ++i) {
            mark("seek");
            engine.setCurrentPosition(quietAt);
            runEvents(800);
            mark("seekback");
            engine.setCurrentPosition(5.0 + i);
            runEvents(800);
        }
    }
    mark("stop");
    engine.Stop();
    runEvents(800);
    std::printf("output %s\n", engine.output().name());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString verb = args.value(0);
    const int runs = args.size() > 2 ? args[2].toInt() : 3;
    if (verb == "make" && args.size() == 2)
        return make(args[1]);
    if (verb == "decode" && args.size() >= 2)
        return decode(args[1], std::max(1, runs));
    if (verb == "open" && args.size() >= 2)
        return open(args[1], std::max(1, args.size() > 2 ? runs : 5));
    if (verb == "change" && args.size() >= 3)
        return change(args[1], args[2], std::max(1, args.size() > 3 ? args[3].toInt() : 10));
    if (verb == "memory" && args.size() >= 2)
        return memory(args[1]);
    if (verb == "play" && args.size() >= 2)
        return play(args[1], args.size() > 2 ? args[2].toDouble() : 30.0);
    if (verb == "toggle" && args.size() >= 2)
        return toggle(args[1], args.size() > 2 ? args[2].toDouble() : 0.0);
    if (verb == "pause" && args.size() >= 2)
        return pause(args[1], args.size() > 2 ? args[2].toDouble() : 10.0);
    if (!verb.isEmpty()) {
        std::fprintf(stderr, "usage: see the top of PlaybackBench.cpp\n");
        return 2;
    }
    QTemporaryDir dir;
    if (make(dir.path()) != 0)
        return 1;
    int rc = 0;
    for (const char *name : {"five.mp3", "five.wav", "five.mid"}) {
        const QString path = dir.filePath(name);
        if (!QFile::exists(path))
            continue;
        rc |= decode(path, 3);
        rc |= open(path, 5);
    }
    return rc;
}
