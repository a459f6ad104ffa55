/*
 * Drives Player against a fake engine, a fake face and a real PlaylistModel, all reached through
 * PlayerRig, and checks what each call leaves in the engine's state and log, in the face's fields
 * and in the playlist's bold cells. Most tests add numbered /m/k.wav files and call the transport
 * methods as a user would. They then call tick() as the timer would, which writes the status line
 * and thumb and moves on when a track has ended. PlayerAdvance runs many ticks with time elapsing
 * to show that automatic advance always stops by itself, and FormatTime is checked on its own.
 */
#include "FakeEngine.h"
#include "FakeFace.h"
#include "FormatTime.h"
#include "Player.h"
#include "PlayerFace.h"
#include "PlaylistModel.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Fixture whose rig members are used directly; its helpers build the same /m/k.wav paths, so tests
// can compare them with the file the engine was given.
class PlayerLogic : public testing::Test, protected PlayerRig
{
protected:
    // Appends /m/1.wav to /m/n.wav, so entry k is file(k); a wav row gets the path less extension
    // as title and Unknown as artist, which is why now-playing lines read /m/k by Unknown.
    void add(int n)
    {
        for (int i = 1; i <= n; ++i)
            ASSERT_TRUE(playlist.addFile(QStringLiteral("/m/%1.wav").arg(i)));
    }
    QString file(int k) const { return QStringLiteral("/m/%1.wav").arg(k); }
    // True only when the number, title and artist cells of row k are all bold, which is how the
    // current entry is marked.
    bool rowBold(int k) const
    {
        return playlist.isBold(k, PlaylistModel::NumberColumn) && playlist.isBold(k, PlaylistModel::TitleColumn)
            && playlist.isBold(k, PlaylistModel::ArtistColumn);
    }
    // True if any of the three cells is bold, so a false result shows that a row which was current
    // is fully unmarked.
    bool anyBold(int k) const
    {
        return playlist.isBold(k, PlaylistModel::NumberColumn) || playlist.isBold(k, PlaylistModel::TitleColumn)
            || playlist.isBold(k, PlaylistModel::ArtistColumn);
    }
};

TEST_F(PlayerLogic, SelectSongMakesTheEntryCurrentWithoutStartingIt)
{
    add(5);
    // The fake reports this length once the file is opened, and it is the value that reaches
    // face.rangeEnd.
    engine.durations[file(3)] = 215.0;
    player.selectEntry(5);
    // Selecting 5 first lets the test check that the bold marking moves away from it to 3.
    player.selectEntry(3);
    EXPECT_EQ(player.currentEntry(), 3);
    EXPECT_EQ(engine.FileName(), file(3));
    EXPECT_EQ(engine.state, IMediaEngine::StateStopped);
    EXPECT_EQ(face.nowPlaying, QStringLiteral("Current Song: /m/3 by Unknown"));
    EXPECT_EQ(face.rangeEnd, 215.0);
    EXPECT_EQ(face.rangeStart, 0);
    EXPECT_EQ(face.selected, 3);
    EXPECT_TRUE(rowBold(3));
    EXPECT_FALSE(anyBold(5));
    EXPECT_TRUE(player.stopped());

    // Past the last row: nothing changes.
    engine.log.clear();
    // Row 6 is past the five entries, so the call must leave the engine log empty.
    player.selectEntry(6);
    EXPECT_EQ(player.currentEntry(), 3);
    EXPECT_TRUE(engine.log.isEmpty());
}

TEST_F(PlayerLogic, EmptyTitleAndArtistStillFormTheLine)
{
    // Accepted as mp3 by its last three characters, yet it yields an empty title and artist, and
    // the line keeps its fixed words around them.
    ASSERT_TRUE(playlist.addFile(QStringLiteral("/x/mp3")));
    player.selectEntry(1);
    EXPECT_EQ(face.nowPlaying, QStringLiteral("Current Song:  by "));
}

TEST_F(PlayerLogic, EmptyPlaylistChangesNothing)
{
    // Every call on an empty list, entry 0 included, must leave the engine untouched.
    player.playEntry(1);
    player.playEntry(0);
    player.selectEntry(1);
    player.playSelected();
    player.previous();
    player.next();
    EXPECT_TRUE(engine.log.isEmpty());
    EXPECT_TRUE(player.stopped());
    EXPECT_TRUE(face.nowPlaying.isEmpty());
}

TEST_F(PlayerLogic, PlayTakesTheSelectedRowOrElseTheCurrentEntry)
{
    add(4);
    face.select(3);
    player.playSelected();
    EXPECT_EQ(engine.FileName(), file(3));
    EXPECT_EQ(engine.state, IMediaEngine::StatePlaying);
    EXPECT_FALSE(player.stopped());

    player.selectEntry(2);
    // Selection 0 means no row is selected, so play falls back to the current entry, 2.
    face.select(0);
    player.playSelected();
    EXPECT_EQ(engine.FileName(), file(2));
}

TEST_F(PlayerLogic, PreviousAndNextWrapAsTheTransportDoes)
{
    add(5);
    player.playEntry(1);
    player.previous(); // previous on the first: the last
    EXPECT_EQ(player.currentEntry(), 5);
    EXPECT_EQ(engine.state, IMediaEngine::StatePlaying);

    player.next(); // next on the last: stop with entry 1 loaded
    EXPECT_EQ(player.currentEntry(), 1);
    EXPECT_EQ(face.selected, 1);
    EXPECT_TRUE(rowBold(1));
    EXPECT_FALSE(anyBold(5));
    EXPECT_EQ(engine.state, IMediaEngine::StateStopped);
    EXPECT_TRUE(player.stopped());

    // The timer then shows the stopped word and starts nothing.
    player.tick();
    // The state word is padded to 24 characters before the times, and a stopped player shows
    // 0:00/0:00 whatever the engine holds.
    EXPECT_EQ(face.status, QStringLiteral("Stopped                 0:00/0:00"));
    EXPECT_EQ(engine.state, IMediaEngine::StateStopped);

    // From the stopped state after the wrap, next starts entry 2 and clears the stopped flag.
    player.next();
    EXPECT_EQ(player.currentEntry(), 2);
    EXPECT_FALSE(player.stopped());
}

TEST_F(PlayerLogic, NextOnAOneEntryListReloadsItStopped)
{
    add(1);
    player.playEntry(1);
    engine.log.clear();
    player.next();
    // With one entry the wrap reopens the same file without playing it, so the log holds a single
    // open and nothing else.
    EXPECT_EQ(engine.log, QStringList{QStringLiteral("open ") + file(1)});
    EXPECT_TRUE(player.stopped());
}

TEST_F(PlayerLogic, StopThenPauseResumePlaysFromTheStartAndStaysUserStopped)
{
    add(2);
    player.playEntry(1);
    engine.position = 42;
    player.stop();
    // Stop ends with these two calls; the rewind to 0 is why a later resume starts from the
    // beginning.
    EXPECT_EQ(engine.log.mid(engine.log.size() - 2), (QStringList{"stop", "seek 0"}));
    EXPECT_TRUE(player.stopped());
    player.pauseResume();
    EXPECT_EQ(engine.state, IMediaEngine::StatePlaying);
    EXPECT_EQ(engine.position, 0);
    // Resuming plays the engine but leaves the player's stopped flag set.
    EXPECT_TRUE(player.stopped());
    player.pauseResume();
    // A second press pauses, since the engine is now playing.
    EXPECT_EQ(engine.state, IMediaEngine::StatePaused);

    // The engine stopping by itself does not move on while the user stopped...
    engine.state = IMediaEngine::StateStopped;
    engine.position = 10;
    player.tick();
    EXPECT_EQ(player.currentEntry(), 1);
    // ...but a track heard to its end still does.
    engine.state = IMediaEngine::StatePlaying;
    // With no duration set the fake's track is 100 s long, as the 1:40 in a later test shows; 99.6
    // is not its end, but the 0.5 s elapse carries it to 100.1, the engine ends the track itself
    // and the tick moves on.
    engine.position = 99.6;
    player.tick();
    EXPECT_EQ(player.currentEntry(), 1);
    engine.elapse(0.5);
    player.tick();
    EXPECT_EQ(player.currentEntry(), 2);
}

TEST_F(PlayerLogic, PauseResumeWithNoFileAsksToPlay)
{
    // With no file the call still asks the engine to play, and the fake stays in its no-file
    // state.
    player.pauseResume();
    EXPECT_EQ(engine.log, QStringList{"play"});
    EXPECT_EQ(engine.state, IMediaEngine::StateNoFile);
}

TEST_F(PlayerLogic, PlaySongPastTheEndResumesWhatTheEngineHolds)
{
    add(3);
    player.playEntry(2);
    player.pauseResume();
    ASSERT_EQ(engine.state, IMediaEngine::StatePaused);
    player.stop(); // stopped for the player; pause and resume on the engine after it
    player.pauseResume();
    player.pauseResume();
    ASSERT_EQ(engine.state, IMediaEngine::StatePaused);
    ASSERT_TRUE(player.stopped());
    // Entry 9 is past the three rows, so instead of loading anything the call resumes file 2,
    // still held by the engine, and clears the stopped flag.
    player.playEntry(9);
    EXPECT_EQ(engine.state, IMediaEngine::StatePlaying);
    EXPECT_EQ(engine.FileName(), file(2));
    EXPECT_EQ(player.currentEntry(), 2);
    EXPECT_FALSE(player.stopped());
}

TEST_F(PlayerLogic, StatusLineForEachState)
{
    add(1);
    engine.durations[file(1)] = 215.0;
    player.playEntry(1);
    // Each case sets the engine state and position directly; state 3 has no word, so only the
    // times appear, and 65.2 s shows as 1:05 of the 215 s length, 3:35.
    const struct
    {
        int state;
        double position;
        const char *line;
    } cases[] = {
        {IMediaEngine::StatePlaying, 65.2, "Playing                 1:05/3:35"},
        {IMediaEngine::StatePaused, 10, "Paused                  0:10/3:35"},
        {IMediaEngine::StateStopped, 30, "Stopped                 0:00/0:00"},
        {3, 30, "0:30/3:35"},
    };
    for (const auto &c : cases) {
        player.stop(); // a stopped engine is not a track that ended
        engine.state = c.state;
        engine.position = c.position;
        player.tick();
        EXPECT_EQ(face.status, QString::fromLatin1(c.line)) << c.state;
    }
    engine.state = IMediaEngine::StatePlaying;
    engine.position = 65.2;
    player.tick();
    // While playing, the thumb takes the engine position unchanged.
    EXPECT_EQ(face.value, 65.2);

    // Reselecting an entry that cannot be opened leaves the engine with no file, which the status
    // line reports.
    engine.unopenable << file(1);
    player.selectEntry(1);
    player.tick();
    EXPECT_EQ(face.status, QStringLiteral("No file selected        0:00/0:00"));
}

TEST_F(PlayerLogic, TheThumbGoesBackToZeroWithTheStatusLine)
{
    add(1);
    player.playEntry(1);
    engine.position = 50;
    player.tick();
    EXPECT_EQ(face.value, 50);
    player.pauseResume(); // paused: the thumb stays where it was
    player.tick();
    EXPECT_EQ(face.value, 50);
    player.stop();
    player.tick();
    EXPECT_EQ(face.status, QStringLiteral("Stopped                 0:00/0:00"));
    EXPECT_EQ(face.value, 0);

    // The end of the list: stopped with entry 1 loaded, the thumb at 0 as well.
    player.playEntry(1);
    engine.position = 90;
    player.tick();
    EXPECT_EQ(face.value, 90);
    // Entry 1 is also the last, so running 20 s past position 90 of its 100 s ends the list and
    // stops the player.
    engine.elapse(20);
    player.tick();
    EXPECT_TRUE(player.stopped());
    player.tick();
    EXPECT_EQ(face.status, QStringLiteral("Stopped                 0:00/0:00"));
    EXPECT_EQ(face.value, 0);
}

TEST_F(PlayerLogic, ASongWithoutAnArtistHasNoDanglingBy)
{
    add(2);
    // With an empty artist the failure line ends at the title and the tail is empty; no by part is
    // added.
    playlist.setArtist(1, QString());
    engine.unopenable << file(1);
    player.selectEntry(1);
    EXPECT_EQ(face.nowPlaying, QStringLiteral("Cannot play (file not found): /m/1"));
    EXPECT_EQ(face.nowPlayingTail, QString());
    player.playEntry(2); // the failure stays in the line until something plays

    EXPECT_EQ(face.nowPlaying, QStringLiteral("Current Song: /m/2 by Unknown"));
    // nowPlayingTail holds the by-artist part that the face shows after the title.
    EXPECT_EQ(face.nowPlayingTail, QStringLiteral(" by Unknown"));
}

TEST_F(PlayerLogic, APositionNearTheEndIsNoEndOfTrack)
{
    // The last second of a track is heard: only the engine's own end moves on.
    add(2);
    engine.durations[file(1)] = 215.7;
    player.playEntry(1);
    // All three positions lie within a second of the 215.7 s length, and none of them counts as
    // the end.
    for (double at : {214.51, 215.5, 215.69}) {
        engine.position = at;
        player.tick();
        EXPECT_EQ(player.currentEntry(), 1) << at;
    }
    EXPECT_EQ(engine.opens(), 1);
    // Only the engine reporting stopped moves the player to entry 2 and starts it.
    engine.state = IMediaEngine::StateStopped;
    player.tick();
    EXPECT_EQ(player.currentEntry(), 2);
    EXPECT_EQ(engine.state, IMediaEngine::StatePlaying);
}

TEST_F(PlayerLogic, TheEngineIsToldTheNextEntryAndTheFaceFollowsWhenItIsHeard)
{
    add(3);
    // In gapless mode the player names the following file to the engine, and the engine moves on
    // by itself once the current one runs out.
    engine.gapless = true;
    engine.durations[file(1)] = 1.0;
    engine.durations[file(2)] = 65.0;
    player.playEntry(1);
    player.tick();
    EXPECT_EQ(engine.next, file(2));
    // 1.2 s passes the 1.0 s length of entry 1.
    engine.elapse(1.2); // the engine went on by itself
    EXPECT_EQ(player.currentEntry(), 1) << "the face follows at the tick";
    player.tick();
    EXPECT_EQ(player.currentEntry(), 2);
    EXPECT_TRUE(rowBold(2));
    EXPECT_FALSE(anyBold(1));
    EXPECT_TRUE(face.nowPlaying.startsWith(QStringLiteral("Current Song: ")));
    EXPECT_EQ(face.rangeEnd, 65.0);
    EXPECT_EQ(face.status, QStringLiteral("Playing                 0:00/1:05"));
    // The face has followed, yet the engine opened only the first file.
    EXPECT_EQ(engine.opens(), 1) << "no reopening, no gap: " << engine.log.join(u',').toStdString();
    EXPECT_EQ(engine.next, file(3)) << "and the one after is named at once";
    // After the last entry none follows: the list ends as before.
    engine.elapse(65.0);
    player.tick();
    EXPECT_EQ(player.currentEntry(), 3);
    // Entry 3 is the last, so no following file is named.
    EXPECT_TRUE(engine.next.isEmpty());
    engine.elapse(100.0);
    player.tick();
    EXPECT_TRUE(player.stopped());
    EXPECT_EQ(player.currentEntry(), 1);
}

TEST_F(PlayerLogic, TheNextEntryFollowsTheListAsItChanges)
{
    add(3);
    player.playEntry(1);
    player.tick();
    EXPECT_EQ(engine.next, file(2));
    // After Clear the engine is told at the next tick that nothing follows, which gives two next
    // calls in the log.
    playlist.clear();
    player.tick();
    EXPECT_TRUE(engine.next.isEmpty()) << "after Clear nothing follows";
    EXPECT_EQ(engine.log.filter(QStringLiteral("next")).size(), 2);
}

TEST_F(PlayerLogic, TrackThatStopsByItselfStartsTheNextWithinOneTick)
{
    add(3);
    player.playEntry(1);
    engine.state = IMediaEngine::StateStopped; // played out
    player.tick();
    EXPECT_EQ(player.currentEntry(), 2);
    EXPECT_EQ(engine.state, IMediaEngine::StatePlaying);
    EXPECT_EQ(face.status, QStringLiteral("Stopped                 0:00/1:40")); // this tick still says stopped
}

TEST_F(PlayerLogic, AFreshPlayerWithAddedFilesStartsNothingByItself)
{
    // The engine has never been given a file: its zero position and duration
    // are no track end.
    add(3);
    // Four ticks while no file was ever opened must not be taken for a track that ended at 0 of 0
    // s.
    for (int i = 0; i < 4; ++i)
        player.tick();
    EXPECT_TRUE(engine.log.isEmpty());
    EXPECT_EQ(player.currentEntry(), 1);
    EXPECT_EQ(face.status, QStringLiteral("No file selected        0:00/0:00"));
}

TEST_F(PlayerLogic, UnopenableEntriesAreMovedPast)
{
    add(3);
    engine.unopenable << file(2);
    player.playEntry(1);
    engine.state = IMediaEngine::StateStopped;
    // One tick: 1 ended, so Next opens 2, which cannot be opened; its zero
    // position and duration then count as its end, and Next starts 3.
    player.tick();
    EXPECT_EQ(player.currentEntry(), 3);
    EXPECT_TRUE(engine.log.contains(QStringLiteral("open ") + file(2)));
    EXPECT_EQ(engine.state, IMediaEngine::StatePlaying);
}

TEST_F(PlayerLogic, LoadingAListWhilePlayingMovesOnAtTheNextTick)
{
    add(3);
    player.playEntry(3);
    // Connects the signal to selectEntry, so emitting it selects entry 1 while entry 3 plays.
    QObject::connect(&playlist, &PlaylistModel::playlistFileLoaded, [this](int k) { player.selectEntry(k); });
    Q_EMIT playlist.playlistFileLoaded(1); // what loading a playlist file ends with
    // Selecting leaves the engine stopped with entry 1 loaded, and the next tick takes that stop
    // as a track end and starts entry 2.
    EXPECT_EQ(engine.state, IMediaEngine::StateStopped);
    player.tick();
    EXPECT_EQ(player.currentEntry(), 2);
    EXPECT_EQ(engine.state, IMediaEngine::StatePlaying);
}

// Automatic advance always comes to rest: each row starts the player as a
// user would, lets 80 ticks of half a second pass with playback time running,
// and checks where it rests, which entries it started and how many files it
// opened on the way.
TEST(PlayerAdvance, AlwaysComesToRest)
{
    using Rig = PlayerRig;
    // One scenario: the files and which of them cannot be opened, how playback begins, and the
    // resting entry, open bound and started order expected.
    struct Row
    {
        const char *name;
        int files;
        QList<int> missing; // entries that cannot be opened
        double seconds; // length of the others
        std::function<void(Rig &)> start;
        int restsAt;
        int maxOpens;
        QList<int> started; // entries that played, in order
    };
    const auto playFirst = [](Rig &r) { r.player.playEntry(1); };
    QList<int> all30;
    for (int k = 1; k <= 30; ++k)
        all30 << k;
    // In the 30-failure row the run must stop after kMaxFailedRun further opens, so the player
    // rests on entry 1 + kMaxFailedRun after as many opens.
    const Row rows[] = {
        {"three missing files", 3, {1, 2, 3}, 100, playFirst, 1, 4, {}},
        {"one damaged file alone", 1, {1}, 100, playFirst, 1, 2, {}},
        {"a failure run longer than the bound",
         30,
         all30,
         100,
         playFirst,
         1 + Player::kMaxFailedRun,
         1 + Player::kMaxFailedRun,
         {}},
        {"files shorter than a second", 3, {}, 0.4, playFirst, 1, 4, {1, 2, 3}},
        {"missing ones between short ones", 4, {2, 3}, 0.4, playFirst, 1, 5, {1, 4}},
        {"list cleared while playing",
         3,
         {},
         3,
         [](Rig &r) {
             // The list is cleared under a playing file, which plays out its 3 s while nothing
             // else is opened.
             r.player.playEntry(2);
             r.playlist.clear();
         },
         2,
         1,
         {2}},
        {"loaded list whose first entry is missing", 3, {1}, 100, [](Rig &r) { r.player.selectEntry(1); }, 1, 1, {}},
        {"stop during a failure run",
         5,
         {1, 2, 3, 4, 5},
         100,
         [](Rig &r) {
             // Stopping after the first failed tick must end the run at entry 2 with two opens.
             r.player.playEntry(1);
             r.player.tick();
             r.player.stop();
         },
         2,
         2,
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Rig r;
        for (int k = 1; k <= row.files; ++k) {
            const QString path = QStringLiteral("/m/%1.wav").arg(k);
            ASSERT_TRUE(r.playlist.addFile(path));
            r.engine.durations[path] = row.seconds;
            if (row.missing.contains(k))
                r.engine.unopenable << path;
        }
        row.start(r);
        // The count taken at tick 60, 30 s in, must equal the final count after 40 s, so no file
        // is opened in the last 10 s.
        int opensAfter30s = 0;
        for (int tick = 0; tick < 80; ++tick) {
            if (tick == 60)
                opensAfter30s = r.engine.opens();
            r.engine.elapse(0.5);
            r.player.tick();
        }
        QList<int> started;
        // Turns each started path back into its entry number, /m/4.wav giving 4.
        for (const QString &path : r.engine.started)
            started << QFileInfo(path).baseName().toInt();
        const std::string log = r.engine.log.join(u',').toStdString();
        EXPECT_EQ(r.player.currentEntry(), row.restsAt) << log;
        // Every row must end with the player stopped and the engine not playing.
        EXPECT_TRUE(r.player.stopped());
        EXPECT_NE(r.engine.state, IMediaEngine::StatePlaying);
        // maxOpens bounds the opens over all 40 s of ticks.
        EXPECT_LE(r.engine.opens(), row.maxOpens) << log;
        EXPECT_EQ(r.engine.opens(), opensAfter30s) << "still opening files after 30 s: " << log;
        EXPECT_EQ(started, row.started) << log;
    }
}

TEST_F(PlayerLogic, AnEntryThatCannotBeOpenedSaysWhyInTheNowPlayingLine)
{
    add(2);
    engine.unopenable << file(1);
    player.playEntry(1);
    // The failure line keeps the by part when the row has an artist.
    EXPECT_EQ(face.nowPlaying, QStringLiteral("Cannot play (file not found): /m/1 by Unknown"));
    player.tick();
    // The tick treats the failed open as a track end and plays entry 2, whose line replaces the
    // failure.
    EXPECT_EQ(face.nowPlaying, QStringLiteral("Current Song: /m/2 by Unknown"));
}

TEST_F(PlayerLogic, AFileSlowToOpenShowsItsLengthOrWhyItFailedOnceKnown)
{
    add(3);
    engine.slow << file(1) << file(2);
    // File 2 is both slow and unopenable, so its failure shows only once the open is answered.
    engine.unopenable << file(2);
    engine.durations[file(1)] = 215.0;
    player.playEntry(1);
    EXPECT_EQ(face.nowPlaying, QStringLiteral("Current Song: /m/1 by Unknown"));
    EXPECT_EQ(face.rangeEnd, 0.0);
    player.tick(); // still opening: nothing has ended, nothing moves on
    EXPECT_EQ(player.currentEntry(), 1);
    EXPECT_EQ(engine.opens(), 1);
    // Answering the open is what brings the length to the face and starts playback.
    engine.answerOpen();
    EXPECT_EQ(face.rangeEnd, 215.0);
    EXPECT_EQ(engine.state, IMediaEngine::StatePlaying);

    player.playEntry(2);
    EXPECT_EQ(face.nowPlaying, QStringLiteral("Current Song: /m/2 by Unknown"));
    engine.answerOpen();
    EXPECT_EQ(face.nowPlaying, QStringLiteral("Cannot play (file not found): /m/2 by Unknown"));
    player.tick(); // passed over as any file that cannot be opened
    EXPECT_EQ(player.currentEntry(), 3);
    EXPECT_EQ(engine.state, IMediaEngine::StatePlaying);
}

TEST_F(PlayerLogic, EngineNoticeShowsForAWhileThenTheSongAgain)
{
    add(1);
    player.playEntry(1);
    engine.notices << QStringLiteral("No sound output: playing silently");
    player.tick();
    EXPECT_EQ(face.nowPlaying, QStringLiteral("No sound output: playing silently"));
    // The first tick and these kNoticeTicks - 1 more show the notice, and the tick after them
    // restores the song line.
    for (int i = 1; i < Player::kNoticeTicks; ++i)
        player.tick();
    EXPECT_EQ(face.nowPlaying, QStringLiteral("No sound output: playing silently"));
    player.tick();
    EXPECT_EQ(face.nowPlaying, QStringLiteral("Current Song: /m/1 by Unknown"));
}

TEST_F(PlayerLogic, TitleRotatesOneCharacterPerTick)
{
    player.setScrollTitle(true);
    player.setTitleText(QStringLiteral("abc"));
    QStringList titles;
    for (int i = 0; i < 3; ++i) {
        player.tick();
        titles << face.title;
    }
    // Each tick moves the first character to the end.
    EXPECT_EQ(titles, (QStringList{"bca", "cab", "abc"}));
    // A surrogate pair moves as one character, so the emoji is never split.
    player.setTitleText(QString::fromUtf8("\U0001F3B5x"));
    player.tick();
    EXPECT_EQ(face.title, QString::fromUtf8("x\U0001F3B5"));
}

TEST_F(PlayerLogic, ViewToggleAndClose)
{
    player.toggleCompact();
    EXPECT_EQ(face.height, Player::kCompactHeight);
    player.toggleCompact();
    EXPECT_EQ(face.height, Player::kFullHeight);
    // Any height other than the full one toggles to full, and only the full height toggles to
    // compact.
    face.height = 4000;
    player.toggleCompact();
    EXPECT_EQ(face.height, Player::kFullHeight);
    player.close();
    EXPECT_TRUE(face.closed);
}

TEST_F(PlayerLogic, SlidersDriveTheEngine)
{
    player.setVolume(-3000);
    EXPECT_EQ(engine.volume, -3000);
    player.setBalance(0);
    EXPECT_EQ(engine.balance, 0);

    // With no file the duration is 0, so any percentage seeks to 0.
    player.seekToPercent(50); // no file: duration 0
    EXPECT_EQ(engine.position, 0);

    add(2);
    engine.durations[file(1)] = 200;
    player.playEntry(1);
    player.seekToPercent(50);
    // 50 percent of the 200 s length is 100 s.
    EXPECT_EQ(engine.position, 100);
    player.seekToPercent(100);
    EXPECT_EQ(engine.position, 200);
    player.tick();
    engine.elapse(0.1); // at the end: the engine stops, and the tick moves on
    player.tick();
    EXPECT_EQ(player.currentEntry(), 2);
}

TEST(FormatTime, Examples)
{
    // Seconds are truncated (5.9 gives 0:05) and minutes never roll into hours (3725 gives 62:05);
    // a negative value shows its magnitude, NaN shows 0:00, and 1e300 is held to 35791394:07,
    // which is 2147483647 s, the largest 32-bit int.
    const struct
    {
        double s;
        const char *text;
    } cases[] = {
        {0, "0:00"},     {5.9, "0:05"},  {65, "1:05"},           {600.4, "10:00"},
        {3725, "62:05"}, {-7.5, "0:07"}, {1e300, "35791394:07"}, {std::numeric_limits<double>::quiet_NaN(), "0:00"}};
    for (const auto &c : cases)
        EXPECT_EQ(FormatTime(c.s), QString::fromLatin1(c.text)) << c.s;
}

} // namespace
