#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The one way the player writes a file the user keeps (settings, state,
// the registry store, playlists). Whatever fails, the old file keeps its
// bytes: either the new content is complete or nothing changed.
//
// The bytes go to a new file beside the target, named
// "<name>.tmp-<pid>-<random>", which is synced and then renamed over the
// target; a symbolic link keeps pointing at its file, which is what gets
// written. An existing file is rewritten where it is instead when replacing
// would change what it is: the folder does not let us create files, the file
// has more than one name (hard links), or someone else owns it. Before such a
// rewrite touches a byte, the room for the new content is reserved; where the
// file system cannot promise that room, the file is left alone and the reason
// says so. The rewrite is synced too, but a kill while it runs can leave it
// half done.
//
// A file without any write permission is one the user protects: it is never
// written, and the reason says it was kept as it was.
//
// Returns an empty text on success, else the reason, ready to follow "Could
// not write <file>: ".
QString writeWholeFile(const QString &path, const QByteArray &bytes);

// The reason writeWholeFile gives for a file without write permission.
QString keptReadOnlyReason();

// True when the file at `path` exists and has no write permission for anyone,
// or none for us: the user keeps it as it is.
bool isProtectedFile(const QString &path);

// Removes the temporary files that writeWholeFile leaves in `folder` when it
// is killed before it ends: only names of its own pattern whose writing
// process is gone, only normal files. Returns the names removed.
QStringList removeLeftoverTemporaries(const QString &folder);
