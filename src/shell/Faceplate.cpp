#include "Faceplate.h"

#include "FaceplateArt.h"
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
    update();
}

void Faceplate::paintEvent(QPaintEvent *e)
{
    const qreal ratio = devicePixelRatioF();
    QPainter p(this);
    p.setClipRegion(e->region());
    p.fillRect(e->rect(), m_back);
    if (ratio == 1) {
        p.drawImage(0, 0, faceplatePicture()); // as the build drew it
        return;
    }
    if (m_picture.isNull() || m_picture.devicePixelRatio() != ratio) {
        m_picture = QPixmap(QSize(kWidth, kHeight) * ratio);
        m_picture.setDevicePixelRatio(ratio);
        QPainter art(&m_picture);
        art::paintFaceplate(art);
    }
    p.drawPixmap(0, 0, m_picture);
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
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int size : {16, 24, 32, 48, 64, 128, 256})
            sizes.append(QSize(size, size));
        return sizes;
    }
    QIconEngine *clone() const override { return new DrawnIconEngine; }
};

} // namespace

QIcon velmoraIcon() { return QIcon(new DrawnIconEngine); }
