/*
 * Builds the image each skin catalogue entry shows in the built-in look, at the faceplate
 * picture's pixel ratio. Both faceplate entries are the picture itself, the client area and text
 * buttons are flat fills in the background colour, and every other spot is the faceplate's own
 * pixels at its place. The down and active entries have the button art painted over them. Logical
 * rectangles from the catalogue are scaled to device pixels before anything is cropped or
 * allocated.
 */
#include "BuiltInSkin.h"

#include "FaceplateArt.h"

#include <QPainter>

namespace {

// Rounds x, y, width and height each on its own: at ratio 1.5, (3, 0, 5, 10) becomes (5, 0, 8,
// 15).
QRect scaled(const QRect &r, qreal ratio)
{
    return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio), qRound(r.height() * ratio));
}

// An opaque image of `size` logical pixels at `ratio`, filled with `color`.
QImage filled(const QSize &size, qreal ratio, const QColor &color)
{
    // Allocated in device pixels; the ratio set next lets painters and callers treat it as `size`
    // logical pixels.
    QImage image(scaled(QRect(QPoint(), size), ratio).size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(color);
    return image;
}

art::Transport transportAt(SkinSpot spot)
{
    switch (spot) {
    case SkinSpot::Play: return art::Transport::Play;
    case SkinSpot::Pause: return art::Transport::Pause;
    case SkinSpot::Stop: return art::Transport::Stop;
    case SkinSpot::Previous: return art::Transport::Previous;
    // Also reached for spots without transport art, but those are never painted: only the five
    // transport spots have Down or Active entries outside the text buttons.
    default: return art::Transport::Next;
    }
}

} // namespace

QImage builtInSkinImage(int index, const BuiltInLook &look)
{
    // `index` must be a valid catalogue index, 0 to 19; it is not checked here.
    const SkinEntry &entry = kSkinCatalogue[std::size_t(index)];
    const qreal ratio = look.faceplate.devicePixelRatio();
    const QSize size = skinSpotSize(entry.spot);
    switch (entry.spot) {
    case SkinSpot::Faceplate:
    case SkinSpot::CompactFaceplate: return look.faceplate.convertToFormat(QImage::Format_RGB32);
    case SkinSpot::Client: return filled(size, ratio, look.back);
    case SkinSpot::TextButtons: {
        QImage image = filled(size, ratio, look.back);
        if (entry.form == SkinForm::Down) {
            QPainter p(&image);
            art::paintTextButtonDown(p, QRectF(QPointF(), size));
        }
        return image;
    }
    default: break;
    }
    // The faceplate's own pixels there, with the button's other form drawn over them.
    const QRect place = skinSpotRects(entry.spot).first();
    // The crop is in device pixels; the ratio is then set on the copy so its logical size equals
    // the spot's.
    QImage image = look.faceplate.copy(scaled(place, ratio)).convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    if (entry.form == SkinForm::Down || entry.form == SkinForm::Active) {
        QPainter p(&image);
        // The clip is set before the translation, so it stays in the image's own logical
        // coordinates.
        p.setClipRect(QRect(QPoint(), place.size()));
        // The art draws in faceplate coordinates; shifting by the place's corner lands the button
        // on this crop.
        p.translate(-place.topLeft());
        art::paintTransport(p, transportAt(entry.spot),
                            entry.form == SkinForm::Down ? art::ButtonLook::Down : art::ButtonLook::Active);
    }
    return image;
}
