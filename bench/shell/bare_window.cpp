// The floor for start-up: a frameless Qt window of the player's size, one
// plain widget and nothing else, that quits once its first frame is painted.
// scripts/bench-memory times it next to `window_probe startup`.
//
//   bare_window          paints an empty frame
//   bare_window text     also draws one caption, so fonts are set up too
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class Bare : public QWidget
{
public:
    explicit Bare(bool text) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_text(text) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_text) {
            QPainter p(this);
            p.drawText(10, 20, QStringLiteral("Open"));
        }
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    bool m_text;
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Bare window(argc > 1 && qstrcmp(argv[1], "text") == 0);
    window.resize(511, 344);
    window.show();
    return app.exec();
}
