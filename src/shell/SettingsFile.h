#pragma once

// The settings file "skin.ini": ten lines, each a value followed by its key
// comment (" //Playlist Font Color" ...), CR LF after every line, in the
// locale's encoding. Colours are signed 32-bit numbers with red in the lowest
// byte; a negative one names a system colour.

#include <QString>
#include <optional>

inline const QString kSettingsFileName = QStringLiteral("skin.ini");

struct SkinSettings
{
    qint32 playlistFontColor = 0;
    QString playlistFontName;
    qint32 playlistBackColor = 0;
    qint32 otherBackColor = 0;
    bool bConfirmDelete = false;
    bool bSavePlaylist = false;
    bool bSaveSettings = false;
    bool bScrollTitle = false;
    int balance = 0; // the balance slider's position, kept under the key " //Volume"
    QString sPlayerName;
};

// The file's exact bytes.
QByteArray formatSettings(const SkinSettings &s);

// Writes "skin.ini" in `folder` (which ends in a separator) through a
// temporary file that replaces the old one only once complete. Returns the
// system's reason on failure; the old file then stays as it was.
std::optional<QString> SaveINIFile(const QString &folder, const SkinSettings &s);

// What the older fifteen-line layout holds. Nothing in the player reads it;
// the reader is kept for files written by earlier versions.
struct LegacySettings
{
    std::optional<qint32> playlistFontColor, otherFontColor;
    std::optional<QString> playlistFontName, otherFontName;
    std::optional<qint32> playlistBackColor, otherBackColor;
    std::optional<bool> bConfirmDelete, bSavePlaylist, bSaveSettings, bScrollTitle;
    std::optional<int> balance;
    std::optional<QString> sPlayerName;
};

// Reads blocks of fifteen lines until the end of the file, taking the text
// before each line's first "/". On a failure the values read so far stay and
// `error` is set to the reason followed by " in LoadINIFile".
LegacySettings LoadINIFile(const QString &path, QString *error);
