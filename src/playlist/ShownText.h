#pragma once

#include <QString>

// Texts as the window shows them: a tag field up to its first NUL (the NUL
// padding some taggers write, and what they leave behind it, is not shown),
// cut to kMaxShownChars with an ellipsis; bytes of a file name that are no
// text (see NativeName.h) show as U+FFFD. The stored texts
// stay whole; only what is laid out on screen is bounded, so a row or a label
// holding a 10 MB playlist line costs what any song title costs.
namespace shown {

constexpr qsizetype kMaxShownChars = 1000;

// `text` may be longer than what it was taken from only when `cut` says so:
// callers that decoded just the head of a long text pass cut = true.
QString text(QString text, bool cut = false);

} // namespace shown
