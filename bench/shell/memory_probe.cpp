// Resident memory of the real player binary in the states a user meets:
// idle after start, after the Open dialog was shown once and cancelled, with
// the 32,767-entry playlist loaded, after Clear, and playing a 128 kbit/s
// MP3. The player runs offscreen (QT_QPA_PLATFORM may say otherwise) in a
// temporary home; state_driver, preloaded into it, clicks through the states
// and reads /proc/self/smaps_rollup at each. The playlist model's own storage
// for the same list is printed next to the figures.
//
//   memory_probe [--runs N] [--skin SOURCE] [PLAYER]     (default: the player of this build)
//
// With --skin the player starts with kept settings that choose the skin
// SOURCE (0 built-in, 1 built-in with lit buttons, 2 from a folder: the
// installation folder, where the built-in look is exported first), so that
// "--skin 2" next to "--skin 0" shows what a skin's bitmaps cost.
//
// The sound driver is SDL's dummy unless SDL_AUDIODRIVER says otherwise
// (scripts/bench-memory sets up a private PulseAudio server).
#include "MusicLibrary.h"
#include "PlaylistModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char *const kStates[] = {"idle", "dialog", "loaded", "cleared", "playing"};

struct Sample
{
    double rss = 0, anon = 0, heap = 0, heapFree = 0; // MB
    QString note;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A minute of a 440 Hz tone, 44.1 kHz stereo, encoded by lame at 128 kbit/s.
bool makeSong(const QString &wav, const QString &mp3)
{
    constexpr int kRate = 44100, kSeconds = 60;
    QByteArray pcm;
    pcm.reserve(kRate * kSeconds * 4);
    for (int i = 0; i < kRate * kSeconds; ++i) {
        const auto v = qint16(8000 * std::sin(2 * M_PI * 440 * i / kRate));
        for (int c = 0; c < 2; ++c) {
            pcm.append(char(v & 0xff));
            pcm.append(char((v >> 8) & 0xff));
        }
    }
    auto le = [](quint32 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
        return b;
    };
    auto le32 = [&](quint32 v) { return le(v, 4); };
    auto le16 = [&](quint16 v) { return le(v, 2); };
    const QByteArray header = "RIFF" + le32(36 + quint32(pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(2)
        + le32(kRate) + le32(kRate * 4) + le16(4) + le16(16) + "data" + le32(quint32(pcm.size()));
    if (!writeFile(wav, header + pcm))
        return false;
    QProcess lame;
    lame.start(QStringLiteral("lame"),
               {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"), wav, mp3});
    return lame.waitForFinished(60000) && lame.exitStatus() == QProcess::NormalExit && lame.exitCode() == 0;
}

// Settings that keep the skin `source`; for a folder, the installation
// folder, with the built-in look's bitmaps in it.
bool prepareSkin(const QString &player, const QString &home, const QString &install, int source)
{
    const QByteArray skinIni = "-2147483640 //Playlist Font Color\r\nMS Sans Serif //Playlist Font Name\r\n"
                               "-2147483643 //Playlist Background Color\r\n0 //All Other Background Color\r\n"
                               "False //Confirm Delete\r\nFalse //Save Playlist\r\nTrue //Save Settings\r\n"
                               "False //Scroll Title\r\n0 //Volume\r\n //Player Title\r\n";
    if (!writeFile(install + QStringLiteral("/skin.ini"), skinIni)
        || !writeFile(home + QStringLiteral("/.config/VelmoraPlayer/state.ini"),
                      "[Skin]\nSource=" + QByteArray::number(source) + "\n"))
        return false;
    if (source != 2)
        return true;
    QProcess p;
    p.start(player, {QStringLiteral("--export-skin"), install});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One run of the player; the samples by state, or an empty map with `why` set.
QMap<QString, Sample> runPlayer(const QString &player, const QString &song, int skin, QString &why)
{
    QTemporaryDir home;
    const QString install = home.filePath(QStringLiteral("install"));
    const QString runtime = home.filePath(QStringLiteral("run"));
    const QString out = home.filePath(QStringLiteral("states"));
    QDir().mkpath(install);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFile(home.filePath(QStringLiteral("home/.config/VelmoraPlayer/registry.reg")),
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SoftWare\\VE3Zeriva]\r\n\"Path\"=\"" + QFile::encodeName(install)
                  + "/\"\r\n");

    if (skin >= 0 && !prepareSkin(player, home.filePath(QStringLiteral("home")), install, skin)) {
        why = QStringLiteral("the skin could not be prepared");
        return {};
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "LD_PRELOAD"})
        env.remove(QString::fromLatin1(name));
    const QString h = home.filePath(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), h);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/.cache"));
    if (!env.contains(QStringLiteral("PULSE_SERVER")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!env.contains(QStringLiteral("SDL_AUDIODRIVER")))
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_STATE_DRIVER));
    env.insert(QStringLiteral("VELMORA_DRIVE_OUT"), out);
    env.insert(QStringLiteral("VELMORA_DRIVE_PLAYLIST"), musicLibrary().playlist);
    env.insert(QStringLiteral("VELMORA_DRIVE_SONG"), song);

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(player, {});
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished(5000);
        why = QStringLiteral("the player did not finish within 3 minutes");
    }
    QMap<QString, Sample> samples;
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("the driver wrote nothing (is it preloaded?)");
        return {};
    }
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() < 6 || w[0] != "state")
            continue;
        Sample s{w[2].toDouble() / 1024, w[3].toDouble() / 1024, w[4].toDouble() / 1024, w[5].toDouble() / 1024,
                 QString::fromUtf8(line.split(' ').mid(6).join(' '))};
        samples.insert(QString::fromUtf8(w[1]), s);
    }
    if (samples.contains(QStringLiteral("error")))
        why = samples.value(QStringLiteral("error")).note;
    return samples;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 3;
    if (args.size() >= 2 && args[0] == QLatin1String("--runs")) {
        runs = std::max(1, args[1].toInt());
        args = args.mid(2);
    }
    int skin = -1; // no kept settings
    if (args.size() >= 2 && args[0] == QLatin1String("--skin")) {
        skin = args[1].toInt();
        args = args.mid(2);
    }
    const QString player = args.isEmpty() ? QStringLiteral(VELMORA_PLAYER_BIN) : args[0];

    QElapsedTimer made;
    made.start();
    MusicLibrary &library = musicLibrary();
    QTemporaryDir work;
    const QString song = work.filePath(QStringLiteral("tone.mp3"));
    if (!makeSong(work.filePath(QStringLiteral("tone.wav")), song))
        std::printf("memory_probe: lame could not make the MP3; the playing state will fail\n");
    std::printf("fixtures made in %.1f s: %d files, average path %.1f characters\n", made.elapsed() / 1000.0,
                int(library.paths.size()), double(library.paths.join(QString()).size()) / library.paths.size());

    // The model's own storage for the same list, loaded in this process.
    double modelMB = 0;
    {
        PlaylistModel model;
        model.LoadPlaylist(library.playlist);
        modelMB = double(model.storageBytes()) / (1024.0 * 1024.0);
    }

    std::vector<QMap<QString, Sample>> all;
    for (int r = 0; r < runs; ++r) {
        QString why;
        all.push_back(runPlayer(player, song, skin, why));
        if (!why.isEmpty())
            std::printf("run %d: %s\n", r + 1, qPrintable(why));
    }

    const QByteArray skinNote =
        skin < 0 ? QByteArray() : ", kept settings with skin source " + QByteArray::number(skin);
    std::printf("player: %s%s, platform %s, sound %s, %d runs (median; range)\n", qPrintable(player),
                skinNote.constData(), qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"))),
                qPrintable(qEnvironmentVariable("SDL_AUDIODRIVER", QStringLiteral("dummy"))), runs);
    std::printf("%-9s %18s %9s %13s %14s  %s\n", "state", "RSS MB", "anon MB", "malloc MB", "malloc free MB", "note");
    double idle = 0, beforeList = 0;
    for (const char *name : kStates) {
        std::vector<double> rss, anon, heap, heapFree;
        QString note;
        for (const auto &samples : all) {
            if (!samples.contains(QLatin1String(name)))
                continue;
            const Sample s = samples.value(QLatin1String(name));
            rss.push_back(s.rss);
            anon.push_back(s.anon);
            heap.push_back(s.heap);
            heapFree.push_back(s.heapFree);
            note = s.note;
        }
        if (rss.empty()) {
            std::printf("%-9s %18s\n", name, "-");
            continue;
        }
        if (QLatin1String(name) == QLatin1String("idle"))
            idle = median(rss);
        if (QLatin1String(name) == QLatin1String("dialog"))
            beforeList = median(rss);
        if (QLatin1String(name) == QLatin1String("loaded"))
            note = QStringLiteral("%1 rows; the model's own storage %2 MB").arg(note).arg(modelMB, 0, 'f', 1);
        if (QLatin1String(name) == QLatin1String("dialog"))
            note = QStringLiteral("%1 MB above idle").arg(median(rss) - idle, 0, 'f', 1);
        // The list came through the dialog, so the state before it is "dialog".
        if (QLatin1String(name) == QLatin1String("cleared"))
            note = QStringLiteral("%1 MB above idle, %2 MB above dialog")
                       .arg(median(rss) - idle, 0, 'f', 1)
                       .arg(median(rss) - beforeList, 0, 'f', 1);
        const auto [lo, hi] = std::minmax_element(rss.begin(), rss.end());
        std::printf("%-9s %6.1f (%4.1f-%4.1f) %9.1f %13.1f %14.1f  %s\n", name, median(rss), *lo, *hi, median(anon),
                    median(heap), median(heapFree), qPrintable(note));
    }
    return all.empty() || all.front().isEmpty() ? 1 : 0;
}
