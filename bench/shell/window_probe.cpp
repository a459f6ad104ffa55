// Measures the window as a user meets it.
//
//   window_probe startup         start-up to the first painted frame, then exit
//   window_probe idle SECONDS    shows the window, idles, prints resident memory
//   window_probe play FILE SECS [MB]
//                                plays FILE through the window for SECS seconds
//                                and prints the process's CPU use and where the
//                                player stands; with MB, the list also holds a
//                                playlist line of MB megabytes ending in ".mp3"
//                                (shown, never played)
//
// The registry store must already hold the installation folder (the bench
// script prepares one), so no question is asked.
#include "AfterFirstFrame.h"
#include "FormatTime.h"
#include "IMediaEngine.h"
#include "Player.h"
#include "PlaylistModel.h"
#include "WindowSystem.h"
#include "frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>
#include <time.h>

namespace {

// A frame that has not come by then is not coming: the tools end anyway.
constexpr int kFrameLatestMs = 60000;

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    drawWithoutOpenGl(); // as the player does
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("startup");
    frmMain window;
    window.Form_Load();
    if (mode == QLatin1String("startup"))
        runAfterFirstFrame(window, kFrameLatestMs, &QCoreApplication::quit);
    window.show();
    if (mode == QLatin1String("startup"))
        return app.exec();

    if (mode == QLatin1String("idle")) {
        const int seconds = argc > 2 ? std::atoi(argv[2]) : 3;
        QTimer::singleShot(seconds * 1000, &app, [] {
            std::printf("idle resident memory: %.1f MB\n", residentKiB() / 1024.0);
            qApp->quit();
        });
        return app.exec();
    }

    if (mode == QLatin1String("play") && argc > 2) {
        const double seconds = argc > 3 ? std::atof(argv[3]) : 30;
        const double longLineMB = argc > 4 ? std::atof(argv[4]) : 0;
        int entry = 1;
        if (longLineMB > 0) {
            QElapsedTimer t;
            t.start();
            window.playlist().addFile(QString(qsizetype(longLineMB * 1024 * 1024) - 4, u'x') + QStringLiteral(".mp3"));
            window.player().selectEntry(1);
            QCoreApplication::processEvents();
            std::printf("a %.0f MB line added and made current in %lld ms\n", longLineMB, t.elapsed());
            entry = 2;
        }
        window.playlist().addFile(QString::fromLocal8Bit(argv[2]));
        window.player().playEntry(entry);
        if (window.MediaPlayer1().PlayState() != IMediaEngine::StatePlaying) {
            std::fprintf(stderr, "window_probe: the file does not play\n");
            return 1;
        }
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(int(seconds * 1000), &app, [&] {
            const double cpu = cpuSeconds() - cpu0;
            const double elapsed = wall.elapsed() / 1000.0;
            const Player &player = window.player();
            std::printf("played %.1f s: CPU %.3f s = %.2f%% of one core; player \"%s\" at %s/%s; resident %.1f MB\n",
                        elapsed, cpu, 100.0 * cpu / elapsed, qPrintable(Player::statusWord(player.state()).trimmed()),
                        qPrintable(FormatTime(player.position())), qPrintable(FormatTime(player.duration())),
                        residentKiB() / 1024.0);
            qApp->quit();
        });
        return app.exec();
    }
    std::fprintf(stderr, "usage: window_probe startup | idle SECONDS | play FILE SECONDS [MB]\n");
    return 2;
}
