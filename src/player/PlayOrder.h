#pragma once

// Which entry comes next and which came before, by the play modes: repeat
// (off, the list, the track) and shuffle play. Needs no window; the player
// asks it whenever it moves on and when it tells the engine what follows.
//
// With both modes off the order is the list's: the next entry, none after
// the last; the previous one, the last before the first.
//
// Shuffle play takes every entry once in a random order (a round), then
// follows the repeat mode's end rule: off stops, the list starts a new round.
// The list's own order and numbers never change: each entry carries its turn
// in the round (PlaylistModel::shuffleTurn), so the order survives rows
// added (they are still to come), removed (they are gone from it), sorted
// and rebuilt (turns move with their entries). Previous walks back through
// the turns, that is the order actually played; Next after it walks forward
// again before it draws anything new.
//
// Repeat track plays the track again when it ends by itself; Next, Previous
// and passing over a file that cannot be played move as with repeat off.
//
// Entries are 1-based; 0 means none. UI thread only.

#include <QtGlobal>

#include <random>

class PlaylistModel;

enum class RepeatMode { Off = 0, List = 1, Track = 2 };

class PlayOrder
{
public:
    explicit PlayOrder(PlaylistModel &list);

    // Why the player moves on from the current entry.
    enum class Move {
        Skip, // Next, or passing over a file that cannot be played
        TrackEnded, // the track was heard to its end
    };

    RepeatMode repeat() const { return m_repeat; }
    void setRepeat(RepeatMode mode) { m_repeat = mode; }
    bool shuffle() const { return m_shuffle; }
    // Either way a new round begins: no entry has had its turn.
    void setShuffle(bool on);
    // Makes the random draws repeatable (tests); otherwise they differ per run.
    void seed(unsigned value) { m_random.seed(value); }

    // The entry to play after `current`; 0: none, the player stops. In
    // shuffle play the entry drawn takes its turn at once.
    int next(int current, Move why);
    // The entry to play for Previous. In shuffle play at the start of a round
    // that is `current` itself, from its start.
    int previous(int current);
    // What next(current, TrackEnded) will give, for the engine to open ahead;
    // 0 when nothing can be known yet (a new round). Asking again gives the
    // same entry until the player moves on or the list changes under it.
    int following(int current);
    // The player started `entry` by any way (a double click, Next, the engine
    // going on by itself): in shuffle play the order goes on from it, and an
    // entry without a turn takes the next one.
    void started(int entry);

private:
    int rows() const;
    // The entry whose turn is the smallest above `turn`, or the largest below it; 0 for none.
    int entryAfterTurn(int turn) const;
    int entryBeforeTurn(int turn) const;
    // An entry without a turn, drawn at random, not `avoid` unless it is the only one; 0 when all had theirs.
    int drawUnplayed(int avoid);
    // Gives `entry` the next turn (dropping a drawn-ahead entry's turn first).
    void giveTurn(int entry);
    // Turns are 16-bit: numbers them 1, 2, ... again in their order when the counter runs out.
    void renumberTurns();
    void newRound();

    PlaylistModel &m_list;
    RepeatMode m_repeat = RepeatMode::Off;
    bool m_shuffle = false;
    int m_cursor = 0; // the turn of the entry playing now; 0 before the round's first
    int m_lastTurn = 0; // the highest turn given this round
    int m_drawnAhead = 0; // the turn following() gave an entry the player has not started yet; 0: none
    std::mt19937 m_random{std::random_device{}()};
};
