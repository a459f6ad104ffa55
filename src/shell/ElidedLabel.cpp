/*
 * Shortens one-line captions to their width while keeping a chosen tail whole, and can also shrink
 * the font until that tail fits. elideKeepingTail does the text work. ElidedLabel works out a font
 * with shownFont and passes its metrics and the contents width to it. It paints the result itself,
 * so text() keeps the full string.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace {

// Closes up a run of spaces at the end of `head` to one space.
QString closeUpSpaces(QString head)
{
    qsizetype n = head.size();
    while (n > 0 && head.at(n - 1) == u' ')
        --n;
    // For example, "ab   " stops at n = 2 and becomes "ab ". A head with no trailing spaces is
    // returned as it is.
    return n < head.size() ? head.left(n) + u' ' : head;
}

} // namespace

QString elideKeepingTail(const QString &text, const QString &tail, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Plain right elision is used when there is no tail, when the text does not end with the tail,
    // or when the text is nothing but the tail.
    if (tail.isEmpty() || !text.endsWith(tail) || tail.size() == text.size())
        return metrics.elidedText(text, Qt::ElideRight, width);
    const QString head = closeUpSpaces(text.left(text.size() - tail.size()));
    if (metrics.horizontalAdvance(head + tail) <= width)
        return head + tail;
    // The pieces are measured apart, and kerning across the seam can add a
    // pixel: shorten by one more until the whole fits.
    for (int slack = 0; slack < 8; ++slack) {
        // The head keeps at least a quarter of the width. With width 200 and a tail 170 wide,
        // headRoom is max(30, 50) = 50, and the tail is then shortened into what is left.
        const int headRoom = qMax(width - metrics.horizontalAdvance(tail), width / 4) - slack;
        const QString shortHead = metrics.elidedText(head, Qt::ElideRight, qMax(0, headRoom));
        const int tailRoom = width - metrics.horizontalAdvance(shortHead) - slack;
        const QString shortTail = metrics.horizontalAdvance(tail) <= tailRoom
            ? tail
            : metrics.elidedText(tail, Qt::ElideRight, qMax(0, tailRoom));
        const QString line = shortHead + shortTail;
        if (metrics.horizontalAdvance(line) <= width)
            return line;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void ElidedLabel::setKeptTail(const QString &tail)
{
    if (tail == m_tail)
        return;
    m_tail = tail;
    update();
}

void ElidedLabel::setFitTail(bool on)
{
    m_fitTail = on;
    update();
}

QFont ElidedLabel::shownFont() const
{
    QFont f = font();
    if (!m_fitTail || m_tail.isEmpty() || !text().endsWith(m_tail))
        return f;
    const QRect room = contentsRect();
    // Each step takes off a tenth; a handful of steps reach any sane font.
    for (int step = 0; step < 40; ++step) {
        const QFontMetrics m(f);
        if (m.horizontalAdvance(m_tail) <= room.width() && m.height() <= room.height())
            break;
        // A font set in pixels reports a point size of -1; its pixel size times 0.75 is used as
        // points instead.
        const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 0.75;
        if (points <= 1)
            break;
        f.setPointSizeF(qMax(1.0, points * 0.9));
    }
    return f;
}

QString ElidedLabel::shownText() const
{
    // The tail is kept only while the text still ends with it; otherwise the whole text is elided
    // from the right.
    const QString tail = text().endsWith(m_tail) ? m_tail : QString();
    return elideKeepingTail(text(), tail, QFontMetrics(shownFont()), contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(shownFont());
    style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}
