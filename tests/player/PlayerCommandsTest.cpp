// The commands keys and desktop controls give beyond the click areas, chosen
// by the play state, and the signals they raise; and the window title that
// follows the current entry.

#include "FakeEngine.h"
#include "FakeFace.h"
#include "NowPlayingTitle.h"
#include "Player.h"
#include "PlaylistModel.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Start is the state the rig is put in before the command runs.
enum class Start { Empty, Stopped, Playing, Paused };

struct CommandRow
{
    const char *name;
    Start start;
    std::function<void(Player &)> command;
    // In these rows, state 2 is playing, 1 paused, 0 stopped and 6 the fake engine's initial
    // no-file state. The thumb is -1 until the player sets a position value.
    const char *expected; // state, current entry, position, thumb, and the engine calls the command made
};
// This lets gtest name a failing row instead of dumping its bytes.
void PrintTo(const CommandRow &row, std::ostream *os) { *os << row.name; }

// Each parameter gets a fresh PlayerRig, so no row sees another row's state.
class Commands : public testing::TestWithParam<CommandRow>, protected PlayerRig
{ };

TEST_P(Commands, RunTheClickAreaHandlerTheStateCallsFor)
{
    const CommandRow &row = GetParam();
    // Empty leaves both the playlist and the engine untouched.
    if (row.start != Start::Empty) {
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(playlist.addFile(QStringLiteral("/m/%1.wav").arg(i)));
        player.selectEntry(2); // entry 2 current and selected
        if (row.start != Start::Stopped) {
            player.playEntry(2);
            // Position 20 is the base for the seek rows. seekBy(10) gives 30, and seekBy(-5) while
            // paused gives 15. seekTo(500) is held to 100, the fake's length for files it has no
            // duration for.
            engine.position = 20;
        }
        if (row.start == Start::Paused)
            engine.Pause();
    }
    // Only the engine calls made by the command itself appear in the summary.
    const qsizetype before = engine.log.size();
    row.command(player);
    const QString summary = QStringLiteral("state=%1 current=%2 pos=%3 thumb=%4 calls=%5")
                                .arg(engine.state)
                                .arg(player.currentEntry())
                                .arg(engine.position)
                                .arg(face.value)
                                .arg(engine.log.mid(before).join(u','));
    EXPECT_EQ(summary.toStdString(), row.expected);
}

void play(Player &p) { p.play(); }
void pause(Player &p) { p.pause(); }
void playPause(Player &p) { p.playPause(); }

// Each instance is named after its row, which is why the row names are single CamelCase words.
INSTANTIATE_TEST_SUITE_P(
    Rows, Commands,
    testing::Values(
        CommandRow{"PlayEmpty", Start::Empty, play, "state=6 current=1 pos=0 thumb=-1 calls="},
        CommandRow{"PlayStoppedStartsTheSelectedEntry", Start::Stopped, play,
                   "state=2 current=2 pos=0 thumb=-1 calls=open /m/2.wav,play"},
        CommandRow{"PlayWhilePlayingDoesNothing", Start::Playing, play, "state=2 current=2 pos=20 thumb=-1 calls="},
        CommandRow{"PlayPausedResumes", Start::Paused, play, "state=2 current=2 pos=20 thumb=-1 calls=play"},
        CommandRow{"PausePlaying", Start::Playing, pause, "state=1 current=2 pos=20 thumb=-1 calls=pause"},
        CommandRow{"PausePausedStaysPaused", Start::Paused, pause, "state=1 current=2 pos=20 thumb=-1 calls="},
        CommandRow{"PauseStoppedDoesNothing", Start::Stopped, pause, "state=0 current=2 pos=0 thumb=-1 calls="},
        CommandRow{"PlayPausePlaying", Start::Playing, playPause, "state=1 current=2 pos=20 thumb=-1 calls=pause"},
        CommandRow{"PlayPausePaused", Start::Paused, playPause, "state=2 current=2 pos=20 thumb=-1 calls=play"},
        CommandRow{"PlayPauseStopped", Start::Stopped, playPause,
                   "state=2 current=2 pos=0 thumb=-1 calls=open /m/2.wav,play"},
        CommandRow{"PlayPauseEmpty", Start::Empty, playPause, "state=6 current=1 pos=0 thumb=-1 calls="},
        CommandRow{"SeekForward", Start::Playing, [](Player &c) { c.seekBy(10); },
                   "state=2 current=2 pos=30 thumb=30 calls=seek 30"},
        CommandRow{"SeekBackPastTheStartStopsAtZero", Start::Playing, [](Player &c) { c.seekBy(-100); },
                   "state=2 current=2 pos=0 thumb=0 calls=seek 0"},
        CommandRow{"SeekWhilePaused", Start::Paused, [](Player &c) { c.seekBy(-5); },
                   "state=1 current=2 pos=15 thumb=15 calls=seek 15"},
        CommandRow{"SeekToPastTheEndStopsAtTheEnd", Start::Playing, [](Player &c) { c.seekTo(500); },
                   "state=2 current=2 pos=100 thumb=100 calls=seek 100"},
        CommandRow{"SeekStoppedDoesNothing", Start::Stopped, [](Player &c) { c.seekBy(10); },
                   "state=0 current=2 pos=0 thumb=-1 calls="}),
    [](const testing::TestParamInfo<CommandRow> &info) { return std::string(info.param.name); });

// What the player announces: whoever asked (a key, the desktop, the window,
// the end of a track), the same signals follow, so nothing that shows the
// state needs to watch the controls.
TEST(PlayerSignals, TellEachChangeOnceWhoeverCausedIt)
{
    PlayerRig r;
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(r.playlist.addFile(QStringLiteral("/m/%1.wav").arg(i)));
    QStringList told;
    QObject::connect(&r.player, &Player::currentEntryChanged,
                     [&](int k) { told << QStringLiteral("entry %1").arg(k); });
    QObject::connect(&r.player, &Player::stateChanged, [&](int s) { told << QStringLiteral("state %1").arg(s); });
    QObject::connect(&r.player, &Player::positionJumped, [&](double s) { told << QStringLiteral("jump %1").arg(s); });
    QObject::connect(&r.player, &Player::volumeChanged, [&](int v) { told << QStringLiteral("volume %1").arg(v); });
    // Each step clears the record, runs the action and returns the signals it raised, joined with
    // commas.
    const auto step = [&](const std::function<void()> &what) {
        told.clear();
        what();
        return told.join(u',').toStdString();
    };
    EXPECT_EQ(step([&] { r.player.playEntry(2); }), "entry 2,state 2");
    EXPECT_EQ(step([&] { r.player.play(); }), "");
    EXPECT_EQ(step([&] { r.player.pause(); }), "state 1");
    EXPECT_EQ(step([&] { r.player.seekTo(30); }), "jump 30");
    // From 30, seeking 500 forward stops at the track's 100 s.
    EXPECT_EQ(step([&] { r.player.seekBy(500); }), "jump 100"); // kept within the track
    EXPECT_EQ(step([&] { r.player.playPause(); }), "state 2");
    EXPECT_EQ(step([&] { r.player.setVolume(-500); }), "volume -500");
    // Setting the same volume again announces nothing.
    EXPECT_EQ(step([&] { r.player.setVolume(-500); }), "");
    // The track ends by itself: the tick moves on to the next entry, still playing.
    EXPECT_EQ(step([&] {
                  // Two hundred seconds run past the 100 s track, so the engine stops. The tick
                  // then moves on to entry 3, and only the entry change is announced, since
                  // playback stays on.
                  r.engine.elapse(200);
                  r.player.tick();
              }),
              "entry 3");
    EXPECT_EQ(step([&] { r.player.stop(); }), "state 0");
    EXPECT_EQ(step([&] { r.player.tick(); }), "");
    // A file slow to open announces its entry again once its length is known.
    r.engine.slow << QStringLiteral("/m/1.wav");
    EXPECT_EQ(step([&] { r.player.playEntry(1); }), "entry 1,state 2");
    // answerOpen runs the player's opened callback, which announces the entry again.
    EXPECT_EQ(step([&] { r.engine.answerOpen(); }), "entry 1");
}

struct TitleRow
{
    const char *name;
    QString title, artist;
    QString expected;
};
void PrintTo(const TitleRow &row, std::ostream *os) { *os << row.name; }

class TitleText : public testing::TestWithParam<TitleRow>
{ };

TEST_P(TitleText, JoinsWhatThereIs)
{
    EXPECT_EQ(nowPlayingTitle(GetParam().title, GetParam().artist).toStdString(), GetParam().expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TitleText,
    testing::Values(TitleRow{"Both", QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Song - Band")},
                    TitleRow{"NoArtist", QStringLiteral("Song"), QString(), QStringLiteral("Song")},
                    TitleRow{"NoTitle", QString(), QStringLiteral("Band"), QStringLiteral("Band")},
                    TitleRow{"Neither", QString(), QString(), QStringLiteral("Velmora Player")},
                    TitleRow{"UpToTheFirstNul", QString::fromUtf8("Song\0junk", 9), QStringLiteral("Band"),
                             QStringLiteral("Song - Band")}),
    [](const testing::TestParamInfo<TitleRow> &info) { return std::string(info.param.name); });

class WindowTitle : public testing::Test, protected PlayerRig
{
protected:
};

TEST_F(WindowTitle, FollowsTheCurrentEntryAndRotatesOnlyWhenScrolling)
{
    EXPECT_EQ(player.titleText(), QStringLiteral("Velmora Player"));
    ASSERT_TRUE(playlist.addFile(QStringLiteral("/m/a.wav")));
    ASSERT_TRUE(playlist.addFile(QStringLiteral("/m/b.wav")));
    player.selectEntry(1);
    // The entry has no tags, so its title is the path without the extension and the artist shows
    // as "Unknown".
    EXPECT_EQ(player.titleText(), QStringLiteral("/m/a - Unknown"));
    EXPECT_EQ(face.title, QStringLiteral("/m/a - Unknown"));
    player.tick(); // not scrolling: the tick leaves the title alone
    EXPECT_EQ(face.title, QStringLiteral("/m/a - Unknown"));

    player.setScrollTitle(true);
    player.selectEntry(2);
    // With scrolling on, selecting an entry does not set the title.
    EXPECT_EQ(face.title, QStringLiteral("/m/a - Unknown")) << "a rotating title is the tick's to set";
    player.tick();
    // One tick rotates the text by one character, moving the leading "/" to the end.
    EXPECT_EQ(face.title, QStringLiteral("m/b - Unknown/"));
}

} // namespace
