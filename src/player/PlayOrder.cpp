/*
 * Chooses the next, previous and look-ahead entries from the repeat and shuffle modes. In shuffle
 * play each entry's turn is stored in the playlist model, and three counters follow the round:
 * m_cursor is the turn playing now, m_lastTurn the highest given, and m_drawnAhead a turn that
 * following() reserved but that has not been started. next() and following() reuse an entry
 * already holding a later turn before drawing an unplayed one at random; started() moves the
 * cursor, and newRound() clears every turn.
 */
#include "PlayOrder.h"

#include "PlaylistModel.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {
// Turns are kept within 16 bits, so giveTurn renumbers them before one would pass this.
constexpr int kMaxTurn = std::numeric_limits<quint16>::max();
}

PlayOrder::PlayOrder(PlaylistModel &list) : m_list(list) { }

int PlayOrder::rows() const { return m_list.rowCount(); }

void PlayOrder::setShuffle(bool on)
{
    m_shuffle = on;
    newRound();
}

void PlayOrder::newRound()
{
    m_list.clearShuffleTurns();
    m_cursor = 0;
    m_lastTurn = 0;
    m_drawnAhead = 0;
}

int PlayOrder::next(int current, Move why)
{
    const int n = rows();
    // Repeat track holds only on a natural end, and only for an entry still in the list; Skip
    // falls through to the usual order.
    if (why == Move::TrackEnded && m_repeat == RepeatMode::Track && current >= 1 && current <= n)
        return current;
    if (!m_shuffle) {
        if (current < n)
            return current + 1;
        // Past the last entry this wraps to 1 with repeat list and gives 0 otherwise; an empty
        // list always gives 0.
        return m_repeat == RepeatMode::List && n > 0 ? 1 : 0;
    }
    // An entry already holding a later turn, reached again after walking back with previous() or
    // drawn by following(), is played before anything new is drawn.
    if (const int ahead = entryAfterTurn(m_cursor)) {
        started(ahead);
        return ahead;
    }
    int drawn = drawUnplayed(0);
    if (drawn == 0) {
        // Every entry had its turn: the round is over.
        newRound();
        if (m_repeat != RepeatMode::List)
            return 0;
        // With entries 1 to 3 all played and current 3, the new round draws 1 or 2; with a single
        // entry, drawUnplayed falls back to that entry itself.
        drawn = drawUnplayed(current); // the new round does not start with the one just heard
    }
    if (drawn != 0)
        started(drawn);
    return drawn;
}

int PlayOrder::previous(int current)
{
    if (!m_shuffle)
        return current == 1 ? rows() : current - 1;
    if (const int before = entryBeforeTurn(m_cursor)) {
        // The cursor moves back with it, so next() walks forward through the same turns again.
        m_cursor = m_list.shuffleTurn(before);
        return before;
    }
    return current;
}

int PlayOrder::following(int current)
{
    const int n = rows();
    if (m_repeat == RepeatMode::Track && current >= 1 && current <= n)
        return current;
    if (!m_shuffle) {
        if (current >= 1 && current < n)
            return current + 1;
        return m_repeat == RepeatMode::List && n > 0 ? 1 : 0;
    }
    if (const int ahead = entryAfterTurn(m_cursor))
        return ahead;
    const int drawn = drawUnplayed(0);
    if (drawn == 0)
        return 0; // a new round is drawn when it begins
    // The draw takes its turn now and is recorded as drawn ahead, so that giveTurn can take the
    // turn back if a different entry is started.
    giveTurn(drawn);
    m_drawnAhead = m_lastTurn;
    return drawn;
}

void PlayOrder::started(int entry)
{
    if (!m_shuffle || entry < 1 || entry > rows())
        return;
    if (m_list.shuffleTurn(entry) == 0)
        giveTurn(entry);
    m_cursor = m_list.shuffleTurn(entry);
    // Starting the drawn-ahead entry uses up its reservation, so it must no longer be given back.
    if (m_cursor == m_drawnAhead)
        m_drawnAhead = 0;
}

void PlayOrder::giveTurn(int entry)
{
    if (m_drawnAhead != 0) {
        // The entry drawn ahead was not started: it goes back among those to come.
        if (const int ahead = entryAfterTurn(m_drawnAhead - 1); m_list.shuffleTurn(ahead) == m_drawnAhead)
            m_list.setShuffleTurn(ahead, 0);
        if (m_lastTurn == m_drawnAhead)
            --m_lastTurn;
        m_drawnAhead = 0;
    }
    if (m_lastTurn >= kMaxTurn)
        renumberTurns();
    m_list.setShuffleTurn(entry, ++m_lastTurn);
}

void PlayOrder::renumberTurns()
{
    std::vector<std::pair<int, int>> turned; // (turn, entry)
    for (int k = 1; k <= rows(); ++k)
        if (const int t = m_list.shuffleTurn(k))
            turned.emplace_back(t, k);
    std::sort(turned.begin(), turned.end());
    int cursor = 0;
    for (std::size_t i = 0; i < turned.size(); ++i) {
        // Turns 3, 7 and 9 with the cursor at 7 become 1, 2 and 3, with the cursor at 2.
        if (turned[i].first <= m_cursor)
            cursor = int(i) + 1;
        m_list.setShuffleTurn(turned[i].second, int(i) + 1);
    }
    m_cursor = cursor;
    m_lastTurn = int(turned.size());
}

int PlayOrder::entryAfterTurn(int turn) const
{
    int best = 0, bestTurn = 0;
    for (int k = 1; k <= rows(); ++k) {
        const int t = m_list.shuffleTurn(k);
        if (t > turn && (best == 0 || t < bestTurn))
            best = k, bestTurn = t;
    }
    return best;
}

int PlayOrder::entryBeforeTurn(int turn) const
{
    int best = 0, bestTurn = 0;
    for (int k = 1; k <= rows(); ++k) {
        const int t = m_list.shuffleTurn(k);
        if (t != 0 && t < turn && t > bestTurn)
            best = k, bestTurn = t;
    }
    return best;
}

int PlayOrder::drawUnplayed(int avoid)
{
    int count = 0;
    for (int k = 1; k <= rows(); ++k)
        count += m_list.shuffleTurn(k) == 0 && k != avoid;
    // When only `avoid` is left unplayed it is returned; otherwise 0 ends the round.
    if (count == 0)
        return m_list.shuffleTurn(avoid) == 0 && avoid >= 1 && avoid <= rows() ? avoid : 0;
    // The pick is uniform among the unplayed entries; the loop below counts down to the pick-th of
    // them in list order.
    int pick = std::uniform_int_distribution<int>(0, count - 1)(m_random);
    for (int k = 1; k <= rows(); ++k) {
        if (m_list.shuffleTurn(k) == 0 && k != avoid && pick-- == 0)
            return k;
    }
    return 0;
}
