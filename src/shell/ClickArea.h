#pragma once

#include <QLabel>
#include <QMouseEvent>

// A label that acts as a button: a click (press and release of the left
// button over it) emits clicked(). Without a caption it is an invisible
// click area over the faceplate's drawn button. It takes the mouse over its
// own area, so the window background below gets no events from there.
// A focusable caption gets QLabel's text document at its first focus, not
// when it is first shown; it looks and takes the mouse the same before.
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
    // The left button went down on the area (true), or the mouse held down
    // left it, came back, or let go (false, before clicked()).
    void held(bool down);

protected:
    // QLabel gives every focusable caption a text document when it is
    // polished: making and laying one out costs more than drawing the caption.
    // Polishing leaves it out; QLabel makes it on the first focus-in, and
    // until then draws the caption through the style, pixel for pixel the same.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Polish)
            return QFrame::event(e); // all that QLabel adds on Polish is the document
        return QLabel::event(e);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        e->accept();
        if (e->button() == Qt::LeftButton) {
            m_pressed = true;
            showHeld(true);
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        e->accept();
        if (e->button() != Qt::LeftButton)
            return;
        m_pressed = false;
        showHeld(false);
        if (rect().contains(e->position().toPoint()))
            emit clicked();
    }
    // A focusable caption keeps a move made with a button held, as its text
    // document does once it is there, so the background never sees it.
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_pressed)
            showHeld(rect().contains(e->position().toPoint()));
        QLabel::mouseMoveEvent(e);
        if (focusPolicy() != Qt::NoFocus && !text().isEmpty())
            e->accept();
    }

private:
    void showHeld(bool down)
    {
        if (down != m_down)
            emit held(m_down = down);
    }
    bool m_pressed = false; // the left button went down here and is not up yet
    bool m_down = false; // as held() last said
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
