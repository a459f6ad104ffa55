// The floor for start-up: a frameless Qt window of the player's size, one
// plain widget and nothing else, that quits once its first frame is painted.
// scripts/bench-memory times it next to `window_probe startup`.
//
//   bare_window          paints an empty frame
//   bare_window text     also draws one caption, so fonts are set up too
//   bare_window captions draws the captions the player's first frame shows,
//                        in the player's faces and places, with QPainter
//                        alone: what any window showing them pays
#include "CaptionFont.h"
#include "Layout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

enum class Mode { Empty, Text, Captions };

struct Caption
{
    const char *text;
    QRect place;
    bool bold;
};

// The faceplate starts one pixel down; the header's captions sit in its first row.
const Caption kCaptions[] = {
    {"Velmora Player", pixelRect(layout::kTitle), false},
    {"For compact Player push big button with on right hand side", pixelRect(layout::kHint), false},
    {"Number", QRect(pixelRect(layout::kPlaylist).topLeft() + QPoint(4, 1), QSize(44, 14)), false},
    {"SongTitle", QRect(pixelRect(layout::kPlaylist).topLeft() + QPoint(50, 1), QSize(220, 14)), false},
    {"Artist", QRect(pixelRect(layout::kPlaylist).topLeft() + QPoint(274, 1), QSize(220, 14)), false},
    {"Volume", pixelRect(layout::kVolumeCaption), false},
    {"Balance", pixelRect(layout::kBalanceCaption), false},
    {"Open", pixelRect(layout::kOpen), true},
    {"Clear", pixelRect(layout::kClear), true},
    {"Save", pixelRect(layout::kSave), true},
};

class Bare : public QWidget
{
public:
    explicit Bare(Mode mode) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_mode(mode) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_mode == Mode::Text) {
            QPainter p(this);
            p.drawText(10, 20, QStringLiteral("Open"));
        } else if (m_mode == Mode::Captions) {
            QPainter p(this);
            p.fillRect(rect(), Qt::black);
            p.setPen(Qt::white);
            for (const Caption &c : kCaptions) {
                p.setFont(captionFont(8.25, c.bold));
                const QRect place = c.place.translated(0, 1);
                // Shortened where it does not fit, as the player's lines are.
                const QString text =
                    p.fontMetrics().elidedText(QString::fromLatin1(c.text), Qt::ElideRight, place.width());
                p.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, text);
            }
        }
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    Mode m_mode;
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Mode mode = Mode::Empty;
    if (argc > 1 && qstrcmp(argv[1], "text") == 0)
        mode = Mode::Text;
    else if (argc > 1 && qstrcmp(argv[1], "captions") == 0)
        mode = Mode::Captions;
    Bare window(mode);
    window.resize(511, 344);
    window.show();
    return app.exec();
}
