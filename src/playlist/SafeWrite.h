#pragma once

#include <QByteArray>
#include <QString>

// Puts `bytes` in the file at `path` (created when missing) so that a failure
// leaves the old content. The bytes go to a new file in the same folder,
// which is synced and renamed over the target; a symbolic link keeps
// pointing at the file, which is what gets written. An existing file we may
// write is instead rewritten where it is when replacing cannot work or would
// change it: the folder does not let us create files, the file has more than
// one name (hard links), or someone else owns it. That rewrite is synced
// before success too, but is not atomic.
// Returns an empty text on success, else the system's reason.
QString writeWholeFile(const QString &path, const QByteArray &bytes);
