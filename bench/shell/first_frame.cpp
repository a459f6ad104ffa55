// Writes the player window's first painted frame to a PNG file, for checking
// that a start-up change leaves every pixel as it was. With "focus", a second
// file (FILE with "-focus" before ".png") holds the frame after Tab has moved
// the focus to the Open button, so the text buttons are seen in both states.
//
//   first_frame FILE [focus]
//
// The registry store must already hold the installation folder, as for
// window_probe.
#include "frmMain.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// What the screen shows of the window: the frame as painted, not a new rendering.
bool saveShown(QWidget &window, const QString &file)
{
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
    if (shown.isNull() || !shown.save(file)) {
        std::fprintf(stderr, "first_frame: could not write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(std::function<void()> then) : m_then(std::move(then)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, m_then);
        }
        return false;
    }

private:
    std::function<void()> m_then;
    bool m_seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_frame FILE [focus]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const bool focus = argc > 2 && qstrcmp(argv[2], "focus") == 0;
    frmMain window;
    window.Form_Load();
    int status = 0;
    FirstPaint firstPaint([&] {
        if (!saveShown(window, file))
            status = 1;
        if (focus) {
            window.activateWindow();
            window.Label5->setFocus(Qt::TabFocusReason); // as Tab gives it
            QCoreApplication::processEvents();
            QString second = file;
            second.replace(QStringLiteral(".png"), QStringLiteral("-focus.png"));
            if (!saveShown(window, second))
                status = 1;
        }
        qApp->quit();
    });
    window.installEventFilter(&firstPaint);
    window.show();
    app.exec();
    return status;
}
