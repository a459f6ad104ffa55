#pragma once

// Which folder the player keeps "skin.ini", "playlist.mpl" and the skin
// pictures in. The user names it once (the answer is kept in the registry);
// when that answer is empty, or names no folder that exists, the player uses
// a folder of its own in the user's data location instead, so that it never
// writes or deletes a file in a folder the user did not choose.

#include <QString>

struct InstallFolder
{
    QString path; // where the files go, ending in the folder separator
    bool ownFolder = false; // path is the player's own data folder
    // The answer that named no existing folder; empty when the answer was
    // empty or usable. The user is told about it.
    QString notFound;
};

// The player's own folder: the application's data location, ending in the
// folder separator. It is not created here.
QString ownInstallFolder();

// True for the full path of a folder that exists. A relative path is not
// usable: what it names would depend on where the player was started.
bool isUsableFolder(const QString &folder);

// The folder to use for an answer of the installation-folder question (or
// the registry value): the answer (a leading "~" taken as the home folder)
// with a separator appended when it has none, or the player's own folder when the answer is empty or unusable.
InstallFolder resolveInstallFolder(const QString &answer);

// Creates the player's own folder (and its parents) when `folder` is that
// folder; any other folder is left as it is. False when it could not be made.
bool makeOwnFolderIfNeeded(const InstallFolder &folder);

// The message for an answer that named no existing folder.
QString folderNotFoundMessage(const InstallFolder &folder);

// The folder as the user means it: a leading "~" (alone or before a
// separator) is the home folder, as in a shell. Anything else is as typed.
QString expandHome(const QString &typed);

// How an answer to the installation-folder question stands.
enum class FolderAnswer {
    Usable, // the full path of a folder that exists
    Missing, // a full path that names nothing yet: the folder can be made
    Unusable, // relative, or a file is in the way
};
FolderAnswer judgeFolder(const QString &folder);

// Makes a missing folder and its parents; empty on success, else the reason.
QString createFolder(const QString &folder);
