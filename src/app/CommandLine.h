#pragma once
// The program's arguments: velmora-player [--help] [--version] [PATH...]
// or velmora-player --export-skin FOLDER
//
// Paths are kept as the bytes they were given in, made absolute, so that a
// running player can be handed exactly the files meant here, whatever its
// own working folder.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct CommandLine
{
    enum class Action { Run, Help, Version, ExportSkin, Error };
    Action action = Action::Run;
    // Absolute paths in the order given ("." segments and doubled slashes
    // removed, ".." kept: a symbolic link may stand before it). Empty
    // arguments are left out.
    QList<QByteArray> paths;
    // For ExportSkin: the folder to write the built-in skin into, absolute as the paths are.
    QByteArray exportFolder;
    // For Error: one line, without the program's name.
    QString error;
};

// Reads the arguments that follow the program's name. A relative path is
// taken relative to `workingFolder` (left as it is when that is empty). "--" ends the options: what follows is
// a path even when it starts with "-". Any other argument that starts with
// "-" and is no option known here gives Error, wherever it stands; else
// --help wins over --version, and either wins over paths. "--export-skin"
// takes the argument after it as its folder and no paths beside it.
CommandLine parseCommandLine(const QList<QByteArray> &arguments, const QByteArray &workingFolder);

QString usageText(); // for --help, ends in a line feed
QString versionText(); // for --version, ends in a line feed

// The file name a path argument (or a path handed over by a second start)
// stands for.
QString fileNameFromArgument(const QByteArray &bytes);

// One line (without the program's name) for each path that names nothing on
// disk, or that sits behind a folder this user may not search. Such paths
// are still passed on: adding skips them.
QStringList missingPathWarnings(const QList<QByteArray> &paths);

// `paths` without those the player does not scan (the whole file system,
// system folders: see outsideScanRefusal); one line (without the program's
// name) for each left out goes to `refusals`.
QList<QByteArray> withoutRefusedPaths(const QList<QByteArray> &paths, QStringList *refusals);
