/*
 * Draws every catalogue image of the built-in look over the build's faceplate picture and a back
 * colour, and hands them to writeSkinFolder with the slider's drawn thumb.
 */
#include "BuiltInSkinExport.h"

#include "BuiltInSkin.h"
#include "FaceplatePicture.h"
#include "HCSSlider.h"
#include "KeptSettings.h"
#include "SkinExport.h"
#include "VbColor.h"

QStringList exportBuiltInSkin(const QString &folder, const QColor &back, const HCSSlider &slider)
{
    QList<QImage> images;
    for (std::size_t i = 0; i < kSkinCatalogue.size(); ++i)
        images.append(builtInSkinImage(int(i), {faceplatePicture(), back}));
    return writeSkinFolder(folder, images, slider.drawnThumb());
}

QStringList exportBuiltInSkin(const QString &folder)
{
    // A slider with no window, placed at the layout's position rectangle, draws its thumb as a new
    // window's slider would.
    HCSSlider slider;
    slider.setGeometry(pixelRect(layout::kPosition));
    // The back colour a fresh player starts with: the kept setting's start value.
    const qint32 back = std::get<qint32>(keptSetting(Kept::OtherBackColor).start);
    return exportBuiltInSkin(folder, vbcolor::toQColor(back), slider);
}
