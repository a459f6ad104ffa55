/*
 * Builds the texts the window shows about paths it could not add in full, each empty when there is
 * nothing to say. pathLines names up to kNamedPaths paths, each on a line of its own, and counts
 * the rest.
 */
#include "PathMessages.h"

#include "NativeName.h"

namespace {

// A box names at most this many paths; the rest are counted.
constexpr qsizetype kNamedPaths = 5;

QString pathLines(const QStringList &paths)
{
    QString lines;
    // With 7 paths, the first 5 are named and a line "and 2 more" follows.
    for (qsizetype i = 0; i < paths.size() && i < kNamedPaths; ++i)
        lines += QStringLiteral("\n") + shownFileName(paths[i]);
    if (paths.size() > kNamedPaths)
        lines += QStringLiteral("\nand %1 more").arg(paths.size() - kNamedPaths);
    return lines;
}

} // namespace

QString folderScanMessage(const FolderScanReport &report)
{
    QStringList parts;
    if (!report.deniedFolders.isEmpty()) {
        parts << (report.deniedFolders.size() == 1
                      ? QStringLiteral(
                          "This folder could not be read (permission denied), so its songs were not added:")
                      : QStringLiteral(
                          "These folders could not be read (permission denied), so their songs were not added:"))
                + pathLines(report.deniedFolders);
    }
    if (report.outOfTime) {
        parts << QStringLiteral("The folder scan stopped after %1 seconds; the songs found until then were added.")
                     .arg(kFolderScanSeconds);
    }
    // A blank line separates the denied folders from the timeout note; empty when there is
    // neither.
    return parts.join(QStringLiteral("\n\n"));
}

QString unreachablePathsMessage(const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    return (paths.size() == 1
                ? QStringLiteral("This could not be reached (permission denied), so it was not added:")
                : QStringLiteral("These could not be reached (permission denied), so they were not added:"))
        + pathLines(paths);
}

QString skippedFormatsMessage(const SkippedFormats &skipped)
{
    QStringList parts;
    // Kinds go in a fixed order, FLAC, Ogg, Opus, and a zero count leaves its kind out.
    for (const auto &[count, kind] : {std::pair{skipped.flac, "FLAC"}, {skipped.ogg, "Ogg"}, {skipped.opus, "Opus"}}) {
        if (count > 0)
            parts << QStringLiteral("%1 %2 %3")
                         .arg(count)
                         .arg(QLatin1String(kind), count == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    }
    if (parts.isEmpty())
        return {};
    const QString last = parts.takeLast();
    // FLAC 3 and Opus 2 give "3 FLAC files and 2 Opus files"; three parts give "a, b and c"; a
    // single part stands alone.
    const QString all = parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return all + QStringLiteral(" skipped: Options > Also play FLAC, Ogg and Opus files");
}

QString refusedScanMessage(const QString &path, const QString &why)
{
    return QStringLiteral("Velmora Player does not scan %1: it is %2.").arg(shownFileName(path), why);
}
