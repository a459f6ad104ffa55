/*
 * Starts and closes the main window against a scratch home, registry and install folder to check
 * what it keeps between runs. The cases cover where the install-folder answer sends the kept files
 * and how the playlist comes back without playing. They also check that every user change survives
 * a restart, that start values stay when nothing was saved or a state number is out of range, that
 * odd skin.ini files are set aside, that save failures at exit are reported once with the old
 * bytes kept, and that leftovers of a killed save go. Windows come from makeWindow(answer);
 * Form_Load() reads the kept files and close() writes them. The fixture's notices, errors and
 * engine log record what the window said and did.
 */
#include "ModalDriver.h"
#include "WindowFixture.h"

#include "Player.h"
#include "PlaylistColumns.h"
#include "PlaylistModel.h"
#include "Registry.h"
#include "UserState.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QLineEdit>
#include <QSlider>
#include <QStandardPaths>
#include <QTreeView>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

class KeptState : public Window
{ };

// Every file under `root`, by relative name, with its size and time.
QMap<QString, QString> snapshot(const QString &root)
{
    // Maps each file's path, relative to root, to its size and modification time, so comparing two
    // snapshots finds files made, removed or rewritten.
    QMap<QString, QString> files;
    // Hidden and system entries are included so that no written file escapes the comparison.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        files.insert(QDir(root).relativeFilePath(info.filePath()),
                     QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    return files;
}

// ---- the installation folder ----

struct FolderCase
{
    const char *name;
    // Prepares the registry and the folders; returns the answer the question gets.
    std::function<QString(const QString &scratch, const QString &install)> arrange;
    bool ownFolder; // the player's own folder is used
    // When set, the window's own question is shown and answered by this.
    std::function<void(QDialog *, const QString &install)> answerQuestion;
    QString notFound; // relative to the scratch folder; empty: nothing reported
    // PrintTo names the case in gtest messages instead of dumping its functions.
    friend void PrintTo(const FolderCase &c, std::ostream *os) { *os << c.name; }
};

const FolderCase kFolderCases[] = {
    {"EmptyAnswer", [](const QString &, const QString &) { return QString(); }, true, {}, {}},
    {"CancelledQuestion",
     [](const QString &, const QString &) { return QString(); },
     true,
     [](QDialog *question, const QString &install) {
         question->findChild<QLineEdit *>()->setText(install); // typed, then cancelled
         question->reject();
     },
     {}},
    {"MissingFolderTyped",
     [](const QString &s, const QString &) { return s + QStringLiteral("/typo"); },
     true,
     {},
     QStringLiteral("typo")},
    {"RelativeFolder",
     [](const QString &, const QString &) { return QStringLiteral("install"); },
     true,
     {},
     QStringLiteral("install")},
    {"FolderRemovedBetweenRuns",
     [](const QString &, const QString &install) {
         // The folder was answered and used at an earlier start.
         WriteRegistryValue(reg::HKEY_LOCAL_MACHINE, kRegistryKey, QStringLiteral("Path"), install, reg::REG_SZ);
         QFile(install + QStringLiteral("/skin.ini")).open(QIODevice::WriteOnly);
         QDir(install).removeRecursively();
         // The returned text is not a folder. This case expects the folder kept in the registry to
         // be found missing and reported instead.
         return QStringLiteral("never asked");
     },
     true,
     {},
     QStringLiteral("install")},
    {"ChosenFolder", [](const QString &, const QString &install) { return install; }, false, {}, {}},
    {"ChosenInTheQuestion",
     [](const QString &, const QString &) { return QString(); },
     false,
     [](QDialog *question, const QString &install) {
         question->findChild<QLineEdit *>()->setText(install);
         question->accept();
     },
     {}},
};

class InstallFolderRun : public Window, public testing::WithParamInterface<FolderCase>
{ };

// One start and exit with both save flags on: the files go to the chosen
// folder or to the player's own, and nowhere else.
TEST_P(InstallFolderRun, FilesGoOnlyToTheChosenOrTheOwnFolder)
{
    const FolderCase &c = GetParam();
    // arrange runs first, so any registry value it writes is there before the window starts.
    const QString answer = c.arrange(dir.path(), install);
    // With answerQuestion set, the window's own question dialog is shown rather than the fixture's
    // answer.
    realQuestion = bool(c.answerQuestion);
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/';
    ASSERT_TRUE(own.startsWith(home + u'/')); // the scratch home, never the real one
    // A chosen folder is compared with a trailing slash, as installPath() and skinPath() are
    // expected to return it.
    const QString expected = c.ownFolder ? own : install + u'/';
    // Copies in the file-system root and the working folder are checked for presence before and
    // after, since the snapshot covers only the scratch folder.
    const QStringList rootFiles = {QStringLiteral("/skin.ini"), QStringLiteral("/playlist.mpl"),
                                   QDir::current().filePath(QStringLiteral("skin.ini")),
                                   QDir::current().filePath(QStringLiteral("playlist.mpl"))};
    QList<bool> rootBefore;
    for (const QString &f : rootFiles)
        rootBefore << QFileInfo::exists(f);
    const auto before = snapshot(dir.path());

    auto w = makeWindow(answer);
    {
        // The driver answers dialogs opened during Form_Load and goes away with this block.
        std::optional<ModalDriver<QDialog>> answer;
        if (c.answerQuestion)
            answer.emplace([this, &c](QDialog *d) { c.answerQuestion(d, install); });
        w->Form_Load();
    }
    EXPECT_EQ(w->installPath(), expected);
    EXPECT_EQ(w->skinPath(), expected);
    if (c.notFound.isEmpty()) {
        EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
    } else {
        // A folder that cannot be used gives exactly one notice, naming the bad folder and the own
        // folder used instead.
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].contains(c.notFound)) << notices[0].toStdString();
        EXPECT_TRUE(notices[0].contains(QDir::toNativeSeparators(own))) << notices[0].toStdString();
    }
    w->bSavePlaylist = true;
    w->bSaveSettings = true;
    w->playlist().addFile(QStringLiteral("/m/a.wav"));
    w->close();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // Closing adds no second notice.
    EXPECT_EQ(notices.size(), c.notFound.isEmpty() ? 0 : 1); // told once
    EXPECT_TRUE(QFileInfo(expected + QStringLiteral("skin.ini")).isFile());
    EXPECT_TRUE(QFileInfo(expected + QStringLiteral("playlist.mpl")).isFile());

    const auto after = snapshot(dir.path());
    const QString expectedRelative = QDir(dir.path()).relativeFilePath(expected) + u'/';
    QSet<QString> names(before.keyBegin(), before.keyEnd());
    names.unite(QSet<QString>(after.keyBegin(), after.keyEnd()));
    // Any file that differs between the snapshots must lie in the expected folder or be the
    // scratch registry or state file.
    for (const QString &name : names) {
        if (before.value(name) == after.value(name))
            continue;
        const bool allowed = name.startsWith(expectedRelative) || name == QStringLiteral("config/registry.reg")
            || name == QStringLiteral("config/state.ini");
        EXPECT_TRUE(allowed) << "touched: " << name.toStdString();
    }
    for (int i = 0; i < rootFiles.size(); ++i)
        EXPECT_EQ(QFileInfo::exists(rootFiles[i]), rootBefore[i]) << rootFiles[i].toStdString();
    // This case also requires that reporting the vanished folder does not create it again.
    if (std::string(c.name) == "FolderRemovedBetweenRuns") {
        EXPECT_FALSE(QFileInfo::exists(install)); // not made again
    }

    // The answer is kept: the next start asks nothing and lands in the same place.
    const int askedBefore = asked.size();
    // The second start gets a fixture answer pointing nowhere, so the kept answer must decide and
    // no question may be asked.
    realQuestion = false;
    auto again = makeWindow(QStringLiteral("/not/asked"));
    again->Form_Load();
    EXPECT_EQ(asked.size(), askedBefore);
    EXPECT_EQ(again->installPath(), expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, InstallFolderRun, testing::ValuesIn(kFolderCases),
                         [](const testing::TestParamInfo<FolderCase> &info) { return std::string(info.param.name); });

// ---- the playlist at the next start ----

struct RestoreCase
{
    // restored is true only when both save flags were on.
    bool savePlaylist, saveSettings, restored;
};

TEST_F(KeptState, ThePlaylistComesBackWithItsCurrentEntryAndNothingPlays)
{
    const RestoreCase cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const RestoreCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "save playlist " << c.savePlaylist << ", save settings " << c.saveSettings);
        // Each case starts without a playlist file, so nothing left from the case before can be
        // restored.
        QFile::remove(install + QStringLiteral("/playlist.mpl"));
        const QStringList paths = {QStringLiteral("/m/a.wav"), QStringLiteral("/m/b.mid"), QStringLiteral("/m/c.wav")};
        {
            auto w = makeWindow(install);
            w->Form_Load();
            for (const QString &p : paths)
                w->playlist().addFile(p);
            // Entry 2 is made current before exit, to check that it is the one restored.
            w->player().selectEntry(2);
            w->bSavePlaylist = c.savePlaylist;
            w->bSaveSettings = c.saveSettings;
            w->close();
        }
        auto w = makeWindow(install);
        w->Form_Load();
        // Without both flags the list comes back empty and the engine logs nothing.
        if (!c.restored) {
            EXPECT_EQ(w->playlist().rowCount(), 0);
            EXPECT_TRUE(engine->log.isEmpty());
            continue;
        }
        EXPECT_EQ(w->playlist().paths(), paths);
        EXPECT_EQ(w->iCurrentSong(), 2);
        EXPECT_EQ(w->selectedRow(), 2);
        EXPECT_TRUE(w->playlist().isBold(2, PlaylistModel::TitleColumn));
        EXPECT_EQ(engine->log, QStringList({QStringLiteral("open /m/b.mid")})); // opened once, never started
        // Four status ticks must not start the opened entry.
        for (int tick = 0; tick < 4; ++tick)
            w->player().tick();
        EXPECT_TRUE(engine->started.isEmpty());
        EXPECT_EQ(engine->PlayState(), IMediaEngine::StateStopped);
        EXPECT_TRUE(w->bStopped());
        EXPECT_TRUE(notices.isEmpty() && errors.isEmpty());
    }
}

// ---- everything a user changes, through the window's commands ----

TEST_F(KeptState, WhatTheUserChangedIsAllThereAfterARestart)
{
    KeptValues settings, state;
    QFont listFont, displayFont;
    {
        auto w = makeWindow(install);
        w->Form_Load();
        // Each choice value set before a trigger is what the fixture returns for the dialog that
        // menu opens.
        Options o;
        for (const Kept flag :
             {Kept::ConfirmDelete, Kept::SavePlaylist, Kept::SaveSettings, Kept::ScrollTitle, Kept::MoreFormats})
            o.values[flag] = true;
        o.values[Kept::PlayerTitle] = QStringLiteral("Den player");
        o.installFolder = install;
        optionsChoice = o;
        w->controls().mnuOptions->trigger();
        for (const char *name : {"a.wav", "b.mid", "c.wav"})
            w->playlist().addFile(QStringLiteral("/m/") + QLatin1String(name));
        colorChoice = 0x0000ff;
        w->controls().mnuFontColor->trigger();
        fontChoice = frmMain::CommonDialogState{0, QStringLiteral("Liberation Serif"), 7, true, false, 0};
        w->controls().mnuFont->trigger();
        colorChoice = 0x202020;
        w->controls().mnuBackColor->trigger();
        colorChoice = 0x00ffff;
        w->controls().mnuFontColor2->trigger();
        fontChoice = frmMain::CommonDialogState{0, QStringLiteral("Liberation Mono"), 8, false, true, 0};
        w->controls().mnuFont2->trigger();
        colorChoice = 0x400000;
        w->controls().mnuBackColor2->trigger();
        // Slider3 and Slider1 must come back as the engine's volume and balance, -1200 and 500.
        w->controls().Slider3->setValue(-1200);
        w->controls().Slider1->setValue(500);
        // Widening column 1 to 260 is kept as TitleWidth.
        w->controls().lstPlayList1->header()->resizeSection(1, 260);
        w->move(123, 45);
        // Opening a file through Label5_Click with nextOpen keeps that file's folder as
        // OpenFolder.
        nextOpen = dir.filePath("music/x.wav");
        w->Label5_Click();
        w->player().selectEntry(3);
        // The values are taken just before close, so the restart is compared with exactly what was
        // kept.
        settings = w->currentSettings();
        state = w->currentUserState();
        listFont = w->controls().lstPlayList1->font();
        displayFont = w->controls().Label1->font();
        w->close();
    }
    EXPECT_EQ(state.get<qint32>(Kept::TitleWidth), 260);
    EXPECT_EQ(state.get<QString>(Kept::OpenFolder), dir.filePath("music"));
    auto w = makeWindow(install);
    w->Form_Load();
    EXPECT_EQ(w->currentSettings(), settings);
    EXPECT_EQ(w->keptPosition(), QPoint(123, 45));
    KeptValues now = w->currentUserState();
    now[Kept::WindowPlace] = state[Kept::WindowPlace]; // placed by main(), from keptPosition()
    EXPECT_EQ(now, state);
    // Fonts are compared as whole QFont values, so family, size and style must all come back.
    EXPECT_EQ(w->controls().lstPlayList1->font(), listFont);
    EXPECT_EQ(w->controls().Label1->font(), displayFont);
    EXPECT_EQ(w->controls().Label2->font(), displayFont);
    EXPECT_EQ(w->controls().Label1->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(engine->volume, -1200);
    EXPECT_EQ(engine->balance, 500);
    EXPECT_TRUE(w->bConfirmDelete());
    EXPECT_TRUE(w->bScrollTitle());
    EXPECT_TRUE(w->moreFormats());
    EXPECT_EQ(w->sPlayerName, QStringLiteral("Den player"));
    EXPECT_EQ(w->iCurrentSong(), 3);
    EXPECT_TRUE(errors.isEmpty() && notices.isEmpty());
}

TEST_F(KeptState, AUserWhoNeverSavedStartsWithTheStartValues)
{
    // A state file left from a time when the settings were saved is not used
    // without a "skin.ini" that says they are.
    KeptValues old;
    // Values that differ from the start values, so any of them appearing after load would show the
    // file was used.
    old[Kept::Volume] = -3000;
    old[Kept::TitleWidth] = 50;
    ASSERT_FALSE(writeUserState(userStateFilePath(), old).has_value());
    auto fresh = makeWindow(install);
    // The values read before Form_Load are the window's start values.
    const KeptValues startValues = fresh->currentSettings();
    const KeptValues startState = fresh->currentUserState();
    fresh->Form_Load();
    EXPECT_EQ(fresh->currentSettings(), startValues);
    KeptValues now = fresh->currentUserState();
    now[Kept::WindowPlace] = startState[Kept::WindowPlace];
    EXPECT_EQ(now, startState);
    // No window position is kept either.
    EXPECT_EQ(fresh->keptPosition(), std::nullopt);
}

// A number in "state.ini" just outside its row's range is not used: the
// window keeps that row's start value.
TEST_F(KeptState, AStateNumberOutOfRangeLeavesItsStartValue)
{
    {
        // A first run saves both files with three entries, so the next start reads the state file.
        auto w = makeWindow(install);
        w->Form_Load();
        for (const char *name : {"a.wav", "b.mid", "c.wav"})
            w->playlist().addFile(QStringLiteral("/m/") + QLatin1String(name));
        w->player().selectEntry(2);
        w->bSavePlaylist = w->bSaveSettings = true;
        w->close();
    }
    const QString path = userStateFilePath();
    for (const bool above : {false, true}) {
        SCOPED_TRACE(above ? "above the range" : "below the range");
        QFile::remove(path);
        {
            QSettings ini(path, QSettings::IniFormat);
            // Every number row of state.ini is set one step outside its range, all above or all
            // below.
            for (const KeptSetting &row : keptIn(KeptFile::StateIni))
                if (row.type == KeptType::Number)
                    ini.setValue(QString::fromLatin1(row.key), above ? qint64(row.max) + 1 : qint64(row.min) - 1);
        }
        auto w = makeWindow(install);
        w->Form_Load();
        // The rest still loads, and the three-entry playlist comes back.
        ASSERT_EQ(w->playlist().rowCount(), 3);
        const KeptValues now = w->currentUserState();
        for (const KeptSetting &row : keptIn(KeptFile::StateIni)) {
            // Rows with no start value (monostate) have nothing to compare and are skipped.
            if (row.type == KeptType::Number && !std::holds_alternative<std::monostate>(row.start)) {
                EXPECT_EQ(now[row.name], row.start) << row.key;
            }
        }
    }
}

// ---- "skin.ini" files the player did not write ----

TEST_F(KeptState, OddSettingsFilesKeepTheStartValuesForWhatCannotBeReadAndAreNeverLost)
{
    auto reference = makeWindow(install);
    const KeptValues start = reference->currentSettings();
    const QFont startFont = reference->controls().lstPlayList1->font();
    // The reference window is dropped before any case runs; it only supplies the start values and
    // font.
    reference.reset();
    const QString skin = install + QStringLiteral("/skin.ini");

    KeptValues saved = start;
    // A family that no font has. The list must keep its start font while every other saved value
    // is used.
    saved[Kept::PlaylistFamily] = QStringLiteral("No Such Family 4711");
    saved[Kept::PlaylistBackColor] = 255;
    saved[Kept::OtherBackColor] = 0x112233;
    saved[Kept::ConfirmDelete] = saved[Kept::SavePlaylist] = saved[Kept::SaveSettings] = true;
    saved[Kept::Balance] = 1200;
    const QByteArray whole = formatSettings(saved);
    KeptValues firstFive = start; // the lines up to " //Confirm Delete"
    // Only the changed values on those lines differ from the start values.
    firstFive[Kept::PlaylistBackColor] = 255;
    firstFive[Kept::OtherBackColor] = 0x112233;
    firstFive[Kept::ConfirmDelete] = true;

    struct Row
    {
        const char *name;
        std::function<void()> make;
        KeptValues expected;
        enum { Used, MovedAside, LeftAlone } outcome;
    };
    const auto bytes = [&](const QByteArray &content) {
        // content is copied into each writer, while skin is shared by reference and outlives them
        // all.
        return [&skin, content] {
            QFile f(skin);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
    };
    KeptValues wholeRead = saved;
    wholeRead[Kept::PlaylistFamily] = start[Kept::PlaylistFamily]; // the list keeps its font
    // "Confirm Delete" is 14 characters, so + 16 also keeps the two bytes after it and ends the
    // cut file after that line.
    const Row rows[] = {
        {"a font that does not exist", bytes(whole), wholeRead, Row::Used},
        {"cut to its first five lines", bytes(whole.left(whole.indexOf("Confirm Delete") + 16)), firstFive,
         Row::MovedAside},
        {"garbage", bytes(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), start, Row::MovedAside},
        {"empty", bytes(QByteArray()), start, Row::MovedAside},
        {"100 MB",
         [&] {
             QFile f(skin);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(100 * 1024 * 1024)); // sparse: no disk is used
         },
         start, Row::MovedAside},
        {"a folder", [&] { QDir().mkpath(skin); }, start, Row::LeftAlone},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh, empty install folder and no notices.
        QDir(install).removeRecursively();
        QDir().mkpath(install);
        notices.clear();
        row.make();
        const QFileInfo before(skin);
        const qint64 size = before.size();
        // Bytes are read only from a small file, so the 100 MB file is compared by size alone.
        const QByteArray content = before.isFile() && size < 1024 ? readAll(skin) : QByteArray();
        {
            auto w = makeWindow(install);
            w->Form_Load();
            EXPECT_EQ(w->currentSettings(), row.expected);
            EXPECT_EQ(w->controls().lstPlayList1->font().family(), startFont.family());
            w->bSaveSettings = false; // a run that keeps nothing would remove a settings file it trusts
            w->close();
        }
        EXPECT_TRUE(errors.isEmpty() && informed.isEmpty());
        // A used file gives no notice. A moved-aside file gives one naming skin.ini.damaged, which
        // keeps the same size and, for small files, the same bytes. A folder is left in place with
        // one notice.
        switch (row.outcome) {
        case Row::Used: EXPECT_TRUE(notices.isEmpty()); break;
        case Row::MovedAside:
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(notices[0].contains(QStringLiteral("skin.ini.damaged"))) << notices[0].toStdString();
            EXPECT_EQ(QFileInfo(skin + QStringLiteral(".damaged")).size(), size);
            if (size < 1024) {
                EXPECT_EQ(readAll(skin + QStringLiteral(".damaged")), content);
            }
            break;
        case Row::LeftAlone:
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(QFileInfo(skin).isDir());
            break;
        }
    }
}

// A full disk, or files the user made read-only, at exit: every file keeps
// its old bytes, and one message names each file that was not written.
TEST_F(KeptState, KeptFilesThatCannotBeWrittenKeepTheirBytesAndAreAllNamedOnce)
{
    const QString skin = install + QStringLiteral("/skin.ini"), list = install + QStringLiteral("/playlist.mpl");
    {
        auto w = makeWindow(install);
        w->Form_Load();
        for (const char *name : {"a.wav", "b.mid"})
            w->playlist().addFile(QStringLiteral("/m/") + QLatin1String(name));
        // A first run writes all three kept files, whose bytes become the reference.
        w->bSavePlaylist = w->bSaveSettings = true;
        w->close();
    }
    ASSERT_TRUE(errors.isEmpty());
    const QString state = userStateFilePath();
    const QMap<QString, QByteArray> kept = {{skin, readAll(skin)}, {list, readAll(list)}, {state, readAll(state)}};
    for (const bool fullDisk : {true, false}) {
        SCOPED_TRACE(fullDisk ? "full disk" : "read-only files");
        errors.clear();
        auto w = makeWindow(install);
        w->Form_Load();
        ASSERT_TRUE(w->bSaveSettings && w->bSavePlaylist);
        // A longer list and a new volume make each save differ from the kept bytes.
        w->playlist().addFile(QStringLiteral("/m/a longer list now.wav"));
        w->controls().Slider3->setValue(-2000);
        // The current file-size limit is saved so it can be put back right after close().
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        if (fullDisk) {
            // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending
            // the test process.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            small.rlim_cur = 10; // every write fails, as on a full disk
            ::setrlimit(RLIMIT_FSIZE, &small);
        } else {
            // Read-only for everyone. Owner write permission is given back after the checks.
            for (const QString &path : kept.keys())
                QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        w->close();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            EXPECT_EQ(readAll(it.key()), it.value()) << it.key().toStdString();
            // Owner write is restored so the next pass and cleanup can change the files.
            QFile::setPermissions(it.key(), QFile::ReadOwner | QFile::WriteOwner);
        }
        ASSERT_EQ(errors.size(), 1) << "told once";
        // The single message names all three files.
        for (const QString &name :
             {QStringLiteral("skin.ini"), QStringLiteral("playlist.mpl"), QStringLiteral("state.ini")})
            EXPECT_TRUE(errors[0].contains(name)) << errors[0].toStdString();
        if (!fullDisk) {
            EXPECT_TRUE(errors[0].contains(QStringLiteral("read-only"))) << errors[0].toStdString();
        }
    }
    // A read-only settings file is not deleted by a run that saves nothing either.
    errors.clear();
    // Only skin.ini is read-only now, and the run below saves nothing.
    QFile::setPermissions(skin, QFile::ReadOwner);
    {
        auto w = makeWindow(install);
        w->Form_Load();
        w->bSaveSettings = w->bSavePlaylist = false;
        w->close();
    }
    // The file's bytes survive, and one error names skin.ini.
    EXPECT_EQ(readAll(skin), kept[skin]);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("skin.ini"))) << errors[0].toStdString();
}

// What a save killed at exit left beside the kept files goes at the next start.
TEST_F(KeptState, LeftoversOfAKilledSaveGoAtTheNextStart)
{
    const QString stateFolder = QFileInfo(userStateFilePath()).absolutePath();
    QDir().mkpath(stateFolder);
    // The .tmp- files and the state writer's .new and .new.lock files count as leftovers of a
    // killed save.
    const QStringList leftovers = {install + QStringLiteral("/playlist.mpl.tmp-999999999-k3x"),
                                   install + QStringLiteral("/skin.ini.tmp-999999998-a"),
                                   stateFolder + QStringLiteral("/state.ini.tmp-999999997-zz"),
                                   stateFolder + QStringLiteral("/state.ini.new"),
                                   stateFolder + QStringLiteral("/state.ini.new.lock")};
    // A .bak file belongs to the user and must stay.
    const QString users = install + QStringLiteral("/playlist.mpl.bak");
    for (const QString &path : leftovers + QStringList{users}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial");
    }
    auto w = makeWindow(install);
    w->Form_Load();
    for (const QString &path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(users));
}

} // namespace
