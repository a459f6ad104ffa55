#pragma once

// What the user expects back at the next start and "skin.ini" has no line
// for: the volume, the fonts and text colours beyond the playlist's font
// name, the song title column's width, the window's place, the Open
// dialog's last folder and the current playlist entry. It is kept per user
// in an INI file next to the registry store ("state.ini" in
// ~/.config/VelmoraPlayer/), written whole at exit when the settings are
// saved and read at the next start.

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

struct FontLook
{
    QString family; // empty: the family is kept elsewhere ("skin.ini")
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
};

// Every value is optional: one that is missing from the file, or out of its
// range, is left empty and the window keeps what it has.
struct UserState
{
    std::optional<int> volume;                 // the volume slider, -3000 .. 0
    std::optional<FontLook> playlistFont;      // size, bold and italic of the playlist
    std::optional<qint32> playlistChosenColor; // text colour last chosen for the playlist, -1 none
    std::optional<FontLook> displayFont;       // the two information lines
    std::optional<qint32> displayColor;        // their text colour
    std::optional<qint32> displayChosenColor;  // text colour last chosen for them, -1 none
    std::optional<int> titleWidth;             // the song title column, in pixels
    std::optional<QPoint> windowPos;           // top-left corner of the window, in pixels
    std::optional<QString> openFolder;         // where the Open dialog was last used
    std::optional<int> currentEntry;           // 1 .. 32767
    std::optional<bool> preferId3v2;           // the "Prefer ID3v2 tags" option

    bool operator==(const UserState &) const = default;
};

bool operator==(const FontLook &a, const FontLook &b);

// The file: "state.ini" in the folder of the registry store.
QString userStateFilePath();

// A file over this size is not read: it is not one the player wrote.
inline constexpr qint64 kMaxUserStateBytes = 64 * 1024;

// Reads the file at `path`; a missing, oversized or damaged file gives an
// empty state. Nothing is shown.
UserState readUserState(const QString &path);

// Writes the whole file through a temporary file in the same folder that
// replaces the old one only once complete; the folder is created when
// missing. Returns the reason on failure; the old file then stays as it was.
std::optional<QString> writeUserState(const QString &path, const UserState &state);

// Where a window of `window`'s size goes so that all of it lies on one of
// the screens' available areas: the screen it overlaps most (the first one
// when it overlaps none), with the window moved just as far as needed. A
// window larger than a screen keeps its top-left corner on it.
QPoint keepOnScreen(const QRect &window, const QList<QRect> &screens);
