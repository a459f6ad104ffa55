#include "ShownText.h"

namespace shown {

QString text(QString text, bool cut)
{
    if (text.size() > kMaxShownChars) {
        text.truncate(kMaxShownChars);
        cut = true;
    }
    if (cut && !text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1); // never half a character before the ellipsis
    text.remove(QChar(u'\0'));
    if (cut)
        text.append(QChar(0x2026)); // …
    return text;
}

} // namespace shown
