/*
 * Builds windows through the Window fixture and checks their layout, start-up, shut-down saving,
 * transport controls, playlist files and background jobs. Most tests run on the fixture's scripted
 * engine and inspect its state and call log. Others run the real MediaPlayer on a silent output,
 * playing short WAV tones that writeTone makes with libsndfile. Tests that must keep the window's
 * 500 ms timer out of a check stop Timer1 after Form_Load. Tests that need the timer or a worker
 * thread to act wait with QTest::qWait or qWaitFor instead. Files the window writes into the
 * install folder are read back with readAll.
 */
#include "WindowFixture.h"

#include "ClickArea.h"
#include "HCSSlider.h"
#include "MediaPlayer.h"
#include "NullAudioOutput.h"
#include "Player.h"
#include "PlaylistModel.h"
#include "frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <sndfile.h>

namespace {

// A check of the window's contract: where each control sits, and its fixed
// captions and ranges. The places are written out in client pixels rather
// than read from Layout.h, so that a control moves only when this list is
// changed with it, on purpose.
using WindowContract = Window;

TEST_F(WindowContract, ControlsKeepTheirPlacesCaptionsAndRanges)
{
    auto w = makeWindow(install);
    const frmMain::Controls &ui = w->controls();
    EXPECT_EQ(w->width(), 511);
    EXPECT_EQ(w->height(), 346);
    // Positions are in client pixels (twips / 15); the client starts below the frame line.
    const struct
    {
        QWidget *control;
        QRect rect;
    } cases[] = {
        {ui.HCSSlider1, {0, 160, 497, 17}}, {ui.Label3, {216, 4, 161, 17}},   {ui.Label4, {48, 24, 17, 17}},
        {ui.Label5, {176, 320, 33, 17}},    {ui.Label6, {240, 320, 41, 17}},  {ui.Label7, {296, 320, 41, 17}},
        {ui.Slider3, {80, 320, 65, 9}},     {ui.Slider1, {424, 320, 49, 9}},  {ui.Label8, {16, 312, 41, 17}},
        {ui.Label9, {376, 312, 41, 17}},    {ui.Label10, {424, 88, 49, 25}},  {ui.Label1, {120, 48, 249, 25}},
        {ui.Label2, {160, 80, 177, 17}},    {ui.Label11, {336, 120, 17, 17}}, {ui.Label12, {112, 120, 25, 17}},
        {ui.Label13, {152, 120, 25, 17}},   {ui.Label14, {184, 120, 25, 17}}, {ui.lstPlayList1, {8, 192, 497, 121}},
        {ui.Label16, {200, 176, 281, 17}},  {ui.imgNext, {368, 120, 25, 17}},
    };
    // Each failure is labelled with the control's accessible name, so a mismatch says which
    // control moved.
    for (const auto &c : cases)
        EXPECT_EQ(c.control->geometry(), c.rect) << c.control->accessibleName().toStdString();
    EXPECT_EQ(ui.Label3->text(), QStringLiteral("Velmora Player"));
    EXPECT_EQ(ui.Label16->text(), QStringLiteral("For compact Player push big button with on right hand side"));
    EXPECT_EQ(ui.Label5->text(), QStringLiteral("Open"));
    EXPECT_EQ(ui.Slider3->minimum(), -3000);
    EXPECT_EQ(ui.Slider1->maximum(), 3000);
    EXPECT_EQ(ui.Slider1->pageStep(), 5);
    EXPECT_EQ(ui.Timer1->interval(), 500);
    // Timer1 is idle until Form_Load starts it.
    EXPECT_FALSE(ui.Timer1->isActive());
    w->Form_Load();
    EXPECT_TRUE(ui.Timer1->isActive());
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(Window, FormLoadAsksOnceStoresTheFolderAndSetsTheEngine)
{
    auto w = makeWindow(install);
    // Form_Load asks for the install folder through the fixture's inputBox, which answers with
    // install.
    w->Form_Load();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Enter the FULL path where MP3 Player is installed|Quorvath"));
    // The answer gets a trailing separator, and the skin folder starts as the same folder.
    EXPECT_EQ(w->installPath(), install + u'/');
    EXPECT_EQ(w->skinPath(), install + u'/');
    EXPECT_FALSE(engine->option(1017));
    EXPECT_TRUE(engine->option(1018));
    EXPECT_TRUE(engine->option(1107));
    EXPECT_EQ(engine->volume, 0);
    EXPECT_EQ(w->iCurrentSong(), 1);
    EXPECT_TRUE(w->bStopped());
    EXPECT_EQ(w->playlistFontColor(), -1);
    EXPECT_EQ(w->otherFontColor(), -1);

    // A second window on the same store uses the folder the first stored, so it asks nothing and
    // its different answer is never used.
    auto again = makeWindow(QStringLiteral("/elsewhere"));
    again->Form_Load();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(again->installPath(), install + u'/');
}

TEST_F(Window, AnswerEndingInTheSeparatorStaysAsItIs)
{
    // An answer that already ends in / gets no second one.
    auto w = makeWindow(install + u'/');
    w->Form_Load();
    EXPECT_EQ(w->installPath(), install + u'/');
}

TEST_F(Window, ShutDownWithStartValuesWritesNothingAndRemovesAStaleSettingsFile)
{
    auto w = makeWindow(install);
    w->Form_Load();
    w->playlist().addFile(QStringLiteral("/m/a.wav"));
    // A skin.ini present before closing is stale: closing with start values removes it, and no
    // playlist is written although one entry was added.
    QFile stale(install + QStringLiteral("/skin.ini"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    w->close();
    EXPECT_FALSE(QFile::exists(install + QStringLiteral("/skin.ini")));
    EXPECT_FALSE(QFile::exists(install + QStringLiteral("/playlist.mpl")));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Window, ShutDownSavesWhatItsFlagsAsk)
{
    auto w = makeWindow(install);
    w->Form_Load();
    w->playlist().addFile(QStringLiteral("/m/a.wav"));
    w->playlist().addFile(QStringLiteral("/m/b.mid"));
    // With both save flags on, closing writes the playlist and skin.ini into the install folder.
    w->bSavePlaylist = true;
    w->bSaveSettings = true;
    w->controls().Slider1->setValue(-700);
    w->setPlaylistBackColor(255);
    // Calling the signal emits it directly; the window closes from its handler.
    w->controls().Label4->clicked(); // the close area
    EXPECT_FALSE(w->isVisible());
    // One path per line, each ending in \r\n, in list order.
    EXPECT_EQ(readAll(install + QStringLiteral("/playlist.mpl")), QByteArray("/m/a.wav\r\n/m/b.mid\r\n"));
    const QByteArray ini = readAll(install + QStringLiteral("/skin.ini"));
    // skin.ini is lines of value then //label; the checks pin its first line, some middle lines
    // and its last two, the last with an empty title.
    EXPECT_TRUE(ini.startsWith("-2147483640 //Playlist Font Color\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("\r\n255 //Playlist Background Color\r\n"));
    EXPECT_TRUE(ini.contains("\r\n0 //All Other Background Color\r\n"));
    EXPECT_TRUE(ini.contains("\r\nTrue //Save Playlist\r\nTrue //Save Settings\r\n"));
    EXPECT_TRUE(ini.endsWith("\r\n-700 //Volume\r\n //Player Title\r\n"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Window, ShutDownFailuresAreReportedOnceAndTheWindowStillCloses)
{
    // Folders where the two files should go: neither can be written.
    ASSERT_TRUE(QDir(install).mkpath(QStringLiteral("playlist.mpl/x")));
    // A folder already sitting at each file's name means neither file can be opened for writing.
    ASSERT_TRUE(QDir(install).mkpath(QStringLiteral("skin.ini/x")));
    auto w = makeWindow(install);
    w->Form_Load();
    w->bSavePlaylist = true;
    w->bSaveSettings = true;
    w->show();
    w->close();
    EXPECT_FALSE(w->isVisible());
    // Both failures arrive in one error naming both files.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("playlist.mpl")));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("skin.ini")));
}

TEST_F(Window, TransportClickAreasDriveThePlayer)
{
    auto w = makeWindow(install);
    for (const char *f : {"/m/1.wav", "/m/2.wav", "/m/3.wav"})
        w->playlist().addFile(QString::fromLatin1(f));
    w->selectRow(2);
    // Label12 plays the selected row; with no tag to read, the title is the path without extension
    // and the artist is Unknown.
    QTest::mouseClick(w->controls().Label12, Qt::LeftButton);
    EXPECT_EQ(engine->FileName(), QStringLiteral("/m/2.wav"));
    EXPECT_EQ(engine->state, IMediaEngine::StatePlaying);
    EXPECT_EQ(w->controls().Label1->text(), QStringLiteral("Current Song: /m/2 by Unknown"));
    // imgNext moves to song 3 and selects its row as well.
    QTest::mouseClick(w->controls().imgNext, Qt::LeftButton);
    EXPECT_EQ(w->iCurrentSong(), 3);
    EXPECT_EQ(w->selectedRow(), 3);
    QTest::mouseClick(w->controls().Label13, Qt::LeftButton);
    EXPECT_EQ(engine->state, IMediaEngine::StatePaused);
    QTest::mouseClick(w->controls().Label14, Qt::LeftButton);
    EXPECT_TRUE(w->bStopped());
    // Label11 steps back one song.
    QTest::mouseClick(w->controls().Label11, Qt::LeftButton);
    EXPECT_EQ(w->iCurrentSong(), 2);
    // Label10 toggles compact view: 346 pixels high to 158 and back.
    QTest::mouseClick(w->controls().Label10, Qt::LeftButton);
    EXPECT_EQ(w->height(), 158);
    QTest::mouseClick(w->controls().Label10, Qt::LeftButton);
    EXPECT_EQ(w->height(), 346);

    engine->position = 65.2;
    w->player().tick();
    // 65.2 s shows as 1:05; 1:40 is the length the fake engine reports for this file.
    EXPECT_EQ(w->controls().Label2->text(), QStringLiteral("Playing                 1:05/1:40"));
    // The position slider holds seconds unrounded.
    EXPECT_DOUBLE_EQ(w->controls().HCSSlider1->value(), 65.2);

    w->controls().Slider3->setValue(-3000);
    // Slider values go straight to the engine: Slider3 to volume, Slider1 to balance.
    EXPECT_EQ(engine->volume, -3000);
    w->controls().Slider1->setValue(1200);
    EXPECT_EQ(engine->balance, 1200);
}

TEST_F(Window, OpenAddsAFileOrLoadsAPlaylistAndReportsUnreadableOnes)
{
    auto w = makeWindow(install);
    // An upper-case .WAV is accepted; notes.txt is refused, so one row remains.
    nextOpen = QStringLiteral("/m/song.WAV");
    w->Label5_Click();
    nextOpen = QStringLiteral("/m/notes.txt");
    w->Label5_Click();
    EXPECT_EQ(w->playlist().rowCount(), 1);

    const QString list = dir.filePath("party.MPL");
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The blank line and the .txt line are skipped, so the list adds one entry.
    f.write("/m/x.mid\r\n\r\n/m/y.txt\r\n");
    f.close();
    nextOpen = list;
    w->Label5_Click();
    EXPECT_EQ(w->playlist().rowCount(), 2);
    EXPECT_EQ(w->iCurrentSong(), 1); // entry 1 made current
    // The first entry is opened in the engine.
    EXPECT_EQ(engine->FileName(), QStringLiteral("/m/song.WAV"));

    nextSave = dir.filePath("out.mpl");
    w->Label7_Click();
    EXPECT_EQ(readAll(nextSave), QByteArray("/m/song.WAV\r\n/m/x.mid\r\n"));
    // Saving into a folder that does not exist reports one error.
    nextSave = dir.filePath("no/such/dir/out.mpl");
    w->Label7_Click();
    EXPECT_EQ(errors.size(), 1);
    // Label6 clears the list.
    w->Label6_Click();
    EXPECT_EQ(w->playlist().rowCount(), 0);
}

TEST_F(Window, NulPaddingOfTagFieldsIsKeptButNotShown)
{
    const QString path = dir.filePath("padded.mp3");
    QByteArray tag("TAG");
    // A tagger left "old" behind the title's terminator.
    tag += QByteArray("Title\0old", 9).leftJustified(30, '\0') + QByteArray("Band").leftJustified(30, '\0');
    // Album 30, year 4 and comment 30 bytes, all NUL, then a zero last byte: 128 bytes with "TAG".
    tag += QByteArray(30 + 4 + 30, '\0') + char(0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 1000 bytes of filler stand before the tag at the end of the file.
    f.write(QByteArray(1000, '\x55') + tag);
    f.close();
    auto w = makeWindow(install);
    ASSERT_TRUE(w->playlist().addFile(path));
    // The model keeps all 30 characters, NULs included.
    EXPECT_EQ(w->playlist().title(1),
              QStringLiteral("Title") + QChar(u'\0') + QStringLiteral("old") + QString(21, QChar(u'\0')));
    // The list's display text stops at the first NUL.
    EXPECT_EQ(w->playlist().index(0, 1).data().toString(), QStringLiteral("Title"));
    w->player().selectEntry(1);
    EXPECT_EQ(w->controls().Label1->text(), QStringLiteral("Current Song: Title by Band"));
}

// Writes a short mono 16-bit WAV of `seconds` of a 440 Hz tone.
void writeTone(const QString &path, double seconds)
{
    // A zeroed SF_INFO with rate, channels and format set is what sf_open takes for writing.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    // A fatal assertion in a void helper returns from the helper only; the calling test carries
    // on.
    ASSERT_NE(f, nullptr);
    // Whole samples only: 2.2 s at 44100 Hz gives 97020.
    std::vector<short> samples(std::size_t(seconds * 44100));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = short(8000 * std::sin(2 * M_PI * 440 * double(i) / 44100));
    sf_write_short(f, samples.data(), sf_count_t(samples.size()));
    sf_close(f);
}

TEST_F(Window, RealEngineMovesToTheNextFileWhenOneEnds)
{
    const QString a = dir.filePath("a.wav"), b = dir.filePath("b.wav");
    writeTone(a, 2.2);
    writeTone(b, 3.0);
    // realEngineWindow has already run Form_Load, so Timer1 is ticking.
    auto w = realEngineWindow({a, b});
    w->player().playEntry(1);
    ASSERT_EQ(w->MediaPlayer1().PlayState(), IMediaEngine::StatePlaying);
    QElapsedTimer clock;
    clock.start();
    // Waits at most 8 s for the timer to reach song 2, letting the event loop run in 50 ms steps.
    while (w->iCurrentSong() != 2 && clock.elapsed() < 8000)
        QTest::qWait(50); // the window's own timer ticks meanwhile
    EXPECT_EQ(w->iCurrentSong(), 2);
    EXPECT_EQ(w->MediaPlayer1().FileName(), b);
    EXPECT_EQ(w->MediaPlayer1().PlayState(), IMediaEngine::StatePlaying);
    // The timer moves on once the position rounds to the whole seconds of
    // the length (2 of 2.2 s), so between 1.5 s and the end plus a tick.
    EXPECT_GE(clock.elapsed(), 1400);
    // The upper bound leaves room for the 2.2 s file plus timer ticks on a loaded machine.
    EXPECT_LT(clock.elapsed(), 3500);
}

// A drag of the position thumb: the first move seeks at once, the rest of a
// burst ends in one seek to where the thumb was left.
TEST_F(Window, ThumbDragCoalescesSeeksAndTheLastOneWins)
{
    auto w = makeWindow(install);
    w->playlist().addFile(QStringLiteral("/m/1.wav"));
    // The fake engine gives this file a 200 s length.
    engine->durations[QStringLiteral("/m/1.wav")] = 200;
    w->player().playEntry(1);
    // The log is cleared so only seeks from the drag are compared.
    engine->log.clear();
    for (int percent = 1; percent <= 40; ++percent) {
        // Values 2 to 80 in steps of 2, each followed by Moved as a drag would emit.
        w->controls().HCSSlider1->setValue(2.0 * percent);
        emit w->controls().HCSSlider1->Moved();
    }
    // Only the first move seeks at once, to 2; the other 39 wait.
    EXPECT_EQ(engine->log, QStringList{QStringLiteral("seek 2")});
    // Three seek intervals give the pending seek time to fire once.
    QTest::qWait(frmMain::kSeekIntervalMs * 3);
    EXPECT_EQ(engine->log, (QStringList{QStringLiteral("seek 2"), QStringLiteral("seek 80")}));
}

// Entries that cannot be played and files shorter than a second, through the
// window's own timer and the real engine: the short files play, the missing
// ones are passed over, and the player comes to rest.
TEST_F(Window, RealEngineAdvanceComesToRest)
{
    const QString shortA = dir.filePath("a.wav"), shortB = dir.filePath("b.wav");
    writeTone(shortA, 0.4);
    writeTone(shortB, 0.6);
    // Missing files at rows 1 and 3 sit around the two short tones.
    auto w = realEngineWindow({dir.filePath("gone.wav"), shortA, dir.filePath("gone.mp3"), shortB});
    const frmMain::Controls &ui = w->controls();
    w->player().playEntry(1);
    // The first entry is missing, so its failure is shown at once.
    EXPECT_TRUE(ui.Label1->text().startsWith(QStringLiteral("Cannot play (file not found): ")))
        << ui.Label1->text().toStdString();

    QStringList played;
    QElapsedTimer clock;
    clock.start();
    // Ends at rest, stopped and back at song 1, or after 8 s.
    while (clock.elapsed() < 8000 && !(w->bStopped() && w->iCurrentSong() == 1)) {
        // Each file is recorded once, the first time it is seen playing.
        if (w->MediaPlayer1().PlayState() == IMediaEngine::StatePlaying
            && !played.contains(w->MediaPlayer1().FileName()))
            played << w->MediaPlayer1().FileName();
        QTest::qWait(10);
    }
    EXPECT_EQ(played, (QStringList{shortA, shortB}));
    ASSERT_TRUE(w->bStopped());
    // At rest: two more ticks change nothing.
    QTest::qWait(1100);
    EXPECT_EQ(w->iCurrentSong(), 1);
    EXPECT_NE(w->MediaPlayer1().PlayState(), IMediaEngine::StatePlaying);
    EXPECT_TRUE(ui.Label2->text().startsWith(QStringLiteral("No file selected"))) << ui.Label2->text().toStdString();
}

} // namespace

namespace {

// Opening a playlist file appends it; a song that plays or is paused goes on
// as it was, and only a stopped player makes the first entry current.
TEST_F(Window, OpeningAPlaylistWhilePlayingAppendsWithoutInterrupting)
{
    const QString list = dir.filePath("more.mpl");
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("/m/x.wav\r\n/m/y.wav\r\n");
    }
    enum class Before { Playing, Paused, Stopped };
    // Each starting state gets a fresh window.
    for (const Before before : {Before::Playing, Before::Paused, Before::Stopped}) {
        SCOPED_TRACE(int(before));
        auto w = makeWindow(install);
        w->Form_Load();
        // Timer1 is stopped so no tick changes state between steps.
        w->controls().Timer1->stop();
        for (const char *f : {"/m/1.wav", "/m/2.wav", "/m/3.wav"})
            w->playlist().addFile(QString::fromLatin1(f));
        w->player().playEntry(2);
        if (before == Before::Paused)
            engine->Pause();
        if (before == Before::Stopped)
            w->player().stop();
        // Calls before the open are counted so only what Label5_Click does is compared.
        const qsizetype calls = engine->log.size();
        nextOpen = list;
        w->Label5_Click();
        EXPECT_EQ(w->playlist().rowCount(), 5);
        if (before == Before::Stopped) {
            EXPECT_EQ(w->iCurrentSong(), 1);
            EXPECT_EQ(engine->log.mid(calls), QStringList{"open /m/1.wav"}) << "made current, not started";
        } else {
            EXPECT_EQ(w->iCurrentSong(), 2);
            EXPECT_TRUE(engine->log.mid(calls).isEmpty()) << engine->log.mid(calls).join(u',').toStdString();
            EXPECT_EQ(engine->PlayState(),
                      before == Before::Playing ? IMediaEngine::StatePlaying : IMediaEngine::StatePaused);
        }
    }
}

} // namespace

namespace {

// "Remove unavailable entries" checks the files off the window's thread,
// asks first when Confirm delete is on, and keeps the bold mark with its entry.
TEST_F(Window, RemoveUnavailableEntriesTakesOnlyEntriesWhoseFilesAreGone)
{
    const QString here = dir.filePath("here");
    QDir().mkpath(here);
    for (const char *name : {"a.wav", "c.wav"}) {
        QFile f(here + u'/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder named like a song counts as gone: the path exists but is no file.
    QDir().mkpath(here + QStringLiteral("/folder.wav"));
    // Three of the five are unavailable: two missing paths and the folder.
    const QStringList all = {here + "/a.wav", "/gone/b.wav", here + "/c.wav", here + "/folder.wav", "/gone/d.mid"};
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirm delete on" : "off");
        auto w = makeWindow(install);
        w->Form_Load();
        w->controls().Timer1->stop();
        for (const QString &p : all)
            w->playlist().addFile(p);
        // Row 3, c.wav, is marked bold so the mark can be checked at row 2 once b.wav goes.
        w->playlist().setBold(3, PlaylistModel::TitleColumn, true);
        w->setBConfirmDelete(confirm);
        questions.clear();
        answerYes = false;
        if (confirm) {
            w->controls().mnuRemoveUnavailable->trigger();
            // The check runs off the window's thread, so the question is awaited rather than
            // expected at once.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !questions.isEmpty(); }, 10000));
            EXPECT_TRUE(questions[0].contains(QStringLiteral("3 entries"))) << questions[0].toStdString();
            EXPECT_EQ(w->playlist().paths(), all) << "No keeps every entry";
            answerYes = true;
        }
        // With confirm on this is the second run, now answered Yes; with it off, nothing is asked.
        w->controls().mnuRemoveUnavailable->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->playlist().rowCount() == 2; }, 10000));
        EXPECT_EQ(w->playlist().paths(), QStringList({here + "/a.wav", here + "/c.wav"}));
        EXPECT_TRUE(w->playlist().isBold(2, PlaylistModel::TitleColumn)) << "the mark moved up with its entry";
        EXPECT_EQ(w->playlist().number(2), QStringLiteral("2"));
    }
}

} // namespace

namespace {

// "Find missing files…" in the list's menu asks for a folder, looks there off
// the window's thread, points the entries at what it found and says so.
TEST_F(Window, FindMissingFilesPointsEntriesAtTheFilesFound)
{
    const QString found = dir.filePath("moved/Music/Band/03 - Song.wav");
    QDir().mkpath(QFileInfo(found).absolutePath());
    // Two files named 01.wav in different folders make C:\X\01.wav ambiguous.
    for (const QString &name : {found, dir.filePath("moved/A/01.wav"), dir.filePath("moved/B/01.wav")}) {
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto w = makeWindow(install);
    w->Form_Load();
    w->controls().Timer1->stop();
    const QAction *item = w->controls().mnuFindMissing;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Find &missing files\u2026"));
    EXPECT_TRUE(w->controls().mnuSort->actions().contains(item));
    // Three Windows-style paths that do not exist here, plus found, which does.
    for (const QString &p : {QStringLiteral("C:\\Music\\Band\\03 - Song.wav"), QStringLiteral("C:\\X\\01.wav"),
                             QStringLiteral("C:\\Gone.wav"), found})
        w->playlist().addFile(p);

    nextFolder.clear(); // Cancel: nothing is looked for
    w->controls().mnuFindMissing->trigger();
    // A short wait lets any stray notice arrive before checking that none came.
    QTest::qWait(50);
    EXPECT_TRUE(notices.isEmpty());

    nextFolder = dir.filePath("moved");
    w->controls().mnuFindMissing->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, 20000));
    // Of three missing entries, the name found once under moved is repointed, 01.wav, found twice,
    // is left alone, and Gone.wav is not found.
    EXPECT_EQ(notices, QStringList{QStringLiteral("1 of 3 found, 1 ambiguous")});
    EXPECT_EQ(w->playlist().paths(),
              QStringList({found, QStringLiteral("C:\\X\\01.wav"), QStringLiteral("C:\\Gone.wav"), found}));
    // Texts are reread from the found file: the title is its path without .wav.
    EXPECT_EQ(w->playlist().title(1), found.chopped(4)) << "the texts come from the found file";
    // The item is enabled again once the search has finished.
    EXPECT_TRUE(w->controls().mnuFindMissing->isEnabled());
}

} // namespace
