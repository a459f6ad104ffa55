#pragma once

#include "FaceplateArt.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>

// The window's client area: its background colour, and on top of it the
// faceplate picture (511 x 156, see FaceplateArt.h): at a pixel ratio of 1
// the one the build rendered, at any other drawn from its vectors.
//
// The faceplate gets the mouse only where no control lies; those events are
// the window background's (dragging, the background's pop-up menu).
class Faceplate : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = art::kFaceplateWidth;
    static constexpr int kHeight = art::kFaceplateHeight;

    explicit Faceplate(QWidget *parent = nullptr);

    void setBackColor(const QColor &c);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_back = Qt::black;
    // At other pixel ratios the picture is drawn once per ratio; repaints (the
    // status line changes twice a second) only copy the part that changed.
    QPixmap m_picture;
};

// The program's icon at the usual sizes (16 to 256 pixels), each drawn when asked for.
QIcon velmoraIcon();
