/*
 * Works out where the player keeps its files and prepares that folder. resolveInstallFolder
 * expands a leading "~" in the typed answer and accepts it only if it is the absolute path of an
 * existing folder. Otherwise it falls back to the player's own data folder and records the
 * rejected answer for folderNotFoundMessage. makeOwnFolderIfNeeded creates that fallback folder.
 * judgeFolder and createFolder classify a fresh answer and make a missing one.
 */
#include "InstallFolder.h"

#include "TextUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ownInstallFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Callers append file names straight to the path, so it must end in a separator, as a usable
    // answer does.
    if (!folder.endsWith(kFolderSeparator))
        folder += kFolderSeparator;
    return folder;
}

bool isUsableFolder(const QString &folder)
{
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir();
}

InstallFolder resolveInstallFolder(const QString &typed)
{
    // Answers kept by earlier versions may still start with "~".
    const QString answer = expandHome(typed);
    InstallFolder result;
    if (isUsableFolder(answer)) {
        // For example, "~/Music" becomes the home folder plus "/Music/", while "/data/" is kept as
        // it is.
        result.path = answer.endsWith(kFolderSeparator) ? answer : answer + kFolderSeparator;
        return result;
    }
    result.path = ownInstallFolder();
    result.ownFolder = true;
    // An empty answer also lands here, leaving notFound empty, so there is nothing to tell the
    // user.
    result.notFound = answer;
    return result;
}

bool makeOwnFolderIfNeeded(const InstallFolder &folder)
{
    if (!folder.ownFolder)
        return true;
    // mkpath also reports true when the folder already exists, so this is true on every run after
    // the first.
    return QDir().mkpath(folder.path);
}

QString folderNotFoundMessage(const InstallFolder &folder)
{
    return QStringLiteral("The installation folder \u201c%1\u201d was not found. Settings and the playlist are kept in "
                          "\u201c%2\u201d until another folder is chosen under Options.")
        .arg(QDir::toNativeSeparators(folder.notFound), QDir::toNativeSeparators(folder.path));
}

QString expandHome(const QString &typed)
{
    // Only "~" alone or "~/…" is expanded; "~name" and "a/~" come back unchanged.
    if (typed == u'~' || typed.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + typed.mid(1);
    return typed;
}

FolderAnswer judgeFolder(const QString &folder)
{
    if (isUsableFolder(folder))
        return FolderAnswer::Usable;
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && !QFileInfo::exists(folder)
        && !QFileInfo(folder).isSymLink())
        return FolderAnswer::Missing;
    return FolderAnswer::Unusable;
}

QString createFolder(const QString &folder)
{
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return {};
    // mkpath gives no reason; the nearest existing parent tells it.
    QString parent = QFileInfo(folder).absolutePath();
    // For example, for "/a/b/c" where only "/a" exists, this climbs to "/a". It stops at the root
    // so the loop always ends.
    while (!QFileInfo::exists(parent) && parent != QDir::rootPath())
        parent = QFileInfo(parent).absolutePath();
    if (!QFileInfo(parent).isDir())
        return QStringLiteral("\u201c%1\u201d is not a folder").arg(QDir::toNativeSeparators(parent));
    if (!QFileInfo(parent).isWritable())
        return QStringLiteral("no permission to create folders in \u201c%1\u201d")
            .arg(QDir::toNativeSeparators(parent));
    return QStringLiteral("the folder could not be created");
}
