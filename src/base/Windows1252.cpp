/*
 * Maps each byte to one UTF-16 unit, so the text always has exactly `count` characters. Bytes
 * 0x80..0x9F go through the 32-entry table kHigh, and every other byte keeps its own value, as in
 * Latin-1.
 */
#include "Windows1252.h"

namespace {
// 0x80..0x9F; everything else is the same as Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QString decodeWindows1252(const unsigned char *bytes, std::size_t count)
{
    QString out(qsizetype(count), Qt::Uninitialized);
    QChar *dst = out.data();
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        dst[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}
