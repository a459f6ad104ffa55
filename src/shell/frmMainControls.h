#pragma once

// The main window's controls, named as they always were. frmMain holds them
// as a private base: its own code names them as before, and everything else
// reaches them only through frmMain::controls() (the tests, and the window's
// other parts in this folder: its keys and its kept-settings rows). Whatever
// lies outside the window (MPRIS, the command line) goes through Player.
// UI thread only.

class CaptionLabel;
class ClickArea;
class ElidedLabel;
class HCSSlider;
class QAction;
class QMenu;
class QSlider;
class QTimer;
class QTreeView;

struct frmMainControls
{
    HCSSlider *HCSSlider1 = nullptr;
    ElidedLabel *Label1 = nullptr; // current song
    ElidedLabel *Label2 = nullptr; // state and times
    CaptionLabel *Label3 = nullptr; // title
    ClickArea *Label4 = nullptr; // close
    ClickArea *Label5 = nullptr; // "Open"
    ClickArea *Label6 = nullptr; // "Clear"
    ClickArea *Label7 = nullptr; // "Save"
    CaptionLabel *Label8 = nullptr; // "Volume"
    CaptionLabel *Label9 = nullptr; // "Balance"
    ClickArea *Label10 = nullptr; // full / compact view
    ClickArea *Label11 = nullptr; // previous
    ClickArea *Label12 = nullptr; // play
    ClickArea *Label13 = nullptr; // pause / resume
    ClickArea *Label14 = nullptr; // stop
    ElidedLabel *Label16 = nullptr; // hint
    ClickArea *imgNext = nullptr; // next
    QSlider *Slider1 = nullptr; // balance
    QSlider *Slider3 = nullptr; // volume
    QTreeView *lstPlayList1 = nullptr; // a new view after a long list is emptied (see playlistViewRenewed)
    QTimer *Timer1 = nullptr;

    // The three pop-up menus (mnuControls is never shown) and their items.
    QMenu *mnuSort = nullptr;
    QMenu *mnuSortBy = nullptr;
    QMenu *mnuPref = nullptr;
    QMenu *mnuForm = nullptr;
    QMenu *mnuPref2 = nullptr;
    QMenu *mnuControls = nullptr;
    QAction *mnuOpen = nullptr, *mnuSave = nullptr, *mnuClear = nullptr, *mnuDelete = nullptr,
            *mnuHidePlaylist = nullptr, *mnuArtist = nullptr, *mnuTitle = nullptr, *mnuFilename = nullptr,
            *mnuRandom = nullptr, *mnuReverse = nullptr, *mnuFileInfo = nullptr, *mnuFont = nullptr,
            *mnuFontColor = nullptr, *mnuBackColor = nullptr, *mnuRemoveUnavailable = nullptr,
            *mnuFindMissing = nullptr;
    // mnuHidePlaylist2 is mnuHidePlaylist: both menus hold the one item.
    QAction *mnuHidePlaylist2 = nullptr, *mnuCompact = nullptr, *mnuFont2 = nullptr, *mnuFontColor2 = nullptr,
            *mnuBackColor2 = nullptr, *mnuOptions = nullptr, *mnuExit = nullptr, *mnuFullView = nullptr;
    QAction *mnuExportSkin = nullptr; // on the faceplate's menu
    // The play modes on the faceplate's menu: repeat (one of three), shuffle
    // play and stop after this track, checked as the player holds them.
    QMenu *mnuRepeat = nullptr;
    QAction *mnuRepeatOff = nullptr, *mnuRepeatList = nullptr, *mnuRepeatTrack = nullptr, *mnuShufflePlay = nullptr,
            *mnuStopAfter = nullptr;
};
