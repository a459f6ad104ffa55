#pragma once

// The settings file "skin.ini": ten lines, each a value followed by its key
// comment (" //Playlist Font Color" ...), CR LF after every line, in the
// locale's encoding. Colours are signed 32-bit numbers with red in the lowest
// byte; a negative one names a system colour.

#include "KeptSettings.h"

#include <QString>
#include <optional>

inline const QString kSettingsFileName = QStringLiteral("skin.ini");

// The file's exact bytes: a line for each "skin.ini" row of keptSettings(),
// holding its value in `values`, or its start value where `values` has none.
QByteArray formatSettings(const KeptValues &values);

// A settings file is never longer than this unless it is something else;
// only this much of one is read.
inline constexpr qint64 kMaxSettingsFileBytes = 8 * 1024;

// Reads the lines of a settings file into the values of its rows; a value
// whose line is missing or cannot be read is left empty, so the caller keeps
// its own. A line counts when it ends with one of the ten key texts; the
// value is what precedes the key (a font family trimmed, a text exactly as
// written). CR LF, a lone CR and a lone LF each end a line. The first line of
// each key counts. Numbers must be whole and in their row's range, flags True
// or False (any letter case) or a whole number; anything else is left unread.
// Only the lines that end within the first kMaxSettingsFileBytes bytes are
// looked at. Reading formatSettings' output gives back every value it was
// made from, as long as the texts hold no line break and fit the locale's
// encoding.
KeptValues parseSettings(const QByteArray &bytes);

// What reading "skin.ini" found.
struct SettingsFileRead
{
    KeptValues values; // what could be read; nothing when the file is missing
    // Empty when the file is missing or is a whole settings file (ten lines,
    // every colour, flag and number readable, within kMaxSettingsFileBytes);
    // else why it is not, in words that follow "The settings file ... ".
    QString damage;
    // A damaged normal file that can be moved aside; false for a folder or
    // other non-file under the name, which is only left alone.
    bool movable = false;
};

// Reads "skin.ini" in `folder` (which ends in a separator). Nothing is shown
// and the program is never stopped.
SettingsFileRead readSettingsFile(const QString &folder);

// Only the values of readSettingsFile.
KeptValues ReadINIFile(const QString &folder);

// Writes "skin.ini" in `folder` (which ends in a separator) through a
// temporary file that replaces the old one only once complete. Returns the
// system's reason on failure; the old file then stays as it was.
std::optional<QString> SaveINIFile(const QString &folder, const KeptValues &values);

// What the older fifteen-line layout holds. Nothing in the player reads it;
// the reader is kept for files written by earlier versions.
struct LegacySettings
{
    KeptValues values;
    // Its fourth line: the family of the information lines' font, which the
    // table keeps only together with their size and style.
    std::optional<QString> displayFamily;
};

// Reads blocks of fifteen lines until the end of the file, taking the text
// before each line's first "/". On a failure the values read so far stay and
// `error` is set to the reason followed by " in LoadINIFile".
LegacySettings LoadINIFile(const QString &path, QString *error);
