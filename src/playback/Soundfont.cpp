/*
 * Finds a General MIDI soundfont by file-system checks alone. findSoundfont tries the install
 * directory first, then the candidate paths in order, which default to systemSoundfonts().
 */
#include "Soundfont.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::playback {

QStringList systemSoundfonts()
{
    return {
        QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"),
        QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2"),
        QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
    };
}

QString findSoundfont(const QString &installDir, const QStringList &system)
{
    if (!installDir.isEmpty()) {
        const QDir dir(installDir);
        // Only readable regular files count. Names sort case-insensitively, so the alphabetically
        // first match wins when there are several.
        const QStringList found =
            dir.entryList({QStringLiteral("*.sf2")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        if (!found.isEmpty())
            return dir.filePath(found.first());
    }
    for (const QString &candidate : system) {
        const QFileInfo info(candidate); // follows Debian's alternatives symlink
        if (info.isFile() && info.isReadable())
            return info.absoluteFilePath();
    }
    return {};
}

} // namespace velmora::playback
