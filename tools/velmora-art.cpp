// Build-time tool: draws the files a desktop install needs from the program's
// own painting code, offscreen, so the icon and the screenshot always show
// what the program shows.
//   velmora-art OUTDIR
// writes OUTDIR/icons/hicolor/NxN/apps/velmora-player.png (16 to 256 px),
// OUTDIR/icons/hicolor/scalable/apps/velmora-player.svg and OUTDIR/screenshot.png.

#include "Faceplate.h"
#include "FaceplateArt.h"
#include "MediaPlayer.h"
#include "NullAudioOutput.h"
#include "PlaylistModel.h"
#include "RegistryStore.h"
#include "frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSvgGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr char kName[] = "velmora-player";

bool writeIcons(const QDir &out)
{
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        art::paintIcon(p, size);
        p.end();
        if (!out.mkpath(dir) || !image.save(out.filePath(dir + u'/' + QLatin1String(kName) + QStringLiteral(".png"))))
            return false;
    }
    const QString dir = QStringLiteral("icons/hicolor/scalable/apps");
    if (!out.mkpath(dir))
        return false;
    QSvgGenerator svg;
    svg.setFileName(out.filePath(dir + u'/' + QLatin1String(kName) + QStringLiteral(".svg")));
    svg.setSize(QSize(32, 32));
    svg.setViewBox(QRectF(0, 0, 32, 32));
    svg.setTitle(QStringLiteral("Velmora Player"));
    QPainter p;
    if (!p.begin(&svg))
        return false;
    art::paintIcon(p, 32);
    return p.end();
}

// A file that is nothing but an ID3v1 tag: enough for the playlist's row.
bool writeTaggedSong(const QString &path, const char *title, const char *artist)
{
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, int(qstrlen(title)), title);
    tag.replace(33, int(qstrlen(artist)), artist);
    tag[127] = char(255); // no genre
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(tag) == tag.size();
}

// The window as a user first sees it with a few songs listed: a scratch
// registry answers the first-start question, the engine has no sound output.
bool writeScreenshot(const QDir &out)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    reg::setStoreFilePath(scratch.filePath(QStringLiteral("registry.reg")));
    frmMain::Dialogs dialogs;
    dialogs.inputBox = [&scratch](const QString &, const QString &) { return scratch.path(); };
    frmMain window(std::make_unique<MediaPlayer>(std::make_unique<velmora::playback::NullAudioOutput>()), dialogs);
    window.Form_Load();
    // Songs with an ID3v1 tag, the way most collections come.
    const std::pair<const char *, const char *> songs[] = {
        {"Harbour Lights", "Aurora Lane"},     {"Paper Moons", "Aurora Lane"}, {"Northbound", "The Quiet Hours"},
        {"Salt and Cedar", "The Quiet Hours"}, {"Glasshouse", "Mira Solen"},   {"Late Trains", "Mira Solen"},
    };
    int track = 0;
    for (const auto &[title, artist] : songs) {
        const QString path = scratch.filePath(QStringLiteral("%1.mp3").arg(++track, 2, 10, QLatin1Char('0')));
        if (!writeTaggedSong(path, title, artist))
            return false;
        window.playlist().addFile(path);
    }
    window.show();
    QApplication::processEvents();
    const bool saved = window.grab().save(out.filePath(QStringLiteral("screenshot.png")));
    window.close();
    QApplication::processEvents();
    reg::setStoreFilePath({});
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    // A build outside a desktop session (CI, a chroot) has no runtime folder; Qt would warn about it.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-art OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "velmora-art: cannot create %s\n", argv[1]);
        return 1;
    }
    if (!writeIcons(out)) {
        std::fprintf(stderr, "velmora-art: cannot write the icons in %s\n", argv[1]);
        return 1;
    }
    if (!writeScreenshot(out)) {
        std::fprintf(stderr, "velmora-art: cannot write the screenshot in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
