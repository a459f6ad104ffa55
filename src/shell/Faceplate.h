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

// The program's icon: the faceplate's metal, its black display and the green
// play button, drawn in a 32 x 32 box (scale the painter for other sizes).
void paintVelmoraIcon(QPainter &p);

// The program's icon, drawn at the usual sizes.
QIcon velmoraIcon();
