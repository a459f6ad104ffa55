// Skin bitmaps from anyone's hands: a good one reads whole; a damaged, huge
// or strange one is a failure that says why, before anything is decoded.
#include "BitmapFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Builds a real BMP through Qt's encoder. Each pixel's colour comes from its coordinates, so a
// read-back pixel can be checked against the same qRgb expression.
QByteArray bmp(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 9, y * 7, 99));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The bitmap with a 32-bit value of its info header (at `offset` from its start) changed.
QByteArray withHeaderValue(QByteArray bytes, int offset, qint32 value)
{
    // `offset` counts from the info header, which starts after the 14-byte file header. The value
    // is written little-endian, with byte i taking bits 8i to 8i+7. Offset 4 is the width, 8 the
    // height, and -4 lands on byte 10, the file header's pixel-data offset. For example, 4097
    // (0x1001) is written as 01 10 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[14 + offset + i] = char((quint32(value) >> (8 * i)) & 0xff);
    return bytes;
}

TEST(BitmapFile, AGoodBitmapReadsWhole)
{
    // A 30 x 20 image, whose last pixel (29, 19) must come back with the colour bmp() gave it.
    const BitmapRead read = decodeBitmap(bmp(30, 20));
    ASSERT_FALSE(read.image.isNull()) << read.error.toStdString();
    EXPECT_EQ(read.image.size(), QSize(30, 20));
    EXPECT_EQ(read.image.pixel(29, 19), qRgb(29 * 9, 19 * 7, 99));
}

// One broken input. `name` becomes the test's name and is what PrintTo shows.
struct Damage
{
    const char *name;
    QByteArray bytes;
    const char *why; // what the error says
};
void PrintTo(const Damage &d, std::ostream *os) { *os << d.name; }

class Damaged : public testing::TestWithParam<Damage>
{ };

TEST_P(Damaged, IsAFailureThatSaysWhy)
{
    const BitmapRead read = decodeBitmap(GetParam().bytes);
    EXPECT_TRUE(read.image.isNull());
    // The error only has to contain `why`, so the wording around it may change.
    EXPECT_TRUE(read.error.contains(QLatin1String(GetParam().why))) << read.error.toStdString();
}

// INT32_MIN as a height stands for a top-down image whose size cannot be negated within 32 bits,
// and it must still hit the side cap. A height of 4000 passes the cap, but an 8 x 8 file has far
// too few pixel bytes for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Damaged,
    testing::Values(Damage{"Empty", QByteArray(), "not a bitmap"},
                    Damage{"AnotherFormat", QByteArray("\x89PNG\r\n\x1a\n0000000000000000000000", 30), "not a bitmap"},
                    Damage{"HeaderCutOff", bmp(8, 8).left(20), "header is cut off"},
                    Damage{"InfoHeaderLongerThanTheFile", withHeaderValue(bmp(8, 8), 0, 1 << 30), "cut off"},
                    Damage{"NoWidth", withHeaderValue(bmp(8, 8), 4, 0), "0 x 8 pixels"},
                    Damage{"NegativeWidth", withHeaderValue(bmp(8, 8), 4, -8), "-8 x 8 pixels"},
                    // Caught from the header: nothing is allocated for it.
                    Damage{"Wide", withHeaderValue(bmp(8, 8), 4, 4097), "at most 4096 on a side"},
                    Damage{"Tall", withHeaderValue(bmp(8, 8), 8, 100000), "at most 4096 on a side"},
                    Damage{"TallestTopDown", withHeaderValue(bmp(8, 8), 8, INT32_MIN), "at most 4096 on a side"},
                    Damage{"PixelsCutOff", bmp(64, 64).left(200), "pixels are cut off"},
                    Damage{"LargerThanItsPixels", withHeaderValue(bmp(8, 8), 8, 4000), "pixels are cut off"},
                    Damage{"PixelsPastTheEnd", withHeaderValue(bmp(8, 8), -4, 1 << 30), "pixels are cut off"},
                    Damage{"UnknownBitDepth",
                           [] {
                               // Byte 28 is the low byte of the bits-per-pixel field; 7 is a depth
                               // no bitmap uses.
                               QByteArray b = bmp(8, 8);
                               b[14 + 14] = 7; // bits per pixel
                               return b;
                           }(),
                           "damaged bitmap"}),
    [](const testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

// Files: what is not a plain file, and a file beyond the cap, are never read.
TEST(BitmapFile, OnlyPlainFilesUpToTheCapAreRead)
{
    // The directory and everything made in it are removed when `dir` goes out of scope.
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.bmp"));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bmp(5, 5));
    f.close();
    EXPECT_FALSE(readBitmap(good).image.isNull());

    const QString huge = dir.filePath(QStringLiteral("huge.bmp"));
    QFile h(huge);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write(bmp(5, 5));
    // Only the size grows past the cap; the first bytes are still a valid bitmap, so only the size
    // check can reject it.
    ASSERT_TRUE(h.resize(kMaxBitmapFileBytes + 1)); // sparse: takes no room
    h.close();
    const QString pipe = dir.filePath(QStringLiteral("pipe.bmp"));
    // Opening a FIFO for reading blocks until a writer appears, so this case hangs unless the
    // file's type is checked before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // Each error must end with the file name and the reason; the directory's own path leaves only
    // ": not a file" to match.
    const std::pair<QString, const char *> failures[] = {
        {dir.filePath(QStringLiteral("missing.bmp")), "missing.bmp: No such file or directory"},
        {huge, "huge.bmp: larger than 64 MB"},
        {pipe, "pipe.bmp: not a file"},
        {dir.path(), ": not a file"},
    };
    for (const auto &[path, why] : failures) {
        const BitmapRead read = readBitmap(path);
        EXPECT_TRUE(read.image.isNull()) << why;
        EXPECT_TRUE(read.error.endsWith(QLatin1String(why))) << read.error.toStdString();
    }
}

} // namespace
