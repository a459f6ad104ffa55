// Entries whose files could not be played stay marked, with the reason,
// until the file plays or the entry is removed; the now-playing line keeps
// the last failure until something plays. First through the scripted
// engine, then with the real one on real files of each kind of failure.
#include "FakeEngine.h"
#include "FakeFace.h"
#include "Fixtures.h"
#include "ManualClockOutput.h"
#include "MediaPlayer.h"
#include "Player.h"
#include "PlaylistModel.h"
#include "Unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>

#include <functional>

namespace {

// Every file the real engine opens here is open when setFileName returns.
// The real-engine part runs in a child made by fork(), where an open that
// finished late would be taken in through the event loop, which a forked
// Qt application does not run reliably.
[[maybe_unused]] const bool kOpensOnReturn = (MediaPlayer::setDefaultOpenWait(std::chrono::seconds(30)), true);

QString file(int k) { return QStringLiteral("/m/%1.wav").arg(k); }

// "k:reason" for each marked entry.
QStringList marks(const PlaylistModel &list)
{
    QStringList out;
    for (int k = 1; k <= list.rowCount(); ++k)
        if (list.hasFailure(k))
            out << QStringLiteral("%1:%2").arg(k).arg(list.failure(k));
    return out;
}

TEST(FailureMarks, StayUntilTheFilePlaysOrTheEntryGoes)
{
    PlayerRig r;
    for (int k = 1; k <= 4; ++k) {
        ASSERT_TRUE(r.playlist.addFile(file(k)));
        r.engine.durations[file(k)] = 1;
    }
    r.engine.unopenable << file(2) << file(4);
    r.engine.reasons[file(4)] = QStringLiteral("not playable audio");
    r.player.playEntry(1);
    for (int t = 0; t < 3; ++t) {
        r.engine.elapse(0.5);
        r.player.tick();
    }
    // 2 was passed over, 3 plays: the line is 3's, the mark on 2 stays.
    ASSERT_EQ(r.player.currentEntry(), 3);
    EXPECT_EQ(r.face.nowPlaying, QStringLiteral("Current Song: /m/3 by Unknown"));
    EXPECT_EQ(marks(r.playlist), QStringList{"2:file not found"});

    // 3 ends, 4 fails, the list ends: stopped with entry 1 loaded, and the
    // line still says why 4 did not play.
    for (int t = 0; t < 3; ++t) {
        r.engine.elapse(0.5);
        r.player.tick();
    }
    ASSERT_TRUE(r.player.stopped());
    ASSERT_EQ(r.player.currentEntry(), 1);
    EXPECT_EQ(r.face.nowPlaying, QStringLiteral("Cannot play (not playable audio): /m/4 by Unknown"));
    EXPECT_EQ(marks(r.playlist), (QStringList{"2:file not found", "4:not playable audio"}));
    r.player.tick();
    EXPECT_EQ(r.face.nowPlaying, QStringLiteral("Cannot play (not playable audio): /m/4 by Unknown"));

    // Something plays: the line is the song's again; the marks stay.
    r.face.select(1);
    r.player.playSelected();
    EXPECT_EQ(r.face.nowPlaying, QStringLiteral("Current Song: /m/1 by Unknown"));
    EXPECT_EQ(marks(r.playlist).size(), 2);

    // The file is back: loaded, still marked; played, the mark goes.
    r.engine.unopenable.remove(file(2));
    r.player.selectEntry(2);
    EXPECT_EQ(marks(r.playlist).size(), 2);
    r.player.playEntry(2);
    EXPECT_EQ(marks(r.playlist), QStringList{"4:not playable audio"});

    // Removing the entry removes its mark.
    ASSERT_TRUE(r.playlist.RemoveSong(4));
    EXPECT_TRUE(marks(r.playlist).isEmpty());
}

TEST(FailureMarks, AFileSlowToOpenIsMarkedOnceItsOpenFails)
{
    PlayerRig r;
    for (int k = 1; k <= 2; ++k)
        ASSERT_TRUE(r.playlist.addFile(file(k)));
    r.engine.slow << file(1);
    r.engine.unopenable << file(1);
    r.player.playEntry(1);
    EXPECT_TRUE(marks(r.playlist).isEmpty()) << "nothing is known while it opens";
    r.engine.answerOpen();
    EXPECT_EQ(marks(r.playlist), QStringList{"1:file not found"});
}

// Lets a file that takes its time open (the first of a kind loads its
// decoder's library): the answer comes through the event loop. Bounded.
void settle(IMediaEngine &engine)
{
    for (int i = 0; i < 500 && engine.opening(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    QCoreApplication::processEvents();
}

// The real engine on real files: each kind of failure gives its reason, and
// the mark goes once the file, mended, plays.
TEST(FailureMarks, TheRealEngineGivesEachReason)
{
    using namespace velmora::playback;
    QTemporaryDir dir;
    struct Row
    {
        const char *name;
        const char *fileName;
        std::function<void(const QString &path)> make; // run as the user the test plays as
        const char *reason;
        bool mendable = true; // a WAV written over it plays
    };
    const auto write = [](QByteArray bytes) {
        return [bytes](const QString &path) { ASSERT_TRUE(fixtures::writeFile(path, bytes)); };
    };
    const QByteArray song = fixtures::midiFile(
        0, 480, {{fixtures::noteOn(0, 0, 60, 90), fixtures::noteOff(480, 0, 60), fixtures::endOfTrack()}});
    const Row rows[] = {
        {"missing", "missing.wav", [](const QString &) {}, "file not found"},
        {"a folder in its place", "folder.wav", [](const QString &p) { ASSERT_TRUE(QDir().mkpath(p)); },
         "file not found", false},
        {"not audio", "text.mp3", write(QByteArray("just some text, no audio here\n").repeated(50)),
         "not playable audio", false},
        {"empty", "empty.wav", write(QByteArray()), "empty file"},
        {"unreadable", "locked.wav",
         [](const QString &p) {
             ASSERT_TRUE(fixtures::writeFile(p, QByteArray(100, 'x')));
             ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0), 0);
         },
         "permission denied"},
        {"MIDI without a soundfont", "song.mid", write(song), "no MIDI soundfont installed", false},
    };
    const QString good = dir.filePath("good.wav");
    ASSERT_TRUE(fixtures::writeWav(good, 44100, 2, SF_FORMAT_PCM_16, 44100, fixtures::constant(0.1)));
    QByteArray goodBytes;
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        goodBytes = f.readAll();
    }
    runUnprivileged(dir.path(), [&] {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            const QString path = dir.filePath(QString::fromLatin1(row.fileName));
            row.make(path);
            PlaylistModel playlist;
            QItemSelectionModel selection(&playlist);
            MediaPlayer engine(std::make_unique<ManualClockOutput>());
            engine.setInstallDir(dir.path());
            engine.setSystemSoundfonts({dir.filePath(QStringLiteral("none.sf2"))});
            FakeFace face(selection);
            Player player(playlist, engine, face);
            ASSERT_TRUE(playlist.addFile(path));
            ASSERT_TRUE(playlist.addFile(good));

            player.playEntry(1);
            settle(engine);
            EXPECT_EQ(playlist.failure(1), QString::fromLatin1(row.reason)) << engine.lastErrorDetail().toStdString();
            EXPECT_EQ(playlist.index(0, PlaylistModel::TitleColumn).data(Qt::ToolTipRole).toString(),
                      QStringLiteral("Cannot play (%1)").arg(QLatin1String(row.reason)));
            player.tick(); // passed over: the good one plays, the mark stays
            settle(engine);
            EXPECT_EQ(engine.PlayState(), IMediaEngine::StatePlaying);
            EXPECT_EQ(player.currentEntry(), 2);
            EXPECT_TRUE(playlist.hasFailure(1));
            EXPECT_FALSE(playlist.hasFailure(2));

            if (!row.mendable)
                continue;
            QFile::remove(path);
            ASSERT_TRUE(fixtures::writeFile(path, goodBytes));
            player.playEntry(1);
            settle(engine);
            EXPECT_EQ(engine.PlayState(), IMediaEngine::StatePlaying) << engine.lastErrorDetail().toStdString();
            EXPECT_FALSE(playlist.hasFailure(1));
        }
    });
}

} // namespace
