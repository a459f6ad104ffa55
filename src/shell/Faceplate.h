#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

// The window's client area: its background colour, and on top of it the
// faceplate picture (511 x 156) with a black display behind the two
// information lines and a drawn button under every click area. The art is
// drawn with vectors, so it is crisp at any device pixel ratio.
//
// The faceplate gets the mouse only where no control lies; those events are
// the window background's (dragging, the background's pop-up menu).
class Faceplate : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 511;
    static constexpr int kHeight = 156;

    explicit Faceplate(QWidget *parent = nullptr);

    void setBackColor(const QColor &c);

    // Paints the faceplate picture at (0, 0).
    static void paintFaceplate(QPainter &p);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_back = Qt::black;
    // The picture is drawn once per pixel ratio; repaints (the status line
    // changes twice a second) only copy the part that changed.
    QPixmap m_picture;
};

// The program's icon at the usual sizes (16 to 256 pixels), each drawn when asked for.
QIcon velmoraIcon();
