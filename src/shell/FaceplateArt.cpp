/*
 * Paints the player's art as QPainter vectors: the whole faceplate, single transport buttons in
 * three looks, a pushed-in text button and the program icon. The control rectangles come from the
 * layout's click areas, and one shared drawButton stacks shadow, rim and cap for every button.
 * paintFaceplate paints each transport button through paintTransport at rest, so a button
 * repainted Down or Active over the picture lands on the same rectangle with the same shape. The
 * faceplate and button painters save and restore the painter; paintIcon leaves its scale on it.
 */
#include "FaceplateArt.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// The buttons lie exactly under their click areas.
const QRectF kClose(pixelRect(layout::kClose));
const QRectF kView(pixelRect(layout::kView));
const QRectF kPlay(pixelRect(layout::kPlay));
const QRectF kPause(pixelRect(layout::kPause));
const QRectF kStop(pixelRect(layout::kStop));
const QRectF kPrevious(pixelRect(layout::kPrevious));
const QRectF kNext(pixelRect(layout::kNext));
// Fixed in faceplate pixels rather than taken from the layout: the display glass spans x 106 to
// 384 and y 42 to 106, the title plate x 206 to 387 and y 3 to 22.
const QRectF kDisplay(106, 42, 278, 64);
const QRectF kTitlePlate(206, 3, 181, 19);

const QColor kGlyph(0xdc, 0xe2, 0xea);

// Three rounded rectangles: a shadow one pixel wider on each side and two lower, the rim filling
// `r`, and the cap inset by one pixel with a radius one smaller (3.5 gives 2.5). The pen is left
// as NoPen afterwards.
void drawButton(QPainter &p, const QRectF &r, qreal radius, const QColor &top, const QColor &bottom)
{
    // A soft shadow, the rim, then the cap the glyph is drawn on.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(r.adjusted(-1, 0, 1, 2), radius + 1, radius + 1);
    QLinearGradient rim(r.topLeft(), r.bottomLeft());
    rim.setColorAt(0, QColor(0x8a, 0x90, 0x9b));
    rim.setColorAt(1, QColor(0x24, 0x27, 0x2d));
    p.setBrush(rim);
    p.drawRoundedRect(r, radius, radius);
    QLinearGradient cap(r.topLeft(), r.bottomLeft());
    cap.setColorAt(0, top);
    cap.setColorAt(1, bottom);
    p.setBrush(cap);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
}

// Play, pause and stop light in their own colour while they are the player's state.
QColor accent(art::Transport t)
{
    switch (t) {
    case art::Transport::Play: return QColor(0x7c, 0xe0, 0x8a);
    case art::Transport::Pause: return QColor(0xf2, 0xc2, 0x4e);
    case art::Transport::Stop: return QColor(0xf0, 0x6a, 0x5e);
    default: return kGlyph;
    }
}

QRectF transportRect(art::Transport t)
{
    switch (t) {
    case art::Transport::Play: return kPlay;
    case art::Transport::Pause: return kPause;
    case art::Transport::Stop: return kStop;
    case art::Transport::Previous: return kPrevious;
    case art::Transport::Next: return kNext;
    }
    return {};
}

// A right-pointing triangle `h` tall, its tip h/2 right of `c` and its back 0.38h left; for h = 9
// the points are (-3.42, -4.5), (4.5, 0) and (-3.42, 4.5) from `c`.
void playGlyph(QPainter &p, const QPointF &c, qreal h)
{
    QPainterPath tri;
    tri.moveTo(c.x() - h * 0.38, c.y() - h / 2);
    tri.lineTo(c.x() + h * 0.5, c.y());
    tri.lineTo(c.x() - h * 0.38, c.y() + h / 2);
    tri.closeSubpath();
    p.drawPath(tri);
}

// Fills with the painter's current brush; callers clear the pen first, so no outline is drawn.
void transportGlyph(QPainter &p, art::Transport t, const QPointF &c)
{
    switch (t) {
    case art::Transport::Play: playGlyph(p, c, 9); break;
    case art::Transport::Pause:
        p.drawRect(QRectF(c.x() - 4, c.y() - 4.5, 3, 9));
        p.drawRect(QRectF(c.x() + 1, c.y() - 4.5, 3, 9));
        break;
    case art::Transport::Stop: p.drawRect(QRectF(c.x() - 4, c.y() - 4, 8, 8)); break;
    case art::Transport::Previous: {
        // A bar and a left triangle.
        p.drawRect(QRectF(c.x() - 5, c.y() - 4, 2, 8));
        QPainterPath left;
        left.moveTo(c.x() + 4, c.y() - 4);
        left.lineTo(c.x() - 3, c.y());
        left.lineTo(c.x() + 4, c.y() + 4);
        left.closeSubpath();
        p.drawPath(left);
        break;
    }
    case art::Transport::Next: {
        // A right triangle and a bar.
        QPainterPath right;
        right.moveTo(c.x() - 5, c.y() - 4);
        right.lineTo(c.x() + 2, c.y());
        right.lineTo(c.x() - 5, c.y() + 4);
        right.closeSubpath();
        p.drawPath(right);
        p.drawRect(QRectF(c.x() + 3, c.y() - 4, 2, 8));
        break;
    }
    }
}

} // namespace

namespace art {

void paintFaceplate(QPainter &p)
{
    // Saved here and restored at the end, so the caller's pen, brush and hints come back
    // unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, kFaceplateWidth, kFaceplateHeight);

    // Brushed dark metal with a lighter top edge.
    QLinearGradient body(all.topLeft(), all.bottomLeft());
    body.setColorAt(0, QColor(0x3a, 0x3e, 0x46));
    body.setColorAt(0.12, QColor(0x2d, 0x31, 0x38));
    body.setColorAt(1, QColor(0x1c, 0x1e, 0x23));
    p.fillRect(all, body);
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    // A faint line every third row from y = 6; the half-pixel offset centres each one-pixel line
    // on a pixel row, so it covers one row instead of blurring over two.
    for (int y = 6; y < kFaceplateHeight; y += 3)
        p.drawLine(QPointF(0, y + 0.5), QPointF(kFaceplateWidth, y + 0.5));
    p.setPen(QPen(QColor(0x5c, 0x62, 0x6d), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(all.adjusted(2.5, 2.5, -2.5, -2.5), 6, 6);
    p.setPen(QPen(QColor(0x12, 0x13, 0x16), 1));
    p.drawLine(QPointF(3, kFaceplateHeight - 0.5), QPointF(kFaceplateWidth - 3, kFaceplateHeight - 0.5));

    // Title plate.
    p.setPen(QPen(QColor(0x15, 0x16, 0x1a), 1));
    p.setBrush(QColor(0x24, 0x27, 0x2d));
    p.drawRoundedRect(kTitlePlate, 4, 4);

    // Speaker grilles left and right of the display.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x12, 0x13, 0x16));
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Two 4 by 5 grids of dots 8 pixels apart: the left from (22, 62) to (46, 94), the
            // right from (405, 22) to (429, 54).
            p.drawEllipse(QPointF(22 + col * 8, 62 + row * 8), 2, 2);
            p.drawEllipse(QPointF(405 + col * 8, 34 + row * 8 - 12), 2, 2);
        }
    }

    // The display: a black glass behind the two information lines.
    p.setPen(QPen(QColor(0x0b, 0x0c, 0x0e), 2));
    p.setBrush(QColor(0x50, 0x55, 0x5f));
    // A bezel three pixels wider on each side, then the black glass, then a glare fading to
    // nothing by 45% of the glass's height.
    p.drawRoundedRect(kDisplay.adjusted(-3, -3, 3, 3), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(kDisplay, 5, 5);
    QLinearGradient glare(kDisplay.topLeft(), kDisplay.bottomLeft());
    glare.setColorAt(0, QColor(255, 255, 255, 22));
    glare.setColorAt(0.45, QColor(255, 255, 255, 0));
    p.setBrush(glare);
    p.drawRoundedRect(kDisplay, 5, 5);

    // Close: a small red knob with a cross.
    QRadialGradient knob(kClose.center() - QPointF(2, 3), 11);
    knob.setColorAt(0, QColor(0xf0, 0x6a, 0x5e));
    knob.setColorAt(1, QColor(0x8e, 0x22, 0x1b));
    p.setPen(QPen(QColor(0x10, 0x10, 0x12), 1.2));
    p.setBrush(knob);
    p.drawEllipse(kClose.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(QColor(0xff, 0xee, 0xec), 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = kClose.center();
    p.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
    p.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));

    // The big view button on the right: two bars, the compact player.
    drawButton(p, kView, 7, QColor(0x5a, 0x61, 0x6e), QColor(0x30, 0x34, 0x3c));
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    const QPointF v = kView.center();
    p.drawRoundedRect(QRectF(v.x() - 12, v.y() - 6, 24, 4), 1.5, 1.5);
    p.setBrush(QColor(0x9a, 0xa3, 0xb0));
    p.drawRoundedRect(QRectF(v.x() - 12, v.y() + 2, 24, 4), 1.5, 1.5);

    // Transport buttons along the lower edge.
    for (const Transport t : {Transport::Play, Transport::Pause, Transport::Stop, Transport::Previous, Transport::Next})
        paintTransport(p, t, ButtonLook::Rest);

    // Engraved lines that group the controls.
    p.setPen(QPen(QColor(0x14, 0x15, 0x18), 1));
    // Each groove is a dark line with a faint light one a pixel below, along x 100 to 220 and 326
    // to 402.
    p.drawLine(QPointF(100, 146.5), QPointF(220, 146.5));
    p.drawLine(QPointF(326, 146.5), QPointF(402, 146.5));
    p.setPen(QPen(QColor(255, 255, 255, 25), 1));
    p.drawLine(QPointF(100, 147.5), QPointF(220, 147.5));
    p.drawLine(QPointF(326, 147.5), QPointF(402, 147.5));
    p.restore();
}

void paintTransport(QPainter &p, Transport t, ButtonLook look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = transportRect(t);
    QPointF c = r.center();
    // Play's glyph keeps its accent colour even at rest; the others start in the ordinary glyph
    // colour.
    QColor glyph = t == Transport::Play ? accent(t) : kGlyph;
    switch (look) {
    case ButtonLook::Rest: drawButton(p, r, 3.5, QColor(0x4a, 0x50, 0x5b), QColor(0x2c, 0x30, 0x37)); break;
    case ButtonLook::Down:
        // Pushed in: the cap darker and lit from below, the glyph a pixel lower.
        drawButton(p, r, 3.5, QColor(0x1f, 0x22, 0x27), QColor(0x38, 0x3d, 0x46));
        // Only the glyph's centre moves down a pixel; the button's rectangle stays put.
        c += QPointF(0, 1);
        break;
    case ButtonLook::Active: {
        // Lit: the cap glows in the button's colour around a bright glyph.
        const QColor lit = accent(t);
        // The cap runs from the accent divided by 2.6 at the top to it divided by 4.2 at the
        // bottom; the glyph takes the accent 25% brighter.
        drawButton(p, r, 3.5, lit.darker(260), lit.darker(420));
        glyph = lit.lighter(125);
        break;
    }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(glyph);
    transportGlyph(p, t, c);
    p.restore();
}

// The same pushed-in cap colours as a Down transport button, with radius 3; no glyph or text is
// drawn here.
void paintTextButtonDown(QPainter &p, const QRectF &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    drawButton(p, r, 3, QColor(0x1f, 0x22, 0x27), QColor(0x38, 0x3d, 0x46));
    p.restore();
}

void paintIcon(QPainter &p, int size)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Designed on a 32-unit square: the factor size / 32 (0.5 for 16, 8 for 256) makes it fill
    // `size` pixels. Nothing is saved, so the scale stays on the caller's painter.
    p.scale(size / 32.0, size / 32.0);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, QColor(0x4a, 0x50, 0x5b));
    g.setColorAt(1, QColor(0x1c, 0x1e, 0x23));
    p.setPen(QPen(QColor(0x0e, 0x0f, 0x12), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(5, 6, 22, 13), 2.5, 2.5);
    p.setPen(QPen(QColor(0xff, 0xc0, 0xff), 1.4, Qt::SolidLine, Qt::RoundCap));
    // Five bars 3.5 units apart from x 9 to 23, each centred on y 12.5; the first, 4 tall, spans
    // 10.5 to 14.5.
    const qreal heights[] = {4, 8, 6, 9, 5};
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(9 + i * 3.5, 12.5 - heights[i] / 2), QPointF(9 + i * 3.5, 12.5 + heights[i] / 2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7c, 0xe0, 0x8a));
    playGlyph(p, QPointF(16, 25), 6);
}

} // namespace art
