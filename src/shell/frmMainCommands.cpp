// The window's commands: the Open, Save and Clear buttons and shut-down.
#include "frmMain.h"

#include "NativeFile.h"
#include "PlaylistFile.h"
#include "PlaylistKind.h"
#include "PlaylistModel.h"
#include "SafeWrite.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

void frmMain::reportPlaylistFile(const PlaylistFileStatus &status)
{
    if (!status.ok())
        m_dialogs.error(status.message, QStringLiteral("Velmora Player"));
}

void frmMain::Label5_Click()
{
    const QString name = m_dialogs.openFileName();
    if (name.isEmpty())
        return;
    m_openFolder = folderOf(name);
    openFile(name);
}

void frmMain::openFile(const QString &name)
{
    if (playlistKind(name) == PlaylistKind::None) {
        m_playlist->addFile(name); // other types are refused without a word
        return;
    }
    const PlaylistFileStatus status = m_playlist->LoadPlaylist(name);
    // A playlist file that is simply not there changes nothing, as always;
    // one that exists but cannot be read is worth telling.
    if (status.code != PlaylistFileStatus::Code::NotFound)
        reportPlaylistFile(status);
}

void frmMain::Label6_Click() { m_playlist->clear(); }

void frmMain::Label7_Click()
{
    const QString name = m_dialogs.saveFileName();
    if (!name.isEmpty())
        reportPlaylistFile(m_playlist->SavePlaylist(name));
}

void frmMain::Form_Unload()
{
    QStringList problems;
    // The player's own folder is made when something is to be written there.
    if ((bSavePlaylist || bSaveSettings) && !makeOwnFolderIfNeeded(m_installFolder))
        problems << QStringLiteral("Could not create %1").arg(QDir::toNativeSeparators(sInstallPath));
    if (bSavePlaylist) {
        const PlaylistFileStatus status = m_playlist->SavePlaylist(sInstallPath + QStringLiteral("playlist.mpl"));
        if (!status.ok())
            problems << status.message;
    }
    const QString settingsPath = sSkinPath + kSettingsFileName;
    const bool settingsFileUntouchable = settingsPath == m_untouchableSettingsFile; // the user was told at start
    if (bSaveSettings) {
        if (settingsFileUntouchable) {
            problems << QStringLiteral("Could not write %1: it could not be read at start and was kept as it was")
                            .arg(QDir::toNativeSeparators(settingsPath));
        } else if (const auto error = SaveINIFile(sSkinPath, currentSettings())) {
            problems << QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(settingsPath), *error);
        }
        keepUserState(problems);
    } else if (!settingsFileUntouchable) {
        // A settings file left from an earlier run is removed (hidden files
        // are not looked for), unless the user made it read-only.
        const QFileInfo info(settingsPath);
        if (info.isFile() && !info.isHidden() && isProtectedFile(settingsPath)) {
            problems << QStringLiteral("Did not delete %1: %2")
                            .arg(QDir::toNativeSeparators(settingsPath), keptReadOnlyReason());
        } else if (info.isFile() && !info.isHidden()) {
            QFile file(settingsPath);
            if (!file.remove()) {
                problems << QStringLiteral("Could not delete %1: %2")
                                .arg(QDir::toNativeSeparators(settingsPath), file.errorString());
            }
        }
    }
    // The playlist's tag reader goes with the model.
    if (!problems.isEmpty())
        m_dialogs.error(problems.join(QStringLiteral("\n")), QStringLiteral("Velmora Player"));
}

void frmMain::closeEvent(QCloseEvent *e)
{
    // Closing cannot be refused: the close area, "Exit" and the desktop's own
    // close request all end here, once.
    if (!m_unloaded) {
        m_unloaded = true;
        Timer1->stop();
        Form_Unload();
    }
    e->accept();
}
