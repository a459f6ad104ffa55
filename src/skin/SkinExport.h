#pragma once
// Writing a skin folder: the catalogue's twenty bitmaps and the position
// slider's thumb, as 24-bit BMP files under the catalogue's names, each
// through the one safe-write path.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// `images` holds one image for each catalogue entry, in catalogue order.
// Makes the folder when it is missing. Returns one line for each file that
// could not be written (nothing on success).
QStringList writeSkinFolder(const QString &folder, const QList<QImage> &images, const QImage &thumb);
