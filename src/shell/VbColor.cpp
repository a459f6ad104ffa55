/*
 * Turns a stored colour number into a QColor. A non-negative value unpacks red, green and blue
 * from its low three bytes; a negative value picks a role of the application's palette by its low
 * byte.
 */
#include "VbColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace vbcolor {

QColor toQColor(qint32 value)
{
    // Bits above the third byte are ignored; for example, 0x0000FF gives pure red.
    if (value >= 0)
        return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    const QPalette palette = QGuiApplication::palette();
    // kWindowBackground has a low byte of 5 and so gives Base; an unlisted index falls back to
    // WindowText.
    switch (value & 0xFF) {
    case 5: return palette.color(QPalette::Base); // window background
    case 8: return palette.color(QPalette::Text); // window text
    case 15: return palette.color(QPalette::Button); // button face
    case 18: return palette.color(QPalette::ButtonText); // button text
    case 13: return palette.color(QPalette::Highlight); // selection
    case 14: return palette.color(QPalette::HighlightedText); // selected text
    default: return palette.color(QPalette::WindowText);
    }
}

} // namespace vbcolor
