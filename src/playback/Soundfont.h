#pragma once
// Where the General MIDI soundfont comes from.

#include <QString>
#include <QStringList>

namespace velmora::playback {

// Debian's soundfont packages, in the order they are preferred.
QStringList systemSoundfonts();

// The first that exists of: a ".sf2" file in `installDir` (the alphabetically
// first, case-insensitive extension), then each of `system` in order.
// Returns the empty text when there is none. Only looks at the file system.
QString findSoundfont(const QString &installDir, const QStringList &system = systemSoundfonts());

} // namespace velmora::playback
