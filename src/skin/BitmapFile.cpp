#include "BitmapFile.h"

#include "NativeFile.h"
#include "NativeName.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>

#include <cerrno>
#include <cstdlib>

namespace {

quint32 le16(const QByteArray &b, int at) { return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8; }
quint32 le32(const QByteArray &b, int at) { return le16(b, at) | le16(b, at + 2) << 16; }

BitmapRead failed(const QString &why) { return {QImage(), why}; }

} // namespace

BitmapRead decodeBitmap(const QByteArray &bytes)
{
    // The file header (14 bytes) and the size of the info header that follows.
    constexpr int kFileHeader = 14;
    if (bytes.size() < kFileHeader + 4 || !bytes.startsWith("BM"))
        return failed(QStringLiteral("not a bitmap (BMP) file"));
    const quint32 infoSize = le32(bytes, kFileHeader);
    if (bytes.size() < qsizetype(kFileHeader + 12) || infoSize < 12 || infoSize > quint32(bytes.size() - kFileHeader))
        return failed(QStringLiteral("a damaged bitmap (its header is cut off)"));
    // The dimensions, read here so that nothing is decoded for a picture
    // beyond the caps: 16-bit in the oldest header, signed 32-bit (a negative
    // height: stored top-down) in the others.
    qint64 width = 0, height = 0;
    if (infoSize == 12) {
        width = le16(bytes, kFileHeader + 4);
        height = le16(bytes, kFileHeader + 6);
    } else {
        if (infoSize < 16)
            return failed(QStringLiteral("a damaged bitmap (its header is cut off)"));
        width = qint32(le32(bytes, kFileHeader + 4));
        height = std::llabs(qint32(le32(bytes, kFileHeader + 8)));
    }
    if (width <= 0 || height <= 0)
        return failed(QStringLiteral("a damaged bitmap (%1 x %2 pixels)").arg(width).arg(height));
    if (width > kMaxBitmapSide || height > kMaxBitmapSide)
        return failed(QStringLiteral("%1 x %2 pixels; a skin bitmap has at most %3 on a side")
                          .arg(width)
                          .arg(height)
                          .arg(kMaxBitmapSide));

    // Uncompressed pixels are all there: the decoder would leave rows that
    // are cut off as they happen to be.
    const quint32 bitsPerPixel = le16(bytes, kFileHeader + (infoSize == 12 ? 10 : 14));
    const quint32 compression = infoSize >= 20 ? le32(bytes, kFileHeader + 16) : 0;
    constexpr quint32 kUncompressed = 0, kBitFields = 3;
    if (compression == kUncompressed || compression == kBitFields) {
        const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
        if (qint64(le32(bytes, 10)) + rowBytes * height > bytes.size())
            return failed(QStringLiteral("a damaged bitmap (its pixels are cut off)"));
    }

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // Room for the largest picture the caps allow, as 32-bit pixels.
    reader.setAllocationLimit(int(qint64(kMaxBitmapSide) * kMaxBitmapSide * 4 / (1024 * 1024)) + 1);
    const QSize declared = reader.size();
    if (declared.width() != width || declared.height() != height)
        return failed(QStringLiteral("a damaged bitmap"));
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.size() != declared)
        return failed(QStringLiteral("a damaged bitmap (%1)").arg(reader.errorString()));
    // Kept as the file holds it, three bytes a pixel, rather than the four the decoder gives.
    if (image.format() == QImage::Format_RGB32)
        image.convertTo(QImage::Format_RGB888);
    return {image, QString()};
}

BitmapRead readBitmap(const QString &path)
{
    const QString name = shownFileName(QDir::toNativeSeparators(path));
    // Only a plain file: a pipe or a device would never end.
    switch (entryKind(path)) {
    case EntryKind::File: break;
    case EntryKind::Missing: return failed(QStringLiteral("%1: %2").arg(name, systemErrorText(ENOENT)));
    case EntryKind::NoAccess: return failed(QStringLiteral("%1: %2").arg(name, systemErrorText(EACCES)));
    case EntryKind::Folder:
    case EntryKind::Other: return failed(QStringLiteral("%1: not a file").arg(name));
    }
    QByteArray bytes;
    QString error;
    if (!readSmallFile(path, kMaxBitmapFileBytes, bytes, error)) {
        if (error.isEmpty())
            error = QStringLiteral("larger than %1 MB").arg(kMaxBitmapFileBytes / (1024 * 1024));
        return failed(QStringLiteral("%1: %2").arg(name, error));
    }
    BitmapRead read = decodeBitmap(bytes);
    if (read.image.isNull())
        read.error = QStringLiteral("%1: %2").arg(name, read.error);
    return read;
}
