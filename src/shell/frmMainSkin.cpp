// The skin: LoadImages and the skin catalogue, the choice of the look, the
// buttons' pressed and lit forms, and exporting the built-in look.
#include "frmMain.h"

#include "BitmapFile.h"
#include "BuiltInSkinExport.h"
#include "ClickArea.h"
#include "Faceplate.h"
#include "HCSSlider.h"
#include "NativeName.h"
#include "Player.h"
#include "TextUtil.h"
#include "VbColor.h"

#include <QDir>

// With no folder chosen, the result is sSkinPath. Otherwise it ends in exactly one separator, so
// "skins/Blue" becomes "skins/Blue" plus the separator, ready for a file name to be appended.
QString frmMain::skinFolderPath() const
{
    if (m_skinFolder.isEmpty())
        return sSkinPath;
    return m_skinFolder.endsWith(kFolderSeparator) ? m_skinFolder : m_skinFolder + kFolderSeparator;
}

// Reads each catalogue bitmap in order. At the first failure it shows the error and stops, so
// ImageList1 keeps only the entries before it and the slider's thumb stays as it was.
void frmMain::LoadImages()
{
    ImageList1.clear();
    const QString folder = skinFolderPath();
    for (const SkinEntry &entry : kSkinCatalogue) {
        const BitmapRead read = readBitmap(folder + QLatin1String(entry.file));
        if (read.image.isNull()) {
            m_dialogs.inform(read.error + QStringLiteral(" in LoadImages"));
            return;
        }
        ImageList1.append({QLatin1String(entry.key), read.image});
    }
    // The thumb is read only after every catalogue entry has loaded.
    const BitmapRead thumb = readBitmap(folder + QLatin1String(kSkinThumbFile));
    if (thumb.image.isNull()) {
        m_dialogs.inform(thumb.error + QStringLiteral(" in LoadImages"));
        return;
    }
    HCSSlider1->setThumbImage(QPixmap::fromImage(thumb.image));
}

// Clearing the thumb first means a folder that fails part way, or any source other than a folder,
// leaves no thumb. Sources other than a folder hand m_client an empty image list.
void frmMain::setSkinSource(SkinSource source)
{
    m_skinSource = source;
    // A thumb only a folder that has one gives.
    HCSSlider1->setThumbImage({});
    if (source == SkinSource::Folder)
        LoadImages();
    else
        ImageList1.clear();
    // ImageList1 is in catalogue order, up to the first entry that failed.
    QList<QImage> loaded;
    for (const auto &entry : std::as_const(ImageList1))
        loaded.append(entry.second);
    m_client->setSkin(source, loaded);
}

void frmMain::wireSkin()
{
    // Label5, Label6 and Label7 share the TextButtons spot, and each area's own geometry tells
    // m_client which part of that spot to draw pressed.
    const std::pair<ClickArea *, SkinSpot> buttons[] = {
        {Label12, SkinSpot::Play},       {Label13, SkinSpot::Pause},      {Label14, SkinSpot::Stop},
        {Label11, SkinSpot::Previous},   {imgNext, SkinSpot::Next},       {Label5, SkinSpot::TextButtons},
        {Label6, SkinSpot::TextButtons}, {Label7, SkinSpot::TextButtons},
    };
    for (const auto &[area, spot] : buttons) {
        // The client is the context, so these connections end when m_client is destroyed.
        connect(area, &ClickArea::held, m_client,
                [this, area, spot](bool down) { m_client->setPressed(spot, area->geometry(), down); });
    }
    // Playing, paused and stopped each light their matching button, and any other state lights
    // none.
    connect(m_player.get(), &Player::stateChanged, m_client, [this](IMediaEngine::State state) {
        switch (state) {
        case IMediaEngine::StatePlaying: m_client->setLit(SkinSpot::Play); break;
        case IMediaEngine::StatePaused: m_client->setLit(SkinSpot::Pause); break;
        case IMediaEngine::StateStopped: m_client->setLit(SkinSpot::Stop); break;
        default: m_client->setLit(std::nullopt); // no file: no state to show
        }
    });
}

void frmMain::mnuExportSkin_Click()
{
    const QString folder = m_dialogs.chooseFolder(QStringLiteral("Export the built-in skin"), skinFolderPath());
    if (folder.isEmpty())
        return;
    // An empty list means the export worked; otherwise each problem is shown on its own line.
    const QStringList problems = exportBuiltInSkin(folder, vbcolor::toQColor(m_formBackColor), *HCSSlider1);
    const QString shown = shownFileName(QDir::toNativeSeparators(folder));
    m_dialogs.notice(problems.isEmpty() ? QStringLiteral("The built-in skin was written to \u201c%1\u201d.").arg(shown)
                                        : problems.join(u'\n'));
}
