#include "InstallFolder.h"

#include "TextUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ownInstallFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!folder.endsWith(kFolderSeparator))
        folder += kFolderSeparator;
    return folder;
}

bool isUsableFolder(const QString &folder)
{
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir();
}

InstallFolder resolveInstallFolder(const QString &answer)
{
    InstallFolder result;
    if (isUsableFolder(answer)) {
        result.path = answer.endsWith(kFolderSeparator) ? answer : answer + kFolderSeparator;
        return result;
    }
    result.path = ownInstallFolder();
    result.ownFolder = true;
    result.notFound = answer;
    return result;
}

bool makeOwnFolderIfNeeded(const InstallFolder &folder)
{
    if (!folder.ownFolder)
        return true;
    return QDir().mkpath(folder.path);
}

QString folderNotFoundMessage(const InstallFolder &folder)
{
    return QStringLiteral("The installation folder \u201c%1\u201d was not found. Settings and the playlist are kept in "
                          "\u201c%2\u201d until another folder is chosen under Options.")
        .arg(QDir::toNativeSeparators(folder.notFound), QDir::toNativeSeparators(folder.path));
}
