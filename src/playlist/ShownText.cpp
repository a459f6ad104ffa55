#include "ShownText.h"

#include "NativeName.h"

namespace shown {

QString text(QString text, bool cut)
{
    // A tag field ends at its first NUL: taggers pad with NULs, and some leave
    // the bytes of an older, longer text behind it.
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0 && nul <= kMaxShownChars) {
        text.truncate(nul);
        return shownFileName(std::move(text));
    }
    if (text.size() > kMaxShownChars) {
        text.truncate(kMaxShownChars);
        cut = true;
    }
    if (cut && !text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1); // never half a character before the ellipsis
    if (cut)
        text.append(QChar(0x2026)); // …
    // A title taken from a file name may carry bytes that are no text.
    return shownFileName(std::move(text));
}

} // namespace shown
