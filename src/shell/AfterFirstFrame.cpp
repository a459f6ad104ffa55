/*
 * Runs one piece of work once, after a window's first paint or after a timeout, whichever comes
 * first. A watcher object, owned by the window, filters the window's paint events and owns the
 * timer, so the work and the timer go with the window if it is destroyed first.
 */
#include "AfterFirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

class FirstFrameWatch : public QObject
{
public:
    FirstFrameWatch(QWidget &window, int latestMs, std::function<void()> work)
        : QObject(&window),
          m_work(std::move(work))
    {
        window.installEventFilter(this);
        QTimer::singleShot(latestMs, this, &FirstFrameWatch::run);
    }

    bool eventFilter(QObject *, QEvent *e) override
    {
        // The window paints first, then its children; the frame is whole once
        // painting has returned to the event loop.
        if (e->type() == QEvent::Paint)
            QTimer::singleShot(0, this, &FirstFrameWatch::run);
        return false;
    }

private:
    void run()
    {
        if (!m_work)
            return;
        // Emptying m_work before the call makes whichever of the paint and the timeout comes
        // second return at once. deleteLater waits until the work has returned.
        const std::function<void()> work = std::exchange(m_work, nullptr);
        deleteLater();
        work();
    }

    std::function<void()> m_work;
};

} // namespace

void runAfterFirstFrame(QWidget &window, int latestMs, std::function<void()> work)
{
    new FirstFrameWatch(window, latestMs, std::move(work));
}
