#pragma once

// What the user expects back at the next start and "skin.ini" has no line
// for: the "state.ini" rows of keptSettings() (the volume, the fonts and text
// colours beyond the playlist's font family, the song title column's width,
// the window's place, the Open dialog's last folder, the current playlist
// entry, "Prefer ID3v2 tags"). It is kept per user in an INI file next to the
// registry store ("state.ini" in ~/.config/VelmoraPlayer/), written whole at
// exit when the settings are saved and read at the next start.

#include "KeptSettings.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// The file: "state.ini" in the folder of the registry store.
QString userStateFilePath();

// A file over this size is not read: it is not one the player wrote.
inline constexpr qint64 kMaxUserStateBytes = 64 * 1024;

// Reads the file at `path` into the values of its rows. A value that is
// missing from the file, or out of its row's range, is left empty, so the
// window keeps what it has; a missing, oversized or damaged file gives no
// values. Nothing is shown.
KeptValues readUserState(const QString &path);

// Writes the values `state` holds for the file's rows as the whole file,
// through a temporary file in the same folder that replaces the old one only
// once complete; the folder is created when missing. Returns the reason on
// failure; the old file then stays as it was.
std::optional<QString> writeUserState(const QString &path, const KeptValues &state);

// Where a window of `window`'s size goes so that all of it lies on one of
// the screens' available areas: the screen it overlaps most (the first one
// when it overlaps none), with the window moved just as far as needed. A
// window larger than a screen keeps its top-left corner on it.
QPoint keepOnScreen(const QRect &window, const QList<QRect> &screens);
