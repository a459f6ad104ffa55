#pragma once

#include <QString>
#include <cstddef>

// Decodes tag bytes as Windows-1252, one character per byte. The five bytes
// that code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the
// code points of the same value, so every byte maps to exactly one character
// and NUL bytes stay NUL characters.
QString decodeWindows1252(const unsigned char *bytes, std::size_t count);
