// Sound a listener can trust, measured: a tone played into a private sound
// server's null sink and recorded from its monitor (PulseAudio, or PipeWire
// with VELMORA_SOUND_SERVER=pipewire; see PrivateSoundServer).
//   - dropouts (runs of 2 ms or more of digital silence inside the tone) per
//     minute and the milliseconds lost, at load 0, beside
//     `stress-ng --cpu 4 --io 1` and beside `tar c /usr | gzip`, for the
//     player and, interleaved in the same
//     minutes, for paplay playing the same WAV (the floor);
//   - the player's CPU use per minute of playback;
//   - with the sink held at 5 ms latency: the first Play (opening the stream)
//     -> sound, Pause -> silence, Play -> sound, volume -> the new level, a
//     seek into silence -> silence and back -> sound, and Stop -> silence, from the command to the
//     sink (the command's steady-clock time against the recording's).
// The player's side runs velmora-playback-bench (play, toggle) beside this
// program; VELMORA_SOUND_BENCH_BASELINE names another build's one, whose
// figures are printed alongside ("before"). VELMORA_SOUND_BENCH_SECONDS
// (default 60) and VELMORA_SOUND_BENCH_RUNS (default 1) set the length and
// the rounds; VELMORA_SOUND_BENCH_LOADS=0 measures at load 0 only.

#include "ChildProcess.h"
#include "PrivateSoundServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sndfile.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kRate = 44100;

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the sink played, as 16-bit stereo frames, with the steady-clock time
// at which each block of it reached us.
struct Recording
{
    std::vector<int16_t> samples;
    // Frame i was played at offsetNs + i / rate: the estimate of the least
    // delayed block, leaving out the first half second (a new recorder is
    // first handed what the sink had rendered ahead, all at once).
    int64_t offsetNs = INT64_MAX;

    double frameAtNs(int64_t ns) const { return double(ns - offsetNs) * kRate / 1e9; }
    int64_t nsAtFrame(double frame) const { return offsetNs + int64_t(frame * 1e9 / kRate); }
    size_t frames() const { return samples.size() / 2; }
    int peak(size_t frame) const
    {
        return std::max(std::abs(int(samples[2 * frame])), std::abs(int(samples[2 * frame + 1])));
    }
};

class Bench
{
public:
    bool start(QString &why)
    {
        for (const char *tool : {"parec", "pacat", "paplay", "pactl"})
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                why = QStringLiteral("%1 is not installed").arg(tool);
                return false;
            }
        m_tool = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora-playback-bench");
        if (!QFileInfo(m_tool).isExecutable()) {
            why = QStringLiteral("%1 is not built").arg(m_tool);
            return false;
        }
        m_server = std::make_unique<PrivateSoundServer>(PrivateSoundServer::chosen(), m_dir.path(), m_sink, kRate);
        m_env = m_server->environment(QProcessEnvironment::systemEnvironment());
        m_env.insert("PULSE_SINK", m_sink);
        m_env.insert("SDL_AUDIODRIVER", "pulseaudio");
        const QString failure = m_server->start();
        if (!failure.isEmpty()) {
            why = QStringLiteral("%1: %2").arg(PrivateSoundServer::name(m_server->kind()), failure);
            return false;
        }
        std::printf("sound server: a private %s\n", PrivateSoundServer::name(m_server->kind()));
        m_tone = m_dir.filePath("tone.wav");
        return writeTone(m_tone, seconds() + 1, kQuietSeconds);
    }

    static int seconds()
    {
        return qEnvironmentVariableIntValue("VELMORA_SOUND_BENCH_SECONDS") > 0
            ? qEnvironmentVariableIntValue("VELMORA_SOUND_BENCH_SECONDS")
            : 60;
    }
    // The tone ends in this much silence, where a seek falls silent.
    static constexpr int kQuietSeconds = 3;
    double quietAt() const { return seconds() + 1 + 1.0; }

    static int runs() { return std::max(1, qEnvironmentVariableIntValue("VELMORA_SOUND_BENCH_RUNS")); }

    bool pactl(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start("pactl", args);
        return p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    static bool writeTone(const QString &path, int seconds, int quietSeconds)
    {
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        if (!f)
            return false;
        std::vector<float> block(kRate * 2);
        for (int s = 0; s < seconds; ++s) {
            for (int i = 0; i < kRate; ++i)
                block[2 * i] = block[2 * i + 1] =
                    float(0.5 * std::sin(2 * M_PI * 440.0 * (double(s) * kRate + i) / kRate));
            sf_writef_float(f, block.data(), kRate);
        }
        std::fill(block.begin(), block.end(), 0.f);
        for (int s = 0; s < quietSeconds; ++s)
            sf_writef_float(f, block.data(), kRate);
        sf_close(f);
        return true;
    }

    // Runs `program` while recording the sink; returns what the sink played and the program's output.
    Recording playAndRecord(const QString &program, const QStringList &args, QByteArray *output, int timeoutMs)
    {
        Recording r;
        Child recorder;
        recorder.process.setProcessEnvironment(m_env);
        recorder.process.start("parec",
                               {QStringLiteral("--device=%1.monitor").arg(m_sink), "--raw", "--format=s16le",
                                QStringLiteral("--rate=%1").arg(kRate), "--channels=2", "--latency-msec=5"});
        recorder.process.waitForStarted(5000);
        QThread::msleep(300);
        Child player;
        player.process.setProcessEnvironment(m_env);
        player.process.start(program, args);
        player.process.waitForStarted(5000);
        QByteArray pending;
        QElapsedTimer t;
        t.start();
        auto take = [&] {
            pending += recorder.process.readAllStandardOutput();
            const int64_t now = steadyNs();
            const size_t whole = size_t(pending.size()) / 4 * 4;
            if (whole == 0)
                return;
            const size_t before = r.samples.size();
            r.samples.resize(before + whole / 2);
            std::memcpy(r.samples.data() + before, pending.constData(), whole);
            pending.remove(0, qsizetype(whole));
            if (r.frames() > size_t(kRate / 2))
                r.offsetNs = std::min(r.offsetNs, now - int64_t(double(r.frames()) * 1e9 / kRate));
        };
        while (player.process.state() != QProcess::NotRunning && t.elapsed() < timeoutMs) {
            if (recorder.process.waitForReadyRead(5))
                take();
            else
                player.process.waitForFinished(0);
        }
        player.stop();
        for (int i = 0; i < 60; ++i) { // 300 ms more: the end of the sound
            if (recorder.process.waitForReadyRead(5))
                take();
        }
        if (output)
            *output = player.process.readAllStandardOutput();
        return r;
    }

    QString m_tool;
    QString m_tone;
    QString m_sink = QStringLiteral("bench_sink");
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    std::unique_ptr<PrivateSoundServer> m_server;
};

// A stream of silence at `ms` latency holds the null sink there, as a sound
// card's sink would be held by its hardware (an idle null sink renders far
// ahead, and a new stream is heard only after that).
void holdSink(Bench &bench, Child &keepAlive, int ms)
{
    keepAlive.process.setProcessEnvironment(bench.m_env);
    keepAlive.process.setStandardInputFile("/dev/zero");
    keepAlive.process.start("pacat",
                            {"--playback", "--raw", "--format=s16le", QStringLiteral("--rate=%1").arg(kRate),
                             "--channels=2", QStringLiteral("--latency-msec=%1").arg(ms)});
    keepAlive.process.waitForStarted(5000);
    QThread::msleep(2500);
}

struct Dropouts
{
    int count = 0;
    double lostMs = 0;
    double longestMs = 0;
    double soundSeconds = 0;
};

// Runs of 2 ms or more of digital silence between the first and the last sound.
Dropouts dropoutsIn(const Recording &r)
{
    Dropouts d;
    size_t first = 0, last = r.frames();
    while (first < last && r.peak(first) < 1000)
        ++first;
    while (last > first && r.peak(last - 1) < 1000)
        --last;
    d.soundSeconds = double(last - first) / kRate;
    size_t run = 0;
    for (size_t i = first; i <= last; ++i) {
        if (i < last && r.peak(i) == 0) {
            ++run;
            continue;
        }
        if (run >= size_t(kRate * 2 / 1000)) {
            ++d.count;
            d.lostMs += run * 1000.0 / kRate;
            d.longestMs = std::max(d.longestMs, run * 1000.0 / kRate);
        }
        run = 0;
    }
    return d;
}

struct Player
{
    QString name;
    QString program;
    QStringList args;
    bool ours;
};

struct Tally
{
    std::vector<Dropouts> runs;
    std::vector<double> cpuPercent;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void dropoutTable(Bench &bench, const std::vector<Player> &players)
{
    struct Load
    {
        QString name;
        QStringList command;
    };
    std::vector<Load> loads{{QStringLiteral("load 0"), {}}};
    if (qEnvironmentVariable("VELMORA_SOUND_BENCH_LOADS") != QLatin1String("0")) {
        if (QStandardPaths::findExecutable("stress-ng").isEmpty())
            std::printf("stress-ng is not installed: the loaded rows are skipped\n");
        else
            loads.push_back(
                {QStringLiteral("stress-ng --cpu 4 --io 1"), {"stress-ng", "--cpu", "4", "--io", "1", "--quiet"}});
        // A pipe of two busy processes, one of them reading the disk.
        loads.push_back({QStringLiteral("tar c /usr | gzip"),
                         {"sh", "-c", "while :; do tar c /usr 2>/dev/null | gzip -1 >/dev/null; done"}});
    }
    const int seconds = Bench::seconds();
    std::printf(
        "== dropouts: a %d s 440 Hz tone into the null sink held at 25 ms, %d round(s), players interleaved ==\n",
        seconds, Bench::runs());
    Child keepAlive;
    holdSink(bench, keepAlive, 25);
    std::printf("%-26s %-22s %10s %9s %9s %11s %9s\n", "condition", "player", "dropouts", "per min", "lost ms",
                "longest ms", "CPU %");
    for (const Load &load : loads) {
        // The load runs in a process group of its own, ended as a whole.
        QProcess stress;
        stress.setChildProcessModifier([] { ::setpgid(0, 0); });
        if (!load.command.isEmpty()) {
            stress.start(load.command.first(), load.command.mid(1));
            stress.waitForStarted(5000);
            QThread::sleep(2);
        }
        std::map<QString, Tally> tally;
        for (int round = 0; round < Bench::runs(); ++round) {
            for (const Player &p : players) {
                QByteArray out;
                QStringList args = p.args;
                const Recording r = bench.playAndRecord(p.program, args, &out, (seconds + 20) * 1000);
                const Dropouts d = dropoutsIn(r);
                tally[p.name].runs.push_back(d);
                const auto m = QRegularExpression(R"(= ([0-9.]+)% of one core)").match(QString::fromUtf8(out));
                if (p.ours && m.hasMatch())
                    tally[p.name].cpuPercent.push_back(m.captured(1).toDouble());
                // Where the player's own sound ran dry, when it says.
                const auto dry = QRegularExpression(R"(ran dry: (ring \d+, output \d+))").match(QString::fromUtf8(out));
                std::printf("  %-24s %-22s %10d %9.1f %9.0f %11.0f %9s  (%.1f s of tone heard%s%s)\n",
                            qPrintable(load.name), qPrintable(p.name), d.count,
                            d.soundSeconds > 0 ? d.count * 60.0 / d.soundSeconds : 0.0, d.lostMs, d.longestMs,
                            m.hasMatch() ? qPrintable(m.captured(1)) : "-", d.soundSeconds,
                            dry.hasMatch() ? "; ran dry: " : "", dry.hasMatch() ? qPrintable(dry.captured(1)) : "");
                std::fflush(stdout);
            }
        }
        for (const Player &p : players) {
            const Tally &t = tally[p.name];
            std::vector<double> counts, lost, longest;
            for (const Dropouts &d : t.runs) {
                counts.push_back(d.soundSeconds > 0 ? d.count * 60.0 / d.soundSeconds : 0.0);
                lost.push_back(d.lostMs);
                longest.push_back(d.longestMs);
            }
            std::printf("%-26s %-22s %10s %9.1f %9.0f %11.0f %9.2f  median of %zu\n", qPrintable(load.name),
                        qPrintable(p.name), "", median(counts), median(lost), median(longest), median(t.cpuPercent),
                        t.runs.size());
        }
        if (stress.state() != QProcess::NotRunning) {
            ::kill(-pid_t(stress.processId()), SIGTERM);
            if (!stress.waitForFinished(5000))
                ::kill(-pid_t(stress.processId()), SIGKILL);
            stress.waitForFinished(3000);
        }
    }
}

// Milliseconds from the command to the sink: the first frame from the
// command's time on that is silent for 5 ms (Pause, Stop, a seek into silence),
// sounds (Play, start, a seek back into the tone), or
// is below half the tone's level for 5 ms (volume -20 dB).
double answerMs(const Recording &r, int64_t markNs, const QString &kind)
{
    const double from = std::max(0.0, r.frameAtNs(markNs - 50'000'000)); // a little before: clocks are not exact
    const size_t hold = kRate * 5 / 1000;
    for (size_t i = size_t(from); i + hold < r.frames(); ++i) {
        bool ok = true;
        if (kind == QLatin1String("play") || kind == QLatin1String("start") || kind == QLatin1String("seekback")) {
            ok = r.peak(i) > 2000;
        } else {
            const int below = kind == QLatin1String("volume") ? 8000 : 30;
            for (size_t k = i; k < i + hold && ok; ++k)
                ok = r.peak(k) < below;
        }
        if (ok)
            return double(r.nsAtFrame(double(i)) - markNs) / 1e6;
    }
    return NAN;
}

void answerTable(Bench &bench, const std::vector<Player> &players)
{
    std::printf(
        "== answers with the sink held at 5 ms (pacat --latency-msec=5 beside): ms from the command to the sink ==\n");
    Child keepAlive;
    holdSink(bench, keepAlive, 5);
    for (const Player &p : players) {
        if (!p.ours)
            continue;
        std::map<QString, std::vector<double>> ms;
        for (int round = 0; round < Bench::runs(); ++round) {
            QByteArray out;
            const Recording r =
                bench.playAndRecord(p.program, {"toggle", bench.m_tone, QString::number(bench.quietAt())}, &out, 40000);
            bool first = true;
            for (const QByteArray &line : out.split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() != 2 || parts[0] == "output")
                    continue;
                QString kind = QString::fromUtf8(parts[0]);
                const double answer = answerMs(r, parts[1].toLongLong(), kind);
                if (kind == QLatin1String("play") && first) { // the first Play opens the stream too
                    first = false;
                    kind = QStringLiteral("start");
                }
                ms[kind].push_back(answer);
            }
        }
        std::printf("%-22s", qPrintable(p.name));
        for (const char *kind : {"start", "pause", "play", "volume", "seek", "seekback", "stop"})
            std::printf("  %s %6.1f", kind, median(ms[QString::fromLatin1(kind)]));
        std::printf("   (medians of %zu pauses)\n", ms[QStringLiteral("pause")].size());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Bench bench;
    QString why;
    if (!bench.start(why)) {
        std::printf("velmora-sound-bench: skipped: %s\n", qPrintable(why));
        return 0;
    }
    const QString seconds = QString::number(Bench::seconds());
    std::vector<Player> players{{QStringLiteral("velmora"), bench.m_tool, {"play", bench.m_tone, seconds}, true}};
    const QString baseline = qEnvironmentVariable("VELMORA_SOUND_BENCH_BASELINE");
    if (!baseline.isEmpty())
        players.push_back({QStringLiteral("velmora before"), baseline, {"play", bench.m_tone, seconds}, true});
    players.push_back({QStringLiteral("paplay"),
                       QStringLiteral("paplay"),
                       {QStringLiteral("--device=%1").arg(bench.m_sink), bench.m_tone},
                       false});
    answerTable(bench, players);
    dropoutTable(bench, players);
    return 0;
}
