// Fonts and colours of the playlist and the information lines, background
// colours, and the skin catalogue.
#include "frmMain.h"

#include "ElidedLabel.h"
#include "HCSSlider.h"

#include <QImageReader>
#include <QLabel>
#include <QTreeView>

#include <cmath>

void frmMain::ApplyFont(FontTarget lTarget, const QString &name, qint16 size, bool bold, bool italic, qint32 color)
{
    QList<QWidget *> targets;
    if (lTarget == FontTarget::Playlist)
        targets = {lstPlayList1};
    else if (lTarget == FontTarget::InfoLines)
        targets = {Label1, Label2};
    else
        return;
    for (QWidget *w : targets) {
        QFont f = w->font();
        if (!name.isEmpty())
            f.setFamily(name);
        if (size > 0)
            f.setPointSize(size);
        f.setBold(bold);
        f.setItalic(italic);
        w->setFont(f);
    }
    if (color == -1)
        return;
    if (lTarget == FontTarget::Playlist)
        setPlaylistForeColor(color);
    else
        setLabelsForeColor(color);
}

namespace {
// The font dialog's size, capped at 8 points and taken as whole points
// (halves to the even neighbour).
qint16 playlistPoints(double size) { return qint16(std::nearbyint(size > 8 ? 8.0 : size)); }
} // namespace

void frmMain::mnuFont_Click()
{
    CommonDialog1.flags = 3; // screen and printer fonts
    CommonDialog1.fontName = lstPlayList1->font().family();
    CommonDialog1.fontSize = lstPlayList1->font().pointSizeF();
    m_dialogs.chooseFont(CommonDialog1); // on Cancel the dialog keeps what it held
    if (CommonDialog1.fontSize > 8)
        CommonDialog1.fontSize = 8;
    ApplyFont(FontTarget::Playlist, CommonDialog1.fontName, playlistPoints(CommonDialog1.fontSize),
              CommonDialog1.fontBold, CommonDialog1.fontItalic, lPlaylistFontColor);
}

void frmMain::mnuFont2_Click()
{
    CommonDialog1.flags = 3;
    m_dialogs.chooseFont(CommonDialog1); // opens with whatever it last held
    if (CommonDialog1.fontSize > 8)
        CommonDialog1.fontSize = 8;
    ApplyFont(FontTarget::InfoLines, CommonDialog1.fontName, playlistPoints(CommonDialog1.fontSize),
              CommonDialog1.fontBold, CommonDialog1.fontItalic, lOtherFontColor);
}

void frmMain::mnuFontColor_Click()
{
    CommonDialog1.color = m_playlistForeColor;
    m_dialogs.chooseColor(CommonDialog1);
    lPlaylistFontColor = CommonDialog1.color;
    ApplyFont(FontTarget::Playlist, QString(), 0, false, false, lPlaylistFontColor);
}

void frmMain::mnuFontColor2_Click()
{
    m_dialogs.chooseColor(CommonDialog1); // not primed: the last colour stays offered
    lOtherFontColor = CommonDialog1.color;
    ApplyFont(FontTarget::InfoLines, QString(), 0, false, false, lOtherFontColor);
}

void frmMain::mnuBackColor_Click()
{
    CommonDialog1.color = m_playlistBackColor;
    m_dialogs.chooseColor(CommonDialog1);
    setPlaylistBackColor(CommonDialog1.color);
}

void frmMain::mnuBackColor2_Click()
{
    CommonDialog1.color = m_formBackColor;
    m_dialogs.chooseColor(CommonDialog1);
    setFormBackColor(CommonDialog1.color);
}

namespace {
struct SkinImage
{
    const char *key;
    const char *file;
};
// File names are exact, letter case included.
constexpr SkinImage kSkinCatalogue[] = {
    {"BKGRND1", "bkgrnd1.bmp"},
    {"BKGRND2", "bkgrnd2.bmp"},
    {"BUTTON", "Button.bmp"},
    {"BUTTONDOWN", "ButtonDown.bmp"},
    {"NEXTTRACK", "NextTrack.bmp"},
    {"NEXTTRACKDOWN", "NextTrackDown.bmp"},
    {"PAUSE", "Pause.bmp"},
    {"PAUSEACTIVE", "PauseActive.bmp"},
    {"PAUSEDOWN", "PauseDown.bmp"},
    {"PLAY", "Play.bmp"},
    {"PLAYACTIVE", "PlayActive.bmp"},
    {"PLAYDOWN", "PlayDown.bmp"},
    {"PREVTRACK", "PrevTrack.bmp"},
    {"PREVTRACKDOWN", "PrevTrackDown.bmp"},
    {"SMALLBUTTON", "SmallButton.bmp"},
    {"STOP", "Stop.bmp"},
    {"STOPACTIVE", "StopActive.bmp"},
    {"STOPDOWN", "StopDown.bmp"},
    {"TITLEBAR", "TitleBar.bmp"},
    {"BKGRND3", "bkgrnd3.bmp"},
};

// Reads a picture; on failure `why` says what went wrong, as the system words it.
bool loadPicture(const QString &path, QPixmap &out, QString &why)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        why = reader.errorString();
        return false;
    }
    out = QPixmap::fromImage(image);
    return true;
}
} // namespace

void frmMain::LoadImages()
{
    ImageList1.clear();
    QString why;
    for (const SkinImage &entry : kSkinCatalogue) {
        QPixmap picture;
        if (!loadPicture(sSkinPath + QLatin1String(entry.file), picture, why)) {
            m_dialogs.inform(why + QStringLiteral(" in LoadImages"));
            return;
        }
        ImageList1.append({QLatin1String(entry.key), picture});
    }
    // All lower case: on a case-sensitive file system another file than SmallButton.bmp.
    const QString thumb = sSkinPath + QStringLiteral("smallbutton.bmp");
    QPixmap picture;
    if (!loadPicture(thumb, picture, why) || !HCSSlider1->setThumbImage(thumb))
        m_dialogs.inform(why + QStringLiteral(" in LoadImages"));
}
