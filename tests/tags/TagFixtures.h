#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Small helpers to write tag fixtures byte by byte.
namespace fixtures {

// `text` cut or padded with `pad` to exactly `width` bytes.
inline QByteArray field(const QByteArray &text, int width, char pad = ' ')
{
    QByteArray f = text.left(width);
    f.append(QByteArray(width - f.size(), pad));
    return f;
}

// A 128-byte ID3v1 tag block.
inline QByteArray id3v1(const QByteArray &title, const QByteArray &artist, const QByteArray &album = {},
                        const QByteArray &year = {}, const QByteArray &comment = {}, unsigned char genre = 0,
                        char pad = ' ')
{
    QByteArray t = "TAG";
    t += field(title, 30, pad);
    t += field(artist, 30, pad);
    t += field(album, 30, pad);
    t += field(year, 4, pad);
    t += field(comment, 30, pad);
    t += char(genre);
    return t;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace fixtures
