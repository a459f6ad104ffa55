// Decoding a skin bitmap with arbitrary contents: any header, any sizes, cut
// off anywhere. Either a picture within the caps comes back, or a reason.

#include <BitmapFile.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const BitmapRead read = decodeBitmap(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (read.image.isNull() == read.error.isEmpty())
        std::abort(); // a reason exactly when there is no picture
    if (!read.image.isNull() && (read.image.width() > kMaxBitmapSide || read.image.height() > kMaxBitmapSide))
        std::abort();
    return 0;
}
