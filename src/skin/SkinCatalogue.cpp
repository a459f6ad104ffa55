/*
 * Answers where in the client area each skin spot lies, from the layout's positions, and finds
 * catalogue entries by spot and form.
 */
#include "SkinCatalogue.h"

QList<QRect> skinSpotRects(SkinSpot spot)
{
    switch (spot) {
    case SkinSpot::Faceplate:
    case SkinSpot::CompactFaceplate:
        return {QRect(0, 0, twipsToPixels(layout::kClientWidth), twipsToPixels(layout::kFaceplateHeight))};
    case SkinSpot::Client: return {pixelRect(layout::kBelowFaceplate)};
    case SkinSpot::Title: return {pixelRect(layout::kTitle)};
    case SkinSpot::Play: return {pixelRect(layout::kPlay)};
    case SkinSpot::Pause: return {pixelRect(layout::kPause)};
    case SkinSpot::Stop: return {pixelRect(layout::kStop)};
    case SkinSpot::Previous: return {pixelRect(layout::kPrevious)};
    case SkinSpot::Next: return {pixelRect(layout::kNext)};
    case SkinSpot::TextButtons: return {pixelRect(layout::kOpen), pixelRect(layout::kClear), pixelRect(layout::kSave)};
    case SkinSpot::ViewButton: return {pixelRect(layout::kView)};
    }
    // Only a value outside the enum gets here; the empty list makes skinSpotSize return an invalid
    // QSize.
    return {};
}

QSize skinSpotSize(SkinSpot spot)
{
    // One image serves the three text buttons: it is made as large as the largest.
    QSize size;
    // Width and height are maximised separately: places of 60×20 and 50×24 give 60×24.
    for (const QRect &r : skinSpotRects(spot))
        size = size.expandedTo(r.size());
    return size;
}

int skinEntryIndex(SkinSpot spot, SkinForm form)
{
    // Linear search; each spot and form pair occurs once in the table, so the first match is the
    // only one.
    for (std::size_t i = 0; i < kSkinCatalogue.size(); ++i)
        if (kSkinCatalogue[i].spot == spot && kSkinCatalogue[i].form == form)
            return int(i);
    return -1;
}
