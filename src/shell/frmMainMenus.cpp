// The window's pop-up menus and the Hide Playlist item its two menus share.
#include "frmMain.h"

#include "Player.h"
#include "PlaylistModel.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

// Builds three menus: mnuSort, the playlist's pop-up; mnuForm, the window's menu; and mnuControls.
// Each menu item is stored in a member so that other code can enable, check or pop it up later.
void frmMain::buildMenus()
{
    // Adds an item and connects its trigger to a member function or lambda, with the window as
    // context, so each connection ends when the window is destroyed.
    auto item = [this](QMenu *menu, const QString &caption, auto handler) {
        QAction *a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // Items made here have no handler connected in this function.
    auto noAction = [](QMenu *menu, const QString &caption) { return menu->addAction(caption); };

    mnuSort = new QMenu(QStringLiteral("Sort"), this);
    mnuOpen = item(mnuSort, QStringLiteral("&Open"), &frmMain::Label5_Click);
    mnuSave = item(mnuSort, QStringLiteral("&Save"), &frmMain::Label7_Click);
    mnuSort->addSeparator();
    mnuClear = item(mnuSort, QStringLiteral("&Clear"), &frmMain::mnuClear_Click);
    mnuDelete = item(mnuSort, QStringLiteral("&Delete"), &frmMain::mnuDelete_Click);
    mnuRemoveUnavailable =
        item(mnuSort, QStringLiteral("Remove &unavailable entries"), &frmMain::mnuRemoveUnavailable_Click);
    mnuFindMissing = item(mnuSort, QStringLiteral("Find &missing files\u2026"), &frmMain::mnuFindMissing_Click);
    mnuSort->addSeparator();
    mnuHidePlaylist = item(mnuSort, QStringLiteral("&Hide Playlist"), &frmMain::mnuHidePlaylist_Click);
    mnuSort->addSeparator();
    mnuSortBy = mnuSort->addMenu(QStringLiteral("Sort &By"));
    // The sort and order items call the playlist model directly, with no member function in
    // between.
    mnuArtist = item(mnuSortBy, QStringLiteral("&Artist/Songtitle"), [this] { m_playlist->sortByArtistTitle(); });
    mnuTitle = item(mnuSortBy, QStringLiteral("&Songtitle"), [this] { m_playlist->sortByTitle(); });
    mnuFilename = item(mnuSortBy, QStringLiteral("&Filename"), [this] { m_playlist->sortByFilename(); });
    mnuSortBy->addSeparator();
    mnuRandom = item(mnuSortBy, QStringLiteral("&Randomize"), [this] { m_playlist->shuffle(); });
    mnuReverse = item(mnuSortBy, QStringLiteral("R&everse Order"), [this] { m_playlist->reverse(); });
    mnuSort->addSeparator();
    mnuFileInfo = item(mnuSort, QStringLiteral("&File Info"), &frmMain::mnuFileInfo_Click);
    mnuPref = mnuSort->addMenu(QStringLiteral("&Preferences"));
    mnuFont = item(mnuPref, QStringLiteral("&Font"), &frmMain::mnuFont_Click);
    mnuFontColor = item(mnuPref, QStringLiteral("Font &Color"), &frmMain::mnuFontColor_Click);
    mnuBackColor = item(mnuPref, QStringLiteral("&Back Color"), &frmMain::mnuBackColor_Click);

    mnuForm = new QMenu(QStringLiteral("Form"), this);
    // Both menus hold the one Hide Playlist item, so they show one check.
    mnuForm->addAction(mnuHidePlaylist);
    // mnuHidePlaylist2 is the same action as mnuHidePlaylist, so a trigger from either menu runs
    // mnuHidePlaylist_Click just once, and mnuHidePlaylist2_Click is not connected here.
    mnuHidePlaylist2 = mnuHidePlaylist;
    mnuCompact = noAction(mnuForm, QStringLiteral("&Compact View"));
    // This must run after mnuForm exists; it places the Repeat, Shuffle and Stop After items
    // between Compact View and Preferences.
    buildPlayModeItems();
    mnuPref2 = mnuForm->addMenu(QStringLiteral("&Preferences"));
    mnuFont2 = item(mnuPref2, QStringLiteral("&Font"), &frmMain::mnuFont2_Click);
    mnuFontColor2 = item(mnuPref2, QStringLiteral("Font &Color"), &frmMain::mnuFontColor2_Click);
    mnuBackColor2 = item(mnuPref2, QStringLiteral("&Back Color"), &frmMain::mnuBackColor2_Click);
    mnuOptions = item(mnuPref2, QStringLiteral("&Options"), &frmMain::mnuOptions_Click);
    mnuExportSkin = item(mnuForm, QStringLiteral("Export the built-in skin..."), &frmMain::mnuExportSkin_Click);
    mnuForm->addSeparator();
    mnuExit = item(mnuForm, QStringLiteral("E&xit"), &frmMain::mnuExit_Click);

    mnuControls = new QMenu(QStringLiteral("Controls"), this);
    mnuFullView = noAction(mnuControls, QStringLiteral("&Full View"));

    // This is set on the one shared action, so the check box shows in both menus.
    mnuHidePlaylist->setCheckable(true);

    // The menus show the keys that run their commands (the keys themselves
    // are handled by the window's key table, wherever the focus is).
    const std::pair<QAction *, QKeySequence> keys[] = {
        {mnuOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {mnuSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {mnuOptions, QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {mnuExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const auto &[action, sequence] : keys) {
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WidgetShortcut); // shown only: never a second way in
        // Shortcuts in context menus can be hidden by default on some platforms; this keeps them
        // visible when mnuSort pops up.
        action->setShortcutVisibleInContextMenu(true);
    }
}

// Adds the play-mode items to mnuForm. Clicking one tells the player; showPlayModes sets the
// checks back from the player's state.
void frmMain::buildPlayModeItems()
{
    mnuForm->addSeparator();
    mnuRepeat = mnuForm->addMenu(QStringLiteral("&Repeat"));
    // A QActionGroup is exclusive by default, so checking one repeat item unchecks the others. The
    // group is parented to mnuRepeat and is deleted with it.
    auto *repeatGroup = new QActionGroup(mnuRepeat); // one of three
    const std::pair<QAction **, std::pair<const char *, RepeatMode>> repeats[] = {
        {&mnuRepeatOff, {"&Off", RepeatMode::Off}},
        {&mnuRepeatList, {"The &List", RepeatMode::List}},
        {&mnuRepeatTrack, {"This &Track", RepeatMode::Track}},
    };
    for (const auto &[action, item] : repeats) {
        // The mode is copied out of the local array, because the lambda below outlives the array.
        const RepeatMode mode = item.second;
        *action = mnuRepeat->addAction(QString::fromLatin1(item.first));
        (*action)->setCheckable(true);
        repeatGroup->addAction(*action);
        connect(*action, &QAction::triggered, this, [this, mode] { m_player->setRepeat(mode); });
    }
    mnuShufflePlay = mnuForm->addAction(QStringLiteral("&Shuffle Play"));
    mnuShufflePlay->setCheckable(true);
    // triggered passes the item's new checked state, which becomes the player's shuffle flag.
    connect(mnuShufflePlay, &QAction::triggered, this, [this](bool on) { m_player->setShuffle(on); });
    mnuStopAfter = mnuForm->addAction(QStringLiteral("Stop &After This Track"));
    mnuStopAfter->setCheckable(true);
    connect(mnuStopAfter, &QAction::triggered, this, [this](bool on) { m_player->setStopAfterCurrent(on); });
    mnuForm->addSeparator();
}

// setChecked emits toggled but not triggered, so setting the checks from the player does not call
// back into the player.
void frmMain::showPlayModes()
{
    const RepeatMode repeat = m_player->repeat();
    mnuRepeatOff->setChecked(repeat == RepeatMode::Off);
    mnuRepeatList->setChecked(repeat == RepeatMode::List);
    mnuRepeatTrack->setChecked(repeat == RepeatMode::Track);
    mnuShufflePlay->setChecked(m_player->shuffle());
    mnuStopAfter->setChecked(m_player->stopAfterCurrent());
}

void frmMain::mnuExit_Click() { close(); }

// wasChecked is read before the loop. Fifty rounds of repaint and processEvents can run other
// pending events, but the flag is flipped only afterwards, from the value it had at the start.
void frmMain::hidePlaylist()
{
    const bool wasChecked = m_hidePlaylistChecked;
    for (int i = 0; i < 50; ++i) {
        repaint();
        QCoreApplication::processEvents();
    }
    // For example, false becomes true, and the shared check is then set to true in both menus.
    m_hidePlaylistChecked = !wasChecked;
    // The check shows the flag; a trigger's own toggle is overwritten here.
    mnuHidePlaylist->setChecked(m_hidePlaylistChecked);
}

// Both slots take the same path, though only mnuHidePlaylist_Click is connected in buildMenus.
void frmMain::mnuHidePlaylist_Click() { hidePlaylist(); }
void frmMain::mnuHidePlaylist2_Click() { hidePlaylist(); }
