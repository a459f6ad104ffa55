#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// File system questions asked through a name's exact bytes (see NativeName.h).

// NoAccess: the path cannot be looked up because a folder on the way denies
// it (permission denied); whether anything is there is not known.
enum class EntryKind { Missing, File, Folder, Other, NoAccess };

// What the path names, following symbolic links.
EntryKind entryKind(const QString &path);

// The system's text for an errno value ("Permission denied").
QString systemErrorText(int error);

// Reads the whole file into `out` when it holds at most `maxBytes`. On failure
// `error` gets the system's reason, or is left empty when the file is larger
// than `maxBytes`.
bool readSmallFile(const QString &path, qint64 maxBytes, QByteArray &out, QString &error);

// The folder part and name part of a path (text after the last "/"); a path
// with no "/" is all name.
QString folderOf(const QString &path);
QString nameOf(const QString &path);

// The file's type as its name gives it: the text after the last dot of the
// name part, or empty.
QString suffixOf(const QString &path);
