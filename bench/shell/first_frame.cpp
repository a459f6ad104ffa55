// Writes the player window's first painted frame to a PNG file, for checking
// that a start-up change leaves every pixel as it was. With "focus", a second
// file (FILE with "-focus" before ".png") holds the frame after Tab has moved
// the focus to the Open button, so the text buttons are seen in both states.
//
//   first_frame FILE [focus]
//
// The registry store must already hold the installation folder, as for
// window_probe.
#include "AfterFirstFrame.h"
#include "ClickArea.h"
#include "frmMain.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>

namespace {

constexpr int kFrameLatestMs = 60000; // a frame that has not come by then is not coming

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
    runAfterFirstFrame(window, kFrameLatestMs, [&] {
        if (!saveShown(window, file))
            status = 1;
        if (focus) {
            window.activateWindow();
            // The Open button, found as assistive tools find it, focused as Tab focuses it.
            QWidget *open = nullptr;
            for (ClickArea *button : window.findChildren<ClickArea *>())
                if (button->accessibleName() == QLatin1String("Open"))
                    open = button;
            if (!open) {
                std::fprintf(stderr, "first_frame: the window has no Open button\n");
                status = 1;
            } else {
                open->setFocus(Qt::TabFocusReason);
            }
            QCoreApplication::processEvents();
            QString second = file;
            second.replace(QStringLiteral(".png"), QStringLiteral("-focus.png"));
            if (!saveShown(window, second))
                status = 1;
        }
        qApp->quit();
    });
    window.show();
    app.exec();
    return status;
}
