#pragma once

// The player's one window: a frameless, skinned window with the faceplate and
// its click areas on top, the position slider, the playlist view and a row of
// text buttons and sliders below. It owns its controls, the playlist model,
// the media engine and the player logic, and wires each control's event to
// its handler. UI thread only.

#include "ElidedLabel.h"
#include "HandlerCodes.h"
#include "IMediaEngine.h"
#include "InstallFolder.h"
#include "KeptSettings.h"
#include "OptionsDialog.h"
#include "PlayerFace.h"
#include "Registry.h"
#include "SettingsFile.h"
#include "SkinCatalogue.h"
#include "frmMainControls.h"

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class PlaylistColumns;
class Faceplate;
class Player;
class PlaylistModel;
class QLabel;
class QTimer;
class QTreeView;

class frmMain : public QWidget, public PlayerFace, private frmMainControls
{
    Q_OBJECT
public:
    // What the shared dialog holds between uses.
    struct CommonDialogState
    {
        int flags = 0;
        QString fontName;
        double fontSize = 0;
        bool fontBold = false;
        bool fontItalic = false;
        qint32 color = 0;
    };

    // Dialogs and message boxes the window shows; tests replace them.
    struct Dialogs
    {
        InputBoxFn inputBox; // modal input box
        std::function<void(const QString &text, const QString &caption)> error; // one OK button
        std::function<bool(const QString &text, const QString &title)> question; // Yes / No
        std::function<QString()> openFileName; // the Open command's file dialog; empty on Cancel
        std::function<QString()> saveFileName; // the Save command's file dialog; empty on Cancel
        std::function<void(const QString &text)> inform; // plain message, OK only, the program's caption
        // The font and colour dialogs work on the shared dialog state; they
        // return false when cancelled, leaving the state as it was.
        std::function<bool(CommonDialogState &)> chooseFont;
        std::function<bool(CommonDialogState &)> chooseColor;
        // The Options dialog on a copy of the options; false when cancelled.
        std::function<bool(Options &)> options;
        // A message that does not wait for an answer; the window goes on.
        std::function<void(const QString &text)> notice;
        // A folder chosen by the user in a dialog titled `title`, starting at
        // `start`; empty when cancelled.
        std::function<QString(const QString &title, const QString &start)> chooseFolder;
    };

    // Without an engine the window makes the real one (sound through SDL2).
    explicit frmMain(std::unique_ptr<IMediaEngine> engine = nullptr, Dialogs dialogs = {}, QWidget *parent = nullptr);
    ~frmMain() override;

    // Start-up: full height, the engine's start options and volume, start
    // values, and the installation folder (asked for once, then kept).
    void Form_Load();

    // The options: the Options dialog sets them, keptSettings() keeps them
    // between runs, and they can be set from outside.
    bool bSaveSettings = false;
    bool bSavePlaylist = false;
    bool bScrollTitle() const;
    void setBScrollTitle(bool on);
    bool bConfirmDelete() const;
    void setBConfirmDelete(bool on);
    QString sPlayerName;
    // The window's title, which the status timer rotates when bScrollTitle is on;
    // making an entry current sets it.
    QString sFormTitle() const;
    void setSFormTitle(const QString &title);
    // "Prefer ID3v2 tags" (off by default), kept by the playlist: MP3 rows
    // made from then on and File Info take titles and artists from ID3v2 or
    // APE tags first.
    bool preferId3v2() const;
    void setPreferId3v2(bool on);
    // "Also play FLAC, Ogg and Opus files" (off by default), kept by the
    // playlist: every way of adding files (Open, drops, folder scans, the
    // command line, MPRIS) takes FLAC, Ogg and Opus files too, and Open
    // offers them. Off, a drop or a command line that passed such files over
    // says so in a notice.
    bool moreFormats() const;
    void setMoreFormats(bool on);

    // Read-only views of the private members, for tests and tools.
    QString installPath() const { return sInstallPath; }
    QString skinPath() const { return sSkinPath; }
    qint16 iCurrentSong() const;
    bool bStopped() const;
    qint32 playlistFontColor() const { return lPlaylistFontColor; }
    qint32 otherFontColor() const { return lOtherFontColor; }

    PlaylistModel &playlist() { return *m_playlist; }
    IMediaEngine &MediaPlayer1() { return *m_engine; }
    Player &player() { return *m_player; }

    // The controls, for the tests and the window's parts in src/shell (see
    // frmMainControls.h). The pointers stay current: lstPlayList1 is the
    // new view once playlistViewRenewed has been emitted.
    using Controls = frmMainControls;
    const Controls &controls() const { return *this; }

    // The faceplate's click areas, the list's double click, the position
    // thumb and the status timer: each hands its command to the player.
    void Label4_Click(); // close
    void Label10_Click(); // full / compact view
    void Label11_Click(); // previous (from the first: the last)
    void Label12_Click(); // play the selected entry
    void Label13_Click(); // pause / resume
    void Label14_Click(); // stop
    void imgNext_Click(); // next (after the last: stop with entry 1 loaded)
    void lstPlayList1_DblClick(); // play the selected entry
    void HCSSlider1_Moved(); // jump to the thumb's percentage
    void Timer1_Timer(); // the status tick

    // Commands of the text buttons.
    void Label5_Click(); // Open: add an audio file or load a playlist file
    void Label6_Click(); // Clear
    void Label7_Click(); // Save the playlist

    // Paths given from outside the window (the command line, a second start
    // of the program, MPRIS), in order: a folder is added with its subfolders
    // as a drop adds it, a playlist file (".mpl", M3U, PLS, XSPF) is loaded as
    // Open loads it, an audio file is added; paths that are neither are skipped. The whole file
    // system and system folders (see outsideScanRefusal) are refused with a
    // notice, as are paths behind a folder this user may not search.
    void openPaths(const QStringList &paths);

    void mnuDelete_Click();
    // Checks every entry's file in a thread of its own and then removes the
    // entries whose files are gone or cannot be reached, after asking when
    // Confirm delete is on. One check at a time.
    void mnuRemoveUnavailable_Click();
    // Asks for a folder, then in a thread of its own finds there the files of
    // the entries whose files are missing (findMissingFiles), points those
    // entries at them and says "N of M found, K ambiguous" in a notice. One
    // search at a time.
    void mnuFindMissing_Click();
    void mnuClear_Click() { Label6_Click(); }
    void mnuHidePlaylist_Click();
    void mnuHidePlaylist2_Click();
    void mnuFileInfo_Click();
    void mnuFont_Click();
    void mnuFontColor_Click();
    void mnuBackColor_Click();
    void mnuFont2_Click();
    void mnuFontColor2_Click();
    void mnuBackColor2_Click();
    void mnuExit_Click();
    // Shows the Options dialog; OK applies its values at once, a new
    // installation folder is stored in the registry.
    void mnuOptions_Click();
    // Opens the find field over the playlist (Ctrl+J); the entry chosen
    // there is selected and played as a double click plays it.
    void jumpToSong();
    class JumpToSong *jumpField() const { return m_jump; }

    // The window background's mouse; `shift` holds ShiftKeys bits; x and y
    // in twips from the client area's top-left corner.
    void Form_MouseDown(MouseButton button, int shift, float x, float y);
    void Form_MouseMove(MouseButton button, int shift, float x, float y);
    void Form_MouseUp(MouseButton button, int shift, float x, float y);
    bool isDragging() const { return bDragging; }

    // The playlist view's own events; x and y are in the view's pixels.
    void lstPlayList1_KeyDown(KeyCode keyCode, int shift);
    void lstPlayList1_MouseDown(MouseButton button, int shift, float x, float y);
    // Adds dropped files and folder trees in order and loads dropped M3U, PLS
    // and XSPF playlists; anything else (a ".mpl" file among it) is skipped.
    void lstPlayList1_OLEDragDrop(const QStringList &paths);

    // Applies a font and a text colour to the target; any other target is
    // left alone. An empty family name, a size of 0 or less and the colour -1
    // leave those alone; bold and italic are always set.
    void ApplyFont(FontTarget lTarget, const QString &name, qint16 size, bool bold, bool italic, qint32 color);
    qint32 labelsForeColor() const { return m_labelsForeColor; }

    // Loads the skin catalogue (twenty bitmaps, SkinCatalogue.h) from the
    // skin folder into ImageList1 and the position slider's thumb from
    // "smallbutton.bmp". The first failure is shown (" in LoadImages") and
    // ends the loading.
    void LoadImages();
    QList<QPair<QString, QImage>> ImageList1; // key and picture, in catalogue order

    // The skin (kept, set by the Options dialog): the built-in look, the
    // same with lit buttons, or a folder's bitmaps, which LoadImages reads
    // each time this is called (the Options dialog calls it when the skin or
    // its folder changed); the built-in art shows what the folder lacks.
    SkinSource skinSource() const { return m_skinSource; }
    void setSkinSource(SkinSource source);
    // The skin folder as chosen; empty: the installation folder. Read when
    // the skin is next set.
    QString skinFolder() const { return m_skinFolder; }
    void setSkinFolder(const QString &folder) { m_skinFolder = folder; }
    // Asks for a folder and writes the built-in look's skin bitmaps into it.
    void mnuExportSkin_Click();

    // Colours as the settings file keeps them (see VbColor.h). These numbers
    // are the colours' one source: each setter shows its colour at once.
    qint32 playlistForeColor() const { return m_playlistForeColor; }
    qint32 playlistBackColor() const { return m_playlistBackColor; }
    qint32 formBackColor() const { return m_formBackColor; }
    void setPlaylistForeColor(qint32 c);
    void setPlaylistBackColor(qint32 c);
    void setFormBackColor(qint32 c);
    void setLabelsForeColor(qint32 c); // the two information lines' text

    // What "skin.ini" would hold now.
    KeptValues currentSettings() const;

    // What start-up found to keep from the last run. The window's place is
    // applied by whoever shows the window; empty when nothing was kept, and
    // where the window system places windows itself (Wayland).
    std::optional<QPoint> keptPosition() const { return m_keptPosition; }
    // What "state.ini" would hold now.
    KeptValues currentUserState() const;
    // The folder the Open dialog starts in; empty for the dialog's own choice.
    QString openFolder() const { return m_openFolder; }
    PlaylistColumns &columns() { return *m_columns; }

    // The selected playlist row, 1-based; 0 when none is selected.
    int selectedRow() const;

    // PlayerFace
    void setNowPlaying(const QString &text, const QString &keptTail) override;
    void setStatusLine(const QString &text) override;
    void selectRow(int k) override;
    void redrawPlaylist() override;
    void setPositionRange(double end, int start) override;
    void setPositionValue(double seconds) override;
    int windowHeightTwips() const override;
    void setWindowHeightTwips(int twips) override;
    void setWindowTitle(const QString &title) override;
    void closeWindow() override;
    void bringToFront(const QString &activationToken) override;

    // Seeks while the position thumb is dragged are at least this far apart.
    static constexpr int kSeekIntervalMs = 80;

signals:
    // A long list was emptied and lstPlayList1 is a new view, set up as
    // `old` was (font, colours, columns, place, focus); `old` goes once
    // control is back in the event loop.
    void playlistViewRenewed(QTreeView *old, QTreeView *now);

protected:
    void closeEvent(QCloseEvent *e) override; // shut-down
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildMenus();
    void buildPlayModeItems();
    // The play mode items' checks, as the player holds the modes (whoever changed them).
    void showPlayModes();
    void hidePlaylist();
    void showListFull();
    void showFolderScanIncomplete(const struct FolderScanReport &report);
    void selectLoadedEntry(int k); // after a playlist file was loaded
    void buildControls();
    QTreeView *makePlaylistView(); // set up, filtered and wired; in the layout's place
    void watchPlaylistViewRows();
    void renewPlaylistView();
    void wireControls();
    void Form_Unload();
    void reportPlaylistFile(const struct PlaylistFileStatus &status);
    void openFile(const QString &name); // what Open does with the chosen file
    // Adds paths in order: a folder with its subfolders, a file as Open adds
    // it (filesAsOpen: a playlist file is loaded) or as the list adds a song.
    // What it passed over for want of "Also play FLAC, Ogg and Opus files" is
    // told once, in a notice.
    void addPathBatch(const QStringList &paths, bool filesAsOpen);
    void applyColors();
    // Shows the pressed and lit forms of the buttons as the mouse and the player say.
    void wireSkin();
    // The folder LoadImages reads, ending in the separator.
    QString skinFolderPath() const;

    // Start-up's and shut-down's handling of what is kept between runs.
    void useInstallFolder(const QString &answer);
    void restoreKeptState();
    void removeLeftoversOfKilledSaves();
    void keepDamagedSettingsFile(const SettingsFileRead &read);
    // Sets each value `values` holds through its row of keptSettings(), in
    // the table's order; the kept colours reach the widgets at the end, once.
    void applyKept(const KeptValues &values);
    // The playlist's kept family comes from "skin.ini" and its size and style
    // from "state.ini"; they wait here and reach the view in one font change,
    // since each change resolves the font and measures the Number column in it.
    void showListFontAhead();
    KeptValues keptNow(KeptFile file) const;
    void keepUserState(QStringList &problems);
    friend struct KeptAccess; // the rows of keptSettings() that reach private members

    std::unique_ptr<PlaylistModel> m_playlist;
    std::unique_ptr<IMediaEngine> m_engine;
    std::unique_ptr<Player> m_player;
    Dialogs m_dialogs;
    Faceplate *m_client = nullptr;
    CommonDialogState CommonDialog1;
    bool m_hidePlaylistChecked = false;
    qint32 m_labelsForeColor = 0; // kept: its start value comes from keptSettings()

    QString sInstallPath;
    QString sSkinPath;
    SkinSource m_skinSource = SkinSource::BuiltIn;
    QString m_skinFolder;
    bool m_skinAhead = false; // a kept skin or skin folder waits for the end of applyKept
    qint32 lPlaylistFontColor = -1;
    qint32 lOtherFontColor = -1;
    bool bDragging = false;
    qint16 iGrabX = 0;
    qint16 iGrabY = 0;

    // Kept between runs: keptSettings() gives their start values as the window is made.
    qint32 m_playlistForeColor = 0;
    qint32 m_playlistBackColor = 0;
    qint32 m_formBackColor = 0;
    bool m_unloaded = false;
    InstallFolder m_installFolder;
    class JumpToSong *m_jump = nullptr; // made at its first use
    std::thread m_entryCheck; // mnuRemoveUnavailable's check of the files
    bool m_checkingEntries = false;
    void removeUnavailable(const QStringList &checked, const std::vector<bool> &gone);
    std::thread m_missingSearch; // mnuFindMissing's walk of the chosen folder
    bool m_searchingMissing = false;
    void useFoundFiles(const QStringList &searched, const struct FoundFiles &found);
    QString m_untouchableSettingsFile; // a damaged settings file that could not be moved aside
    std::optional<QPoint> m_keptPosition;
    std::optional<QPoint> m_placeAsRead; // the kept place as "state.ini" held it
    int m_keptEntry = 0; // made current once the kept playlist is loaded (start: keptSettings())
    std::optional<QFont> m_listFontAhead; // see showListFontAhead
    QString m_openFolder;
    PlaylistColumns *m_columns = nullptr;
    int m_playlistViewPeakRows = 0; // the most rows lstPlayList1 has held
    QTimer *m_seekTimer = nullptr;
    bool m_seekWaiting = false; // the thumb moved while m_seekTimer ran
};
