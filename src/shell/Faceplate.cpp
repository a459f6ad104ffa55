/*
 * Paints the player's background from one of three sources: the built-in faceplate alone, the
 * built-in look with lit buttons, or images loaded from a skin folder. Button images depend on
 * which spot is pressed (spot and rectangle) and which spot is lit. shownAt picks the form, and
 * imageOf returns a loaded image or a built-in one. Built-in images are cached for each device
 * pixel ratio and drawn again after a change of ratio or back colour. Each setter repaints only
 * what it changed.
 */
#include "Faceplate.h"

#include "FaceplateArt.h"
#include "BuiltInSkin.h"
#include "FaceplatePicture.h"

#include <QIconEngine>
#include <QPaintEvent>
#include <QPainter>

Faceplate::Faceplate(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true); // the window's grab point follows the mouse
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Faceplate::setBackColor(const QColor &c)
{
    m_back = c;
    // Zero never equals a real ratio, so the next imageOf call empties the cache and draws the
    // images again with the new colour.
    m_builtInRatio = 0; // some built-in images show the back colour: made again
    update();
}

void Faceplate::setSkin(SkinSource source, const QList<QImage> &loaded)
{
    m_source = source;
    m_loaded = loaded;
    update();
}

void Faceplate::setPressed(SkinSpot spot, const QRect &place, bool down)
{
    if (down) {
        m_pressedSpot = spot;
        m_pressedPlace = place;
    } else if (m_pressedSpot == spot && m_pressedPlace == place) {
        m_pressedSpot.reset();
    }
    update(place);
}

void Faceplate::setLit(std::optional<SkinSpot> spot)
{
    if (spot == m_lit)
        return;
    const std::optional<SkinSpot> was = std::exchange(m_lit, spot);
    // Both the spot that was lit and the one now lit are repainted, so the old highlight is
    // cleared. An empty optional is skipped.
    for (const std::optional<SkinSpot> &s : {was, spot})
        if (s)
            updateSpot(*s);
}

void Faceplate::updateSpot(SkinSpot spot)
{
    for (const QRect &r : skinSpotRects(spot))
        update(r);
}

QImage Faceplate::pictureAt(qreal ratio)
{
    // At ratio 1 the picture made at build time is used. Any other ratio is painted once with the
    // faceplate art and kept until the ratio changes.
    if (ratio == 1)
        return faceplatePicture(); // as the build drew it
    if (m_picture.isNull() || m_picture.devicePixelRatio() != ratio) {
        m_picture = QImage(QSize(kWidth, kHeight) * ratio, QImage::Format_RGB32);
        m_picture.setDevicePixelRatio(ratio);
        QPainter art(&m_picture);
        art::paintFaceplate(art);
    }
    return m_picture;
}

QImage Faceplate::imageOf(int index, qreal ratio)
{
    // A loaded skin image wins when it exists and is not null. A gap in the folder falls back to
    // the built-in image for that index.
    if (m_source == SkinSource::Folder && index < m_loaded.size() && !m_loaded[index].isNull())
        return m_loaded[index];
    // The cache is a list of null images the size of the catalogue; each entry is drawn the first
    // time it is asked for.
    if (m_builtInRatio != ratio) {
        m_builtIn = QList<QImage>(qsizetype(kSkinCatalogue.size()));
        m_builtInRatio = ratio;
    }
    QImage &made = m_builtIn[index];
    if (made.isNull())
        made = builtInSkinImage(index, {pictureAt(ratio), m_back});
    return made;
}

QImage Faceplate::builtInImage(int index) const { return builtInSkinImage(index, {faceplatePicture(), m_back}); }

QImage Faceplate::shownAt(SkinSpot spot, const QRect &place, qreal ratio)
{
    // The plain built-in look draws no button images over its faceplate.
    if (m_source == SkinSource::BuiltIn)
        return {};
    SkinForm form = SkinForm::Rest;
    if (m_pressedSpot == spot && m_pressedPlace == place)
        form = SkinForm::Down;
    else if (m_lit == spot)
        form = SkinForm::Active;
    // The form is looked up, then Rest, then Always. For example, a lit Previous has no Active
    // entry, so its Rest image is used.
    int index = skinEntryIndex(spot, form);
    if (index < 0) // a button without that form (previous, next: no active one)
        index = skinEntryIndex(spot, SkinForm::Rest);
    if (index < 0)
        index = skinEntryIndex(spot, SkinForm::Always);
    // The built-in look without lit buttons shows only what its faceplate shows.
    if (m_source == SkinSource::BuiltInLit && form == SkinForm::Rest)
        return {};
    return imageOf(index, ratio);
}

void Faceplate::paintEvent(QPaintEvent *e)
{
    const qreal ratio = devicePixelRatioF();
    QPainter p(this);
    p.setClipRegion(e->region());
    p.fillRect(e->rect(), m_back);
    // A window no taller than the faceplate is compact: it uses the compact faceplate image and no
    // client image.
    const bool compact = height() <= kHeight;
    const QRect face(0, 0, kWidth, kHeight);
    if (m_source == SkinSource::Folder) {
        p.drawImage(
            face,
            imageOf(skinEntryIndex(compact ? SkinSpot::CompactFaceplate : SkinSpot::Faceplate, SkinForm::Always),
                    ratio));
        if (!compact)
            p.drawImage(skinSpotRects(SkinSpot::Client).first(),
                        imageOf(skinEntryIndex(SkinSpot::Client, SkinForm::Always), ratio));
    } else {
        p.drawImage(0, 0, pictureAt(ratio));
        if (m_source == SkinSource::BuiltIn)
            return;
    }
    for (const SkinSpot spot : {SkinSpot::Title, SkinSpot::ViewButton, SkinSpot::Play, SkinSpot::Pause, SkinSpot::Stop,
                                SkinSpot::Previous, SkinSpot::Next, SkinSpot::TextButtons}) {
        for (const QRect &place : skinSpotRects(spot)) {
            // Places outside the area being repainted are skipped, so a repaint of one button does
            // not draw every spot again.
            if (!e->region().intersects(place))
                continue;
            if (const QImage shown = shownAt(spot, place, ratio); !shown.isNull())
                p.drawImage(place, shown);
        }
    }
}

namespace {

// Draws the icon at a size only when someone asks for it: an X11 window
// manager asks for every size as the window is shown, while Wayland and the
// offscreen platform never ask, so they pay nothing at start-up.
class DrawnIconEngine : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->translate(rect.topLeft());
        art::paintIcon(*painter, qMin(rect.width(), rect.height()));
        painter->restore();
    }
    // The pixmap starts transparent, so only what paintIcon draws is opaque.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    // These are the sizes reported to anyone who asks; any other size is still drawn on request,
    // scaled to the smaller side of the rectangle.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int size : {16, 24, 32, 48, 64, 128, 256})
            sizes.append(QSize(size, size));
        return sizes;
    }
    // The engine has no state, so a clone is a new engine.
    QIconEngine *clone() const override { return new DrawnIconEngine; }
};

} // namespace

QIcon velmoraIcon() { return QIcon(new DrawnIconEngine); }
