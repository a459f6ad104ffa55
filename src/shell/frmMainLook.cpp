// Fonts and colours of the playlist and the information lines, and background
// colours.
#include "frmMain.h"

#include "ElidedLabel.h"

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
