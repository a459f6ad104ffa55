/*
 * Writes a skin folder by first making the folder, then pairing each catalogue file name with the
 * image at the same index, plus the thumb. Each image is encoded as BMP in memory and then
 * written, and a failed file adds one message without stopping the rest.
 */
#include "SkinExport.h"

#include "NativeName.h"
#include "SafeWrite.h"
#include "SkinCatalogue.h"

#include <QBuffer>
#include <QDir>

namespace {

// An opaque image is written with 24 bits a pixel.
QByteArray bmpBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Converting first drops any alpha channel; a failed save leaves `bytes` empty, which the
    // caller reports.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    return bytes;
}

} // namespace

QStringList writeSkinFolder(const QString &folder, const QList<QImage> &images, const QImage &thumb)
{
    // When the folder cannot be made, this one line is the whole result and no file is tried.
    if (!QDir().mkpath(folder))
        return {QStringLiteral("Could not create %1").arg(shownFileName(QDir::toNativeSeparators(folder)))};
    QList<std::pair<QString, QImage>> files;
    for (std::size_t i = 0; i < kSkinCatalogue.size(); ++i)
        files.append({QLatin1String(kSkinCatalogue[i].file), images.value(qsizetype(i))});
    files.append({QLatin1String(kSkinThumbFile), thumb});
    QStringList problems;
    for (const auto &[name, image] : files) {
        const QString path = QDir(folder).filePath(name);
        const QByteArray bytes = image.isNull() ? QByteArray() : bmpBytes(image);
        // writeWholeFile's empty result counts as success; anything else is the reason shown.
        const QString why = bytes.isEmpty() ? QStringLiteral("no picture to write") : writeWholeFile(path, bytes);
        if (!why.isEmpty())
            problems
                << QStringLiteral("Could not write %1: %2").arg(shownFileName(QDir::toNativeSeparators(path)), why);
    }
    return problems;
}
