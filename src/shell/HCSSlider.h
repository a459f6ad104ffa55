#pragma once
// The position slider: a horizontal scale from a start to an end (seconds),
// with a thumb the program moves (setValue) and the user drags or steps with
// the keys. Moved() tells the program that the user moved the thumb; it is
// never emitted for setValue(). While the user holds the thumb, setValue() is
// ignored so the timer does not yank it out of the user's hand.

#include <QPixmap>
#include <QPainter>
#include <QWidget>

class HCSSlider : public QWidget
{
    Q_OBJECT
public:
    explicit HCSSlider(QWidget *parent = nullptr);

    void setMax(double end); // the scale's end; the value is clamped into the new range
    void setMin(int start); // the scale's start
    double max() const { return m_max; }
    double min() const { return m_min; }

    void setValue(double value); // clamped to the range; ignored while the user holds the thumb
    double value() const { return m_value; }

    // Where the thumb stands, 0 .. 100 percent of the scale (0 when the scale is empty).
    int Percent() const;

    // Draws the thumb from this picture, at its own size; a null one brings
    // back the drawn thumb.
    void setThumbImage(const QPixmap &picture);
    // The drawn thumb as a picture (its size at a pixel ratio of 1), in the slider's colours.
    QImage drawnThumb() const;

    bool isSliderDown() const { return m_held; }

    QSize sizeHint() const override { return {497, 17}; }
    QSize minimumSizeHint() const override { return {40, 9}; }

signals:
    void Moved();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    QSize thumbSize() const;
    void paintDrawnThumb(QPainter &p, const QRect &r) const;
    QRect thumbRect() const;
    double valueAtThumbLeft(double x) const; // the value for a thumb whose left edge is at x
    void moveByUser(double value);

    double m_min = 0;
    double m_max = 0;
    double m_value = 0;
    bool m_held = false;
    double m_grabOffset = 0; // where in the thumb the user grabbed it
    QPixmap m_thumb;
    // The focus frame is for keyboard users: shown when Tab brought the
    // focus here, not when the window simply gave its first control focus.
    bool m_showFocus = false;
};
