/*
 * A horizontal slider drawn by hand: a two-line groove with a thumb that is a caller's pixmap or a
 * plain drawn block. The value is kept between m_min and m_max in either order; the thumb's x and
 * the mouse's x convert through the same travel, the width minus the thumb's. User moves go
 * through moveByUser, which emits Moved; setValue from outside is ignored while the mouse holds
 * the thumb.
 */
#include "HCSSlider.h"

#include "FocusRing.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

HCSSlider::HCSSlider(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    resize(sizeHint());
}

void HCSSlider::setMax(double end)
{
    m_max = std::isfinite(end) ? end : 0.0;
    // Re-clamped whenever a bound changes; with m_min above m_max the range still works in either
    // order.
    m_value = std::clamp(m_value, std::min(m_min, m_max), std::max(m_min, m_max));
    update();
}

void HCSSlider::setMin(int start)
{
    m_min = start;
    m_value = std::clamp(m_value, std::min(m_min, m_max), std::max(m_min, m_max));
    update();
}

void HCSSlider::setValue(double value)
{
    // While dragging, outside updates are dropped so they cannot pull the thumb from under the
    // mouse; non-finite values are dropped always.
    if (m_held || !std::isfinite(value))
        return;
    m_value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    update();
}

int HCSSlider::Percent() const
{
    const double span = m_max - m_min;
    if (span <= 0)
        return 0;
    // For a range 0 to 200 and value 50 this gives 25; an empty or inverted range gives 0.
    return std::clamp(int(std::lround((m_value - m_min) / span * 100.0)), 0, 100);
}

void HCSSlider::setThumbImage(const QPixmap &picture)
{
    m_thumb = picture;
    update();
}

void HCSSlider::paintDrawnThumb(QPainter &p, const QRect &r) const
{
    p.fillRect(r, palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

QImage HCSSlider::drawnThumb() const
{
    QImage image(QSize(9, height()), QImage::Format_RGB32);
    QPainter p(&image);
    paintDrawnThumb(p, image.rect());
    return image;
}

QSize HCSSlider::thumbSize() const
{
    if (!m_thumb.isNull())
        return m_thumb.deviceIndependentSize().toSize();
    return {9, height()}; // the drawn thumb
}

// Width 109 and a 9-wide thumb leave 100 pixels of travel; value 30 in 0 to 60 puts the thumb's
// left edge at x = 50.
QRect HCSSlider::thumbRect() const
{
    const QSize t = thumbSize();
    const double span = m_max - m_min;
    const double fraction = span > 0 ? (m_value - m_min) / span : 0.0;
    const int travel = std::max(0, width() - t.width());
    const int x = int(std::lround(fraction * travel));
    return {x, (height() - t.height()) / 2, t.width(), t.height()};
}

// The inverse of thumbRect: with that travel, x = 50 gives 30.
double HCSSlider::valueAtThumbLeft(double x) const
{
    const int travel = std::max(0, width() - thumbSize().width());
    if (travel == 0 || m_max <= m_min)
        return m_min;
    return m_min + std::clamp(x / travel, 0.0, 1.0) * (m_max - m_min);
}

void HCSSlider::moveByUser(double value)
{
    value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    // Nothing emitted when the clamped value is unchanged, e.g. pressing End when already at the
    // end.
    if (value == m_value)
        return;
    m_value = value;
    update();
    emit Moved();
}

void HCSSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int mid = height() / 2;
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, mid - 1, width() - 1, mid - 1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, mid, width() - 1, mid);
    const QRect thumb = thumbRect();
    if (!m_thumb.isNull()) {
        p.drawPixmap(thumb.topLeft(), m_thumb);
    } else {
        paintDrawnThumb(p, thumb);
    }
    if (m_showFocus && hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void HCSSlider::focusInEvent(QFocusEvent *event)
{
    // Keep leaves the flag as it was, so coming back from a menu restores the same look.
    if (const FocusFrame change = focusFrameOnFocusIn(event->reason()); change != FocusFrame::Keep)
        m_showFocus = change == FocusFrame::Show;
    QWidget::focusInEvent(event);
}

void HCSSlider::focusOutEvent(QFocusEvent *event)
{
    if (focusFrameOnFocusOut(event->reason()) == FocusFrame::Hide)
        m_showFocus = false;
    QWidget::focusOutEvent(event);
}

void HCSSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QRect thumb = thumbRect();
    const double x = event->position().x();
    m_held = true;
    // right() is left + width - 1, hence the +1 to take in the thumb's last pixel column.
    if (x >= thumb.left() && x <= thumb.right() + 1) {
        m_grabOffset = x - thumb.left(); // picked up the thumb where it is
    } else {
        // A click on the scale brings the thumb's centre there at once.
        m_grabOffset = thumb.width() / 2.0;
        // A 9-wide thumb gives offset 4.5; a click at x = 60 puts its left edge at 55.5, which is
        // 33.3 in 0 to 60 with 100 pixels of travel.
        moveByUser(valueAtThumbLeft(x - m_grabOffset));
    }
}

void HCSSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_held)
        moveByUser(valueAtThumbLeft(event->position().x() - m_grabOffset));
}

void HCSSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_held) {
        moveByUser(valueAtThumbLeft(event->position().x() - m_grabOffset));
        // Cleared after the final move so setValue works again.
        m_held = false;
    }
}

void HCSSlider::keyPressEvent(QKeyEvent *event)
{
    const double span = m_max - m_min;
    switch (event->key()) {
    case Qt::Key_Left:
    // Arrows step 1% of the span and page keys 10%: a span of 200 gives 2 and 20.
    case Qt::Key_Down: moveByUser(m_value - span / 100.0); break;
    case Qt::Key_Right:
    case Qt::Key_Up: moveByUser(m_value + span / 100.0); break;
    case Qt::Key_PageDown: moveByUser(m_value - span / 10.0); break;
    case Qt::Key_PageUp: moveByUser(m_value + span / 10.0); break;
    case Qt::Key_Home: moveByUser(m_min); break;
    case Qt::Key_End: moveByUser(m_max); break;
    default: QWidget::keyPressEvent(event);
    }
}
