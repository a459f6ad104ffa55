#pragma once

// Colours as the settings file keeps them: a signed 32-bit number with red in
// the lowest byte, then green, then blue. A value with the top bit set names
// a system colour (its low byte is the system colour's index) and is
// resolved through the application's palette.

#include <QColor>

namespace vbcolor {

inline constexpr qint32 kWindowBackground = qint32(0x80000005);
inline constexpr qint32 kWindowText = qint32(0x80000008);

inline qint32 fromQColor(const QColor &c) { return qint32(c.red() | (c.green() << 8) | (c.blue() << 16)); }

// Resolves a value to a colour; system colours by their index.
QColor toQColor(qint32 value);

} // namespace vbcolor
