#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

class QUrl;

// File names on this system are bytes. They are carried as QString so that
// every list, sort and label can use them, decoded so that no byte is lost:
// UTF-8 sequences become their characters, and each byte that is no part of a
// valid sequence (a Latin-1 name, a name cut in the middle of a character)
// becomes one lone surrogate U+DC80..U+DCFF. Encoding gives the exact bytes
// back. Anything that opens or writes a file uses fileNameBytes(); text shown
// to people goes through shownFileName().

// The bytes as a name. Decoding never fails and is reversed exactly by
// fileNameBytes().
QString fileNameFromBytes(QByteArrayView bytes);

// The bytes the name stands for. A lone surrogate outside U+DC80..U+DCFF
// (which no decoding gives) becomes the bytes of U+FFFD; isExactFileName()
// tells such texts apart.
QByteArray fileNameBytes(QStringView name);

// True when fileNameBytes() gives bytes that decode back to the same text.
bool isExactFileName(QStringView name);

// True when the name carries bytes that are no valid UTF-8.
bool holdsRawBytes(QStringView name);

// The name for people: each byte carried as U+DC80..U+DCFF shows as U+FFFD.
QString shownFileName(QString name);

// A local file URL's path as bytes (its percent escapes are bytes, not
// UTF-8 text); an empty text for URLs that are no local file.
QString fileNameFromUrl(const QUrl &url);

// The name as a file URL whose percent escapes are its bytes.
QString fileUrlFromName(QStringView name);

// Qt's own file dialogs decode names with U+FFFD for invalid bytes, which
// names no file. Each path that names nothing is matched, folder by folder,
// against the entries whose Qt decoding gives the same text; a path that is
// given twice gets the next such entry the second time (two names that differ
// only in invalid bytes look the same in the dialog). Paths that exist, or
// match nothing, are returned as they are.
QStringList resolveDialogPaths(const QStringList &paths);
