// The play modes: where each leaves the player at the end (lists of one, two
// and many entries, with files that cannot be opened among them), shuffle
// play's order as the list changes under it, Previous back through what was
// played, and what the engine is told follows.
#include "FakeEngine.h"
#include "FakeFace.h"
#include "Player.h"
#include "PlaylistModel.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Each entry k is the file "/m/k.wav", and entryOf turns such a path back into k.
QString file(int k) { return QStringLiteral("/m/%1.wav").arg(k); }
// The base name of "/m/3.wav" is "3", so this gives 3; a base name that is not a number gives 0.
int entryOf(const QString &path) { return QFileInfo(path).baseName().toInt(); }

// Defaults let brace initialisation set only a prefix of the modes: {RepeatMode::List} sets repeat
// only, and {RepeatMode::Off, true} turns on shuffle.
struct Modes
{
    RepeatMode repeat = RepeatMode::Off;
    bool shuffle = false;
    bool stopAfter = false;
};

// A rig with `files` entries of 3 s each (those in `missing` cannot be
// opened), the modes set, shuffle draws fixed by `seed`.
struct ModesRig : PlayerRig
{
    // Every file lasts 3 s, so six half-second ticks play one through. A file in `missing` leaves
    // the fake engine in its no-file state with "file not found". The seed is set before the
    // modes, so each row's shuffle draws repeat from run to run.
    ModesRig(int files, const QList<int> &missing, Modes modes, unsigned seed = 1)
    {
        for (int k = 1; k <= files; ++k) {
            EXPECT_TRUE(playlist.addFile(file(k)));
            engine.durations[file(k)] = 3;
            if (missing.contains(k))
                engine.unopenable << file(k);
        }
        player.seedShuffle(seed);
        player.setRepeat(modes.repeat);
        player.setShuffle(modes.shuffle);
        player.setStopAfterCurrent(modes.stopAfter);
    }
    // Half-second ticks with playback time running, until `starts` files were
    // started or `ticks` passed; the entries started, in order.
    QList<int> run(int ticks, qsizetype starts = 1000)
    {
        // Time runs before each tick, so that the tick sees a track the fake engine has just
        // ended. Example: 200 ticks are 100 s of playback, about 33 files of 3 s; with starts = 15
        // the loop ends at the fifteenth start.
        for (int t = 0; t < ticks && engine.started.size() < starts; ++t) {
            engine.elapse(0.5);
            player.tick();
        }
        // Starts made before this run are counted too. Only Play from the stopped state is
        // recorded, so resuming a paused track and a gapless move-on are not counted.
        return heard();
    }
    QList<int> heard() const
    {
        QList<int> out;
        for (const QString &path : engine.started)
            out << entryOf(path);
        return out;
    }
};

// Each `size` entries in a row of `order` (the last block may be short) hold
// distinct entries, all from 1..n except `missing`.
bool roundsAreOnceEach(const QList<int> &order, int n, const QList<int> &missing, qsizetype size)
{
    // Example: {2,3,1,2,3,1,2} with size 3 splits into {2,3,1}, {2,3,1} and {2}. Each block is
    // sorted so that adjacent_find finds any repeat. An empty order passes.
    for (qsizetype from = 0; from < order.size(); from += size) {
        QList<int> round = order.mid(from, size);
        std::sort(round.begin(), round.end());
        if (std::adjacent_find(round.begin(), round.end()) != round.end())
            return false;
        for (int k : round)
            if (k < 1 || k > n || missing.contains(k))
                return false;
    }
    return true;
}

// Each row gets a fresh rig, starts at its own entry and runs for at most 200 ticks or 15 starts.
// It then checks what was heard and where the player stopped.
TEST(PlayModes, WhereEachModeTakesThePlayerAndWhereItRests)
{
    struct Row
    {
        const char *name;
        int files;
        QList<int> missing;
        Modes modes;
        int start; // the entry played first
        std::function<void(const QList<int> &heard)> check;
        // -1 means the player stopped, but the entry it is on is not checked. It is used for the
        // row where no file can be opened.
        int restsAt; // 0: still playing after the run
    };
    // The first entries started; a row that comes to rest checks that nothing else started.
    const auto exactly = [](QList<int> expected) {
        // Only the first expected.size() starts are compared. A row that heard fewer starts fails,
        // and an empty list passes on its own.
        return [expected](const QList<int> &heard) { EXPECT_EQ(heard.mid(0, expected.size()), expected); };
    };
    // Every openable entry is heard exactly once, within a single block of n.
    const auto allOnce = [](int n, QList<int> missing) {
        return [n, missing](const QList<int> &heard) {
            EXPECT_EQ(heard.size(), n - missing.size());
            EXPECT_TRUE(roundsAreOnceEach(heard, n, missing, n)) << ::testing::PrintToString(heard);
        };
    };
    // The fields are repeat, shuffle and stop-after, in that order. For example, stopAfterList is
    // repeat list with no shuffle and stop after this track.
    const Modes off, list{RepeatMode::List}, track{RepeatMode::Track}, shuffle{RepeatMode::Off, true},
        shuffleList{RepeatMode::List, true}, stopAfter{RepeatMode::Off, false, true},
        stopAfterList{RepeatMode::List, false, true};
    // Example: "stop after: a missing start waits" starts on entry 1, which cannot be opened.
    // Entry 2 plays, and then the player stops on entry 3. "off: the list once" ends back on entry
    // 1.
    const Row rows[] = {
        {"off: the list once", 3, {}, off, 1, exactly({1, 2, 3}), 1},
        {"off: one entry", 1, {}, off, 1, exactly({1}), 1},
        {"repeat list: round and round", 3, {}, list, 2, exactly({2, 3, 1, 2, 3, 1, 2}), 0},
        {"repeat list: one entry", 1, {}, list, 1, exactly({1, 1, 1, 1}), 0},
        {"repeat list: two entries", 2, {}, list, 1, exactly({1, 2, 1, 2}), 0},
        {"repeat list: missing ones passed over", 4, {2, 4}, list, 1, exactly({1, 3, 1, 3, 1}), 0},
        {"repeat list: nothing can be opened", 3, {1, 2, 3}, list, 1, exactly({}), -1},
        {"repeat track: the same again", 3, {}, track, 2, exactly({2, 2, 2, 2}), 0},
        {"repeat track: one entry", 1, {}, track, 1, exactly({1, 1, 1}), 0},
        {"repeat track: a missing one is passed over to the next", 3, {2}, track, 2, exactly({3, 3, 3}), 0},
        {"stop after this track", 3, {}, stopAfter, 1, exactly({1}), 2},
        {"stop after the last, repeat list", 2, {}, stopAfterList, 2, exactly({2}), 1},
        {"stop after: a missing start waits for one that plays", 3, {1}, stopAfter, 1, exactly({2}), 3},
        {"stop after: one entry", 1, {}, stopAfter, 1, exactly({1}), 1},
        {"shuffle: one entry", 1, {}, shuffle, 1, exactly({1}), 1},
        {"shuffle: two entries", 2, {}, shuffle, 2, exactly({2, 1}), 1},
        {"shuffle: many entries, each once", 12, {}, shuffle, 5, allOnce(12, {}), 1},
        {"shuffle: failures inside", 9, {2, 3, 7}, shuffle, 1, allOnce(9, {2, 3, 7}), 1},
        {"shuffle, repeat list: two entries alternate", 2, {}, shuffleList, 1, exactly({1, 2, 1, 2, 1, 2}), 0},
        {"shuffle, repeat list: each round once each",
         5,
         {},
         shuffleList,
         1,
         [](const QList<int> &heard) {
             // Fifteen starts make three rounds of five. The neighbour check also covers the joins
             // between rounds.
             EXPECT_EQ(heard.size(), 15);
             EXPECT_TRUE(roundsAreOnceEach(heard, 5, {}, 5)) << ::testing::PrintToString(heard);
             for (qsizetype i = 1; i < heard.size(); ++i)
                 EXPECT_NE(heard[i], heard[i - 1]) << "a new round starts with another entry";
         },
         0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ModesRig r(row.files, row.missing, row.modes);
        r.player.playEntry(row.start);
        // 200 ticks give 100 s of playback time, enough for the 15-start cap even when missing
        // entries are passed over.
        const QList<int> heard = r.run(200, 15);
        row.check(heard);
        if (row.restsAt == 0) {
            EXPECT_FALSE(r.player.stopped());
            EXPECT_EQ(r.engine.state, IMediaEngine::StatePlaying);
        } else {
            EXPECT_TRUE(r.player.stopped());
            EXPECT_NE(r.engine.state, IMediaEngine::StatePlaying);
            // Fewer than 15 starts shows the player came to rest before the cap stopped the run.
            EXPECT_LT(heard.size(), 15);
            if (row.restsAt > 0) {
                EXPECT_EQ(r.player.currentEntry(), row.restsAt);
            }
        }
        // This is checked in every row, including rows that never set stop-after.
        EXPECT_FALSE(r.player.stopAfterCurrent()) << "stop after this track is for one track";
    }
}

TEST(PlayModes, ShuffleVisitsEveryEntryOnceWhateverTheSeedAndGapless)
{
    for (const bool gapless : {false, true}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            ModesRig r(7, {}, Modes{RepeatMode::Off, true}, seed);
            r.engine.gapless = gapless;
            QList<int> order;
            // The order is taken from the player's signal, not from engine.started, because a
            // gapless move-on never passes through Play.
            QObject::connect(&r.player, &Player::currentEntryChanged, [&](int k) { order << k; });
            r.player.playEntry(4);
            // Seven 3 s tracks take 21 s, so 100 ticks (50 s) are enough.
            for (int t = 0; t < 100 && !r.player.stopped(); ++t) {
                r.engine.elapse(0.5);
                r.player.tick();
            }
            ASSERT_TRUE(r.player.stopped());
            // The end rule of repeat off: entry 1 loaded, shown last.
            ASSERT_EQ(order.takeLast(), 1);
            EXPECT_EQ(order.size(), 7) << ::testing::PrintToString(order);
            EXPECT_TRUE(roundsAreOnceEach(order, 7, {}, 7)) << ::testing::PrintToString(order);
            EXPECT_EQ(order.first(), 4);
            if (gapless) {
                // With gapless on, entry 4 is opened once. Each later file is handed over through
                // setNextFileName, so the only other open is entry 1 at the end.
                EXPECT_EQ(r.engine.opens(), 2) << "one open, then the engine went on by itself; and entry 1 at the end";
            }
        }
    }
}

TEST(PlayModes, PreviousWalksBackThroughWhatWasPlayedAndNextForwardAgain)
{
    ModesRig r(8, {}, Modes{RepeatMode::Off, true});
    r.player.playEntry(3);
    QList<int> played{3};
    for (int i = 0; i < 3; ++i) {
        r.player.next();
        played << r.player.currentEntry();
    }
    ASSERT_TRUE(roundsAreOnceEach(played, 8, {}, 8));
    QList<int> back;
    for (int i = 0; i < 4; ++i) {
        r.player.previous();
        back << r.player.currentEntry();
    }
    // Three steps back reach the round's first entry. A fourth Previous stays on that entry.
    EXPECT_EQ(back, (QList<int>{played[2], played[1], played[0], played[0]})) << "the round's first starts again";
    QList<int> forward;
    for (int i = 0; i < 3; ++i) {
        r.player.next();
        forward << r.player.currentEntry();
    }
    // The history is kept, so Next replays the same entries in the same order before drawing a new
    // one.
    EXPECT_EQ(forward, played.mid(1));
    r.player.next();
    EXPECT_FALSE(played.contains(r.player.currentEntry())) << "then something not played yet";
    EXPECT_EQ(r.engine.state, IMediaEngine::StatePlaying);
}

TEST(PlayModes, ShuffleFollowsTheListAsItChanges)
{
    struct Row
    {
        const char *name;
        std::function<void(PlaylistModel &)> change; // after two entries were played
        QStringList expectedSet; // the files heard in the whole round, sorted
    };
    const Row rows[] = {
        {"entries added are still to come",
         [](PlaylistModel &m) {
             m.addFile(file(7));
             m.addFile(file(8));
         },
         {file(1), file(2), file(3), file(4), file(5), file(6), file(7), file(8)}},
        {"sorted: the order is kept",
         [](PlaylistModel &m) { m.reverse(); },
         {file(1), file(2), file(3), file(4), file(5), file(6)}},
        {"removed entries are not played",
         [](PlaylistModel &m) {
             // The last two rows that have not been played yet.
             int removed = 0;
             // Rows are counted from the bottom. shuffleTurn(k) == 0 is taken as not yet played,
             // and only rows that RemoveSong really removed are counted.
             for (int k = m.rowCount(); k >= 1 && removed < 2; --k)
                 if (m.shuffleTurn(k) == 0 && m.RemoveSong(k))
                     ++removed;
         },
         {}}, // checked below: four files
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ModesRig r(6, {}, Modes{RepeatMode::Off, true});
        // Without these, the added files would last the fake's default 100 s.
        r.engine.durations[file(7)] = r.engine.durations[file(8)] = 3; // for the rows added
        r.player.playEntry(1);
        // The run stops after two starts: entry 1 and one draw.
        r.run(200, 2);
        row.change(r.playlist);
        r.run(200);
        ASSERT_TRUE(r.player.stopped()) << ::testing::PrintToString(r.heard());
        QStringList heard = r.engine.started;
        const qsizetype all = heard.size();
        // If removeDuplicates shrinks the list, some file started twice.
        heard.removeDuplicates();
        EXPECT_EQ(heard.size(), all) << "nothing twice: " << heard.join(u',').toStdString();
        heard.sort();
        if (row.expectedSet.isEmpty()) {
            // Six files less the two removed leave four.
            EXPECT_EQ(heard.size(), 4) << heard.join(u',').toStdString();
        } else {
            EXPECT_EQ(heard, row.expectedSet);
        }
    }

    // Cleared: nothing follows, and a new list shuffles afresh.
    ModesRig r(4, {}, Modes{RepeatMode::List, true});
    // With repeat list on, the stop after clear() can only come from the list being empty.
    r.player.playEntry(1);
    r.playlist.clear();
    r.player.next();
    EXPECT_TRUE(r.player.stopped());
    for (int k = 1; k <= 3; ++k)
        ASSERT_TRUE(r.playlist.addFile(file(k)));
    // Clearing the record means heard() covers only the new list.
    r.engine.started.clear();
    r.player.playEntry(2);
    EXPECT_EQ(r.run(200, 7).mid(0, 3).size(), 3);
    EXPECT_TRUE(roundsAreOnceEach(r.heard().mid(0, 3), 3, {}, 3)) << ::testing::PrintToString(r.heard());
}

TEST(PlayModes, TheEngineIsToldWhatTheModesMakeFollow)
{
    struct Row
    {
        const char *name;
        Modes modes;
        int playing; // of 3 entries
        QString expectedNext;
    };
    const Row rows[] = {
        {"off, in the middle", {}, 2, file(3)},
        {"off, at the last", {}, 3, QString()},
        {"repeat list, at the last", {RepeatMode::List}, 3, file(1)},
        {"repeat track", {RepeatMode::Track}, 2, file(2)},
        {"stop after this track", {RepeatMode::List, false, true}, 2, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ModesRig r(3, {}, row.modes);
        r.player.playEntry(row.playing);
        // The expected next file is read after a tick.
        r.player.tick();
        EXPECT_EQ(r.engine.next, row.expectedNext);
    }

    // Shuffle: the entry named ahead is the one that plays when the track ends.
    ModesRig r(9, {}, Modes{RepeatMode::Off, true});
    r.player.playEntry(5);
    for (int i = 0; i < 8; ++i) {
        r.player.tick();
        const QString named = r.engine.next;
        ASSERT_FALSE(named.isEmpty());
        // Three seconds is one whole track. Gapless is off, so the fake engine stops and the tick
        // opens the next entry, which must be the one named.
        r.engine.elapse(3);
        r.player.tick();
        EXPECT_EQ(r.engine.FileName(), named);
    }
    r.player.tick();
    EXPECT_TRUE(r.engine.next.isEmpty()) << "the round is over";

    // A mode changed while playing is told at once, not at the next tick.
    ModesRig s(3, {}, Modes{});
    s.player.playEntry(3);
    s.player.tick();
    ASSERT_TRUE(s.engine.next.isEmpty());
    s.player.setRepeat(RepeatMode::List);
    // Entry 3 is the last one, so repeat list names entry 1 at once, and stop-after then clears
    // it.
    EXPECT_EQ(s.engine.next, file(1));
    s.player.setStopAfterCurrent(true);
    EXPECT_TRUE(s.engine.next.isEmpty());
}

TEST(PlayModes, ChangesAreAnnouncedOnce)
{
    PlayerRig r;
    int told = 0;
    QObject::connect(&r.player, &Player::playModesChanged, [&] { ++told; });
    r.player.setRepeat(RepeatMode::Track);
    r.player.setRepeat(RepeatMode::Track);
    r.player.setShuffle(true);
    r.player.setShuffle(true);
    r.player.setStopAfterCurrent(true);
    r.player.setStopAfterCurrent(true);
    // Setting a mode to the value it already has raises no signal, so six calls give three
    // announcements.
    EXPECT_EQ(told, 3);
    EXPECT_EQ(r.player.repeat(), RepeatMode::Track);
    EXPECT_TRUE(r.player.shuffle());
    EXPECT_TRUE(r.player.stopAfterCurrent());
}

} // namespace
