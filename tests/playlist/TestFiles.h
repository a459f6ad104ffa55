#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class PlaylistModel;
class QAbstractItemModelTester;

// Writes a small MP3-like file: some frame bytes, then an ID3v1 tag whose
// title and artist are padded with spaces to 30 bytes.
void writeTaggedMp3(const QString &path, const QByteArray &title, const QByteArray &artist);
// Writes a file with the given bytes, creating its folder.
void writeBytes(const QString &path, const QByteArray &bytes);
QByteArray readBytes(const QString &path);

// Attaches Qt's model checker; any misuse of the model signals aborts the test.
std::unique_ptr<QAbstractItemModelTester> checkModel(PlaylistModel &model);

// Row k's (number, title, artist, path) joined with '|', for compact asserts.
QString rowText(const PlaylistModel &model, int k);
QStringList allRows(const PlaylistModel &model);

#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << "{";
    for (const QString &t : texts)
        *os << "\n  \"" << t.toStdString() << '"';
    *os << "\n}";
}
