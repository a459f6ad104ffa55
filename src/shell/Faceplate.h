#pragma once

#include "FaceplateArt.h"
#include "SkinCatalogue.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <optional>

// The window's client area: its background colour, and on top of it the
// faceplate picture (511 x 156, see FaceplateArt.h): at a pixel ratio of 1
// the one the build rendered, at any other drawn from its vectors.
//
// A skin other than the built-in one adds the catalogue's images, each drawn
// to fill its spot (SkinCatalogue.h) and scaled without smoothing, so a
// bitmap stays crisp at any pixel ratio: a skin folder's images where it has
// them, the built-in art's elsewhere.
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

    // Where the look comes from; `loaded` holds a folder's image for each
    // catalogue entry, in catalogue order (null, or missing at the end, where
    // the folder gave none). Only SkinSource::Folder uses them.
    void setSkin(SkinSource source, const QList<QImage> &loaded);
    // The button at `place` (a rectangle of `spot`) is held down, or no longer.
    void setPressed(SkinSpot spot, const QRect &place, bool down);
    // Play, Pause or Stop while it is the player's state; none otherwise.
    void setLit(std::optional<SkinSpot> spot);

    // The built-in look's image of catalogue entry `index` at a pixel ratio of 1.
    QImage builtInImage(int index) const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // The faceplate picture at `ratio`: at 1 the one the build rendered.
    QImage pictureAt(qreal ratio);
    // The image shown at a place of `spot` now, or null for none over the faceplate.
    QImage shownAt(SkinSpot spot, const QRect &place, qreal ratio);
    QImage imageOf(int index, qreal ratio);
    void updateSpot(SkinSpot spot);

    QColor m_back = Qt::black;
    // At other pixel ratios the picture is drawn once per ratio; repaints (the
    // status line changes twice a second) only copy the part that changed.
    QImage m_picture;
    SkinSource m_source = SkinSource::BuiltIn;
    QList<QImage> m_loaded;
    QList<QImage> m_builtIn; // made when first shown, at m_builtInRatio
    qreal m_builtInRatio = 0;
    std::optional<SkinSpot> m_pressedSpot;
    QRect m_pressedPlace;
    std::optional<SkinSpot> m_lit;
};

// The program's icon at the usual sizes (16 to 256 pixels), each drawn when asked for.
QIcon velmoraIcon();
