/*
 * Turns the program's raw argument bytes into a CommandLine and supplies the help and version
 * texts. Paths are made absolute by joining text only, with no disk access and ".." left in place.
 * missingPathWarnings and withoutRefusedPaths then work on the parsed paths, each decoding a
 * path's bytes through fileNameFromArgument before asking the file system, so the checks see the
 * file name a running player would see.
 */
#include "CommandLine.h"

#include "NativeFile.h"
#include "NativeName.h"
#include "SystemFolders.h"

#include <cerrno>
#include <optional>

namespace {

// Joins a relative path to the folder and drops "." segments and empty ones.
QByteArray absolutePath(const QByteArray &path, const QByteArray &workingFolder)
{
    // A relative path with no folder to join it to cannot be made absolute, so it is returned
    // unchanged and not even tidied.
    if (!path.startsWith('/') && workingFolder.isEmpty())
        return path; // no working folder to go by: left as given
    const QByteArray joined = path.startsWith('/') ? path : workingFolder + '/' + path;
    QByteArray out;
    // Splitting on '/' yields empty segments for a leading, trailing or doubled slash; skipping
    // those and "." turns "a/./b//c" under "/home/u" into "/home/u/a/b/c".
    for (const QByteArray &segment : joined.split('/')) {
        if (segment.isEmpty() || segment == ".")
            continue;
        out += '/' + segment;
    }
    // When every segment was dropped, as for "/" or "/./", nothing was appended, so the root is
    // returned.
    return out.isEmpty() ? QByteArray("/") : out;
}

} // namespace

CommandLine parseCommandLine(const QList<QByteArray> &arguments, const QByteArray &workingFolder)
{
    CommandLine line;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    std::optional<QByteArray> exportFolder;
    // Every error return goes through here; it discards any paths gathered so far, so an Error
    // line never carries paths.
    auto error = [&line](const QString &text) {
        line.action = CommandLine::Action::Error;
        line.paths.clear();
        line.error = text;
        return line;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments[i];
        if (!optionsEnded && argument.startsWith('-') && argument != "-") {
            if (argument == "--")
                optionsEnded = true;
            else if (argument == "--export-skin") {
                // The folder must be the next argument and not empty. It is consumed by ++i even
                // when it starts with "-", and a later --export-skin replaces an earlier folder.
                if (i + 1 == arguments.size() || arguments[i + 1].isEmpty())
                    return error(QStringLiteral("'--export-skin' needs a folder (see --help)"));
                exportFolder = absolutePath(arguments[++i], workingFolder);
            } else if (argument == "--help")
                help = true;
            else if (argument == "--version")
                version = true;
            else
                return error(QStringLiteral("unknown option '%1' (see --help)").arg(QString::fromLocal8Bit(argument)));
            continue;
        }
        // Empty arguments are dropped here, after option handling, so "" never turns into the root
        // or the working folder.
        if (!argument.isEmpty())
            line.paths << absolutePath(argument, workingFolder);
    }
    // This runs only after every argument is seen, and any unknown option has already returned
    // Error. Help and Version leave the gathered paths in line.paths; only ExportSkin together
    // with paths becomes an error.
    if (help)
        line.action = CommandLine::Action::Help;
    else if (version)
        line.action = CommandLine::Action::Version;
    else if (exportFolder && !line.paths.isEmpty())
        return error(QStringLiteral("'--export-skin' takes no paths beside its folder"));
    else if (exportFolder) {
        line.action = CommandLine::Action::ExportSkin;
        line.exportFolder = *exportFolder;
    }
    return line;
}

QString usageText()
{
    return QStringLiteral("Usage: velmora-player [--help] [--version] [PATH...]\n"
                          "       velmora-player --export-skin FOLDER\n"
                          "Plays MP3, WAV and MIDI files from a playlist.\n"
                          "\n"
                          "Each PATH is added to the playlist in order, as a drop on the list adds it:\n"
                          "an audio file is added, a folder is added with its subfolders, and a\n"
                          "playlist (.mpl, .m3u, .m3u8, .pls, .xspf) is loaded as Open loads it.\n"
                          "When the player is already running, the paths go to that player and its\n"
                          "window comes to the front.\n"
                          "\n"
                          "  --help     show this help and exit\n"
                          "  --version  show the version and exit\n"
                          "  --export-skin FOLDER\n"
                          "             write the built-in look's skin bitmaps into FOLDER and exit\n"
                          "  --         end of options: every argument after it is a path\n");
}

// VELMORA_VERSION must expand to a string literal, because it is pasted into the QStringLiteral at
// compile time.
QString versionText() { return QStringLiteral("velmora-player " VELMORA_VERSION "\n"); }

QString fileNameFromArgument(const QByteArray &bytes)
{
    return fileNameFromBytes(bytes); // file names are bytes, kept exactly
}

QStringList missingPathWarnings(const QList<QByteArray> &paths)
{
    QStringList lines;
    for (const QByteArray &path : paths) {
        // Only Missing and NoAccess yield a line; every other kind of entry passes silently. The
        // line shows the bytes through fromLocal8Bit, while the check itself uses the exact
        // decoded name.
        switch (entryKind(fileNameFromArgument(path))) {
        case EntryKind::Missing:
            lines << QStringLiteral("no such file or folder: %1").arg(QString::fromLocal8Bit(path));
            break;
        case EntryKind::NoAccess:
            lines << QStringLiteral("cannot reach %1: %2").arg(QString::fromLocal8Bit(path), systemErrorText(EACCES));
            break;
        default: break;
        }
    }
    return lines;
}

QList<QByteArray> withoutRefusedPaths(const QList<QByteArray> &paths, QStringList *refusals)
{
    QList<QByteArray> kept;
    for (const QByteArray &path : paths) {
        // An empty refusal text means the path may be scanned. With a null refusals pointer,
        // refused paths are dropped without any message.
        const QString why = outsideScanRefusal(fileNameFromArgument(path));
        if (why.isEmpty())
            kept << path;
        else if (refusals)
            *refusals << QStringLiteral("not scanning %1: it is %2").arg(QString::fromLocal8Bit(path), why);
    }
    return kept;
}
