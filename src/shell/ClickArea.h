#pragma once

#include <QLabel>
#include <QMouseEvent>

// A label that acts as a button: a click (press and release of the left
// button over it) emits clicked(). Without a caption it is an invisible
// click area over the faceplate's drawn button. It takes the mouse over its
// own area, so the window background below gets no events from there.
class ClickArea : public QLabel
{
    Q_OBJECT
public:
    explicit ClickArea(const QString &accessibleName, QWidget *parent = nullptr) : QLabel(parent)
    {
        setAccessibleName(accessibleName);
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::PointingHandCursor);
    }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        e->accept();
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            emit clicked();
    }
};

// A caption label that swallows the mouse as every control over the
// background does (so it neither drags the window nor opens its menu).
class CaptionLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
};
