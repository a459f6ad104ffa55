// What the window keeps between runs: the installation folder and its
// fallback, "skin.ini" and the per-user state read at start-up, the playlist
// loaded again, the per-user state written at exit, and the Options dialog
// that sets the flags which ask for all this.
#include "frmMain.h"

#include "ElidedLabel.h"
#include "Player.h"
#include "PlaylistColumns.h"
#include "PlaylistModel.h"
#include "RegistryStore.h"
#include "SafeWrite.h"
#include "TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QSlider>
#include <QTreeView>

#include <utility>

namespace {

// A face the system can show, itself or through a substitute; any other
// name would only be shown in some default face while keeping its name.
bool fontExists(const QString &family)
{
    return QFontDatabase::hasFamily(family) || !QFont::substitutes(family).isEmpty();
}

// The installation folder as the user would type it: without the separator
// that the player appends, except for the root itself.
QString typedForm(const QString &folder)
{
    return folder.size() > 1 && folder.endsWith(kFolderSeparator) ? folder.chopped(1) : folder;
}

QList<QRect> availableScreens()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

} // namespace

void frmMain::useInstallFolder(const QString &answer)
{
    m_installFolder = resolveInstallFolder(answer);
    sInstallPath = m_installFolder.path;
    sSkinPath = sInstallPath;
    if (!m_installFolder.notFound.isEmpty())
        m_dialogs.notice(folderNotFoundMessage(m_installFolder));
}

void frmMain::removeLeftoversOfKilledSaves()
{
    removeLeftoverTemporaries(sInstallPath);
    const QString stateFolder = QFileInfo(userStateFilePath()).absolutePath();
    removeLeftoverTemporaries(stateFolder);
    // Earlier versions wrote the state through these two names.
    for (const char *name : {"/state.ini.new", "/state.ini.new.lock"})
        QFile::remove(stateFolder + QLatin1String(name));
}

void frmMain::keepDamagedSettingsFile(const SettingsFileRead &read)
{
    const QString path = sSkinPath + kSettingsFileName;
    QString aside;
    for (int n = 1; read.movable && n <= 100 && aside.isEmpty(); ++n) {
        const QString candidate = path + QStringLiteral(".damaged") + (n > 1 ? QString::number(n) : QString());
        if (!QFileInfo(candidate).exists() && !QFileInfo(candidate).isSymLink() && QFile::rename(path, candidate))
            aside = candidate;
    }
    QString text = QStringLiteral("The settings file \u201c%1\u201d could not be used: %2.")
                       .arg(QDir::toNativeSeparators(path), read.damage);
    if (!aside.isEmpty()) {
        text += QStringLiteral(" It was kept as \u201c%1\u201d; the options it held are used.")
                    .arg(QDir::toNativeSeparators(aside));
    } else {
        // Left where it is, it is neither written nor deleted by this run.
        m_untouchableSettingsFile = path;
        text += QStringLiteral(" It was left as it was and will not be written.");
    }
    m_dialogs.notice(text);
}

void frmMain::restoreKeptState()
{
    removeLeftoversOfKilledSaves();
    const SettingsFileRead read = readSettingsFile(sSkinPath);
    if (!read.damage.isEmpty())
        keepDamagedSettingsFile(read);
    const StoredSkinSettings &stored = read.values;
    applyStoredSettings(stored);
    // The per-user state is written with "skin.ini", and only then; without
    // a "skin.ini" that says so, what is left of it is from another time.
    const UserState state = stored.bSaveSettings.value_or(false) ? readUserState(userStateFilePath()) : UserState();
    applyUserState(state, stored.playlistFontName);
    if (!bSavePlaylist)
        return;
    // Loaded without making entry 1 current first: the kept entry is opened, once.
    disconnect(m_playlist.get(), &PlaylistModel::playlistFileLoaded, this, &frmMain::selectLoadedEntry);
    const PlaylistFileStatus status = m_playlist->LoadPlaylist(sInstallPath + QStringLiteral("playlist.mpl"));
    connect(m_playlist.get(), &PlaylistModel::playlistFileLoaded, this, &frmMain::selectLoadedEntry);
    if (!status.ok() && status.code != PlaylistFileStatus::Code::NotFound)
        m_dialogs.notice(status.message);
    if (m_playlist->rowCount() > 0) {
        const int current = state.currentEntry.value_or(1);
        m_player->selectEntry(current <= m_playlist->rowCount() ? current : 1);
    }
}

void frmMain::applyStoredSettings(const StoredSkinSettings &stored)
{
    if (stored.playlistFontColor)
        setPlaylistForeColor(*stored.playlistFontColor);
    // The playlist's face waits for the rest of its font in applyUserState.
    if (stored.playlistBackColor)
        setPlaylistBackColor(*stored.playlistBackColor);
    if (stored.otherBackColor)
        setFormBackColor(*stored.otherBackColor);
    if (stored.bConfirmDelete)
        setBConfirmDelete(*stored.bConfirmDelete);
    if (stored.bSavePlaylist)
        bSavePlaylist = *stored.bSavePlaylist;
    if (stored.bSaveSettings)
        bSaveSettings = *stored.bSaveSettings;
    if (stored.bScrollTitle)
        setBScrollTitle(*stored.bScrollTitle);
    if (stored.balance)
        Slider1->setValue(*stored.balance);
    if (stored.sPlayerName)
        sPlayerName = *stored.sPlayerName;
}

void frmMain::applyUserState(const UserState &state, const std::optional<QString> &playlistFamily)
{
    if (state.volume)
        Slider3->setValue(*state.volume);
    // The kept face and look reach the view in one change: each change
    // resolves the font and measures the Number column in it again.
    const bool keptFamily = playlistFamily && fontExists(*playlistFamily);
    if (keptFamily || state.playlistFont) {
        QFont f = lstPlayList1->font();
        if (keptFamily)
            f.setFamily(*playlistFamily);
        if (state.playlistFont) {
            f.setPointSizeF(state.playlistFont->pointSize);
            f.setBold(state.playlistFont->bold);
            f.setItalic(state.playlistFont->italic);
        }
        lstPlayList1->setFont(f);
    }
    if (state.playlistChosenColor)
        lPlaylistFontColor = *state.playlistChosenColor;
    if (state.displayFont) {
        const bool known = fontExists(state.displayFont->family); // asks the font database: once
        for (QLabel *label : {static_cast<QLabel *>(Label1), static_cast<QLabel *>(Label2)}) {
            QFont f = label->font();
            if (known)
                f.setFamily(state.displayFont->family);
            f.setPointSizeF(state.displayFont->pointSize);
            f.setBold(state.displayFont->bold);
            f.setItalic(state.displayFont->italic);
            label->setFont(f);
        }
    }
    if (state.displayColor)
        setLabelsForeColor(*state.displayColor);
    if (state.displayChosenColor)
        lOtherFontColor = *state.displayChosenColor;
    if (state.titleWidth)
        m_columns->setTitleWidth(*state.titleWidth);
    if (state.windowPos)
        m_keptPosition = keepOnScreen(QRect(*state.windowPos, size()), availableScreens());
    if (state.openFolder)
        m_openFolder = *state.openFolder;
    if (state.preferId3v2)
        setPreferId3v2(*state.preferId3v2);
}

UserState frmMain::currentUserState() const
{
    UserState s;
    s.volume = Slider3->value();
    const QFont list = lstPlayList1->font();
    if (list.pointSizeF() > 0)
        s.playlistFont = FontLook{QString(), list.pointSizeF(), list.bold(), list.italic()};
    s.playlistChosenColor = lPlaylistFontColor;
    const QFont display = Label1->font();
    if (display.pointSizeF() > 0)
        s.displayFont = FontLook{display.family(), display.pointSizeF(), display.bold(), display.italic()};
    s.displayColor = m_labelsForeColor;
    s.displayChosenColor = lOtherFontColor;
    s.titleWidth = m_columns->titleWidth();
    s.windowPos = pos();
    if (!m_openFolder.isEmpty())
        s.openFolder = m_openFolder;
    s.preferId3v2 = preferId3v2();
    const int current = m_player->currentEntry();
    if (current >= 1 && current <= m_playlist->rowCount())
        s.currentEntry = current;
    return s;
}

void frmMain::keepUserState(QStringList &problems)
{
    const QString path = userStateFilePath();
    if (const auto error = writeUserState(path, currentUserState()))
        problems << QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), *error);
}

void frmMain::mnuOptions_Click()
{
    Options options;
    options.confirmDelete = bConfirmDelete();
    options.savePlaylist = bSavePlaylist;
    options.saveSettings = bSaveSettings;
    options.scrollTitle = bScrollTitle();
    options.preferId3v2 = preferId3v2();
    options.playerName = sPlayerName;
    options.installFolder = typedForm(sInstallPath);
    const QString shownFolder = options.installFolder;
    if (!m_dialogs.options(options))
        return;
    setBConfirmDelete(options.confirmDelete);
    bSavePlaylist = options.savePlaylist;
    bSaveSettings = options.saveSettings;
    setBScrollTitle(options.scrollTitle);
    sPlayerName = options.playerName;
    if (options.preferId3v2 != preferId3v2()) {
        setPreferId3v2(options.preferId3v2);
        m_playlist->rereadMp3Texts(); // the rows show the new choice at once
    }
    if (QDir::cleanPath(options.installFolder) == QDir::cleanPath(shownFolder))
        return;
    if (!isUsableFolder(options.installFolder)) {
        m_dialogs.notice(QStringLiteral("The folder \u201c%1\u201d was not found; the installation folder stays "
                                        "\u201c%2\u201d.")
                             .arg(QDir::toNativeSeparators(options.installFolder),
                                  QDir::toNativeSeparators(shownFolder)));
        return;
    }
    if (WriteRegistryValue(reg::HKEY_LOCAL_MACHINE, kRegistryKey, QStringLiteral("Path"), options.installFolder,
                           reg::REG_SZ)
        != reg::ERROR_SUCCESS) {
        m_dialogs.notice(QStringLiteral("Could not write %1: the new installation folder is used only until "
                                        "the player ends.")
                             .arg(QDir::toNativeSeparators(reg::storeFilePath())));
    }
    useInstallFolder(options.installFolder);
}
