// What the window keeps between runs: the installation folder and its
// fallback, "skin.ini" and the per-user state read at start-up and applied
// through keptSettings(), the playlist loaded again, the per-user state
// written at exit, and the Options dialog that sets the flags which ask for
// all this.
#include "frmMain.h"

#include "Player.h"
#include "PlaylistModel.h"
#include "RegistryStore.h"
#include "SafeWrite.h"
#include "TextUtil.h"
#include "UserState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeView>

#include <utility>

namespace {

// The installation folder as the user would type it: without the separator
// that the player appends, except for the root itself.
QString typedForm(const QString &folder)
{
    return folder.size() > 1 && folder.endsWith(kFolderSeparator) ? folder.chopped(1) : folder;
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
    KeptValues kept = read.values;
    // The per-user state is written with "skin.ini", and only then; without
    // a "skin.ini" that says so, what is left of it is from another time.
    if (kept.get<bool>(Kept::SaveSettings).value_or(false))
        kept.add(readUserState(userStateFilePath()));
    applyKept(kept);
    if (!bSavePlaylist)
        return;
    // Loaded without making entry 1 current first: the kept entry is opened, once.
    disconnect(m_playlist.get(), &PlaylistModel::playlistFileLoaded, this, &frmMain::selectLoadedEntry);
    const PlaylistFileStatus status = m_playlist->LoadPlaylist(sInstallPath + QStringLiteral("playlist.mpl"));
    connect(m_playlist.get(), &PlaylistModel::playlistFileLoaded, this, &frmMain::selectLoadedEntry);
    if (!status.ok() && status.code != PlaylistFileStatus::Code::NotFound)
        m_dialogs.notice(status.message);
    if (m_playlist->rowCount() > 0)
        m_player->selectEntry(m_keptEntry <= m_playlist->rowCount() ? m_keptEntry : 1);
}

void frmMain::applyKept(const KeptValues &values)
{
    for (const KeptSetting &row : keptSettings()) {
        const KeptValue &value = values[row.name];
        if (fitsType(value, row.type))
            row.window.set(*this, value);
    }
    applyColors();
    showListFontAhead();
    if (std::exchange(m_skinAhead, false))
        setSkinSource(m_skinSource); // loaded once, from the folder kept with it
}

void frmMain::showListFontAhead()
{
    if (m_listFontAhead)
        lstPlayList1->setFont(*std::exchange(m_listFontAhead, std::nullopt));
}

KeptValues frmMain::keptNow(KeptFile file) const
{
    KeptValues values;
    for (const KeptSetting &row : keptIn(file))
        values[row.name] = row.window.get(*this);
    return values;
}

KeptValues frmMain::currentSettings() const { return keptNow(KeptFile::SkinIni); }
KeptValues frmMain::currentUserState() const { return keptNow(KeptFile::StateIni); }

void frmMain::keepUserState(QStringList &problems)
{
    const QString path = userStateFilePath();
    if (const auto error = writeUserState(path, currentUserState()))
        problems << QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), *error);
}

void frmMain::mnuOptions_Click()
{
    Options options;
    for (const KeptSetting &row : keptSettings())
        if (row.caption)
            options.values[row.name] = row.window.get(*this);
    options.installFolder = typedForm(sInstallPath);
    const QString shownFolder = options.installFolder;
    if (!m_dialogs.options(options))
        return;
    applyKept(options.values);
    if (QDir::cleanPath(options.installFolder) == QDir::cleanPath(shownFolder))
        return;
    if (!isUsableFolder(options.installFolder)) {
        m_dialogs.notice(
            QStringLiteral("The folder \u201c%1\u201d was not found; the installation folder stays "
                           "\u201c%2\u201d.")
                .arg(QDir::toNativeSeparators(options.installFolder), QDir::toNativeSeparators(shownFolder)));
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
