#pragma once

// A one-line caption that never shows a letter cut in half: when its text
// is wider than the label, the text is shortened with "…". A kept tail (the
// artist part of the now-playing line, the times of the status line) stays
// whole while the part before it is shortened; with fitTail on, the font is
// made smaller until the tail fits. text() is always the whole text.

#include "ClickArea.h"

#include <QFontMetrics>

// `text` as it fits into `width` pixels: unchanged when it fits. Otherwise
// spaces before `tail` (which `text` must end with; an empty tail means none)
// are closed up to one, then the part before the tail is shortened with
// "…", keeping at least a quarter of the width, and the tail is shortened
// only when it does not fit in what is left.
QString elideKeepingTail(const QString &text, const QString &tail, const QFontMetrics &metrics, int width);

class ElidedLabel : public CaptionLabel
{
    Q_OBJECT
public:
    using CaptionLabel::CaptionLabel;

    // The end of the text to keep whole; it applies while text() ends with it.
    void setKeptTail(const QString &tail);
    QString keptTail() const { return m_tail; }
    // Shrinks the font for drawing until the kept tail fits, in width and height.
    void setFitTail(bool on);

    // The font and the text as drawn now.
    QFont shownFont() const;
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString m_tail;
    bool m_fitTail = false;
};
