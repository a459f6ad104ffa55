#pragma once

// Where the window's controls lie, in twips as the layout gives them. The
// controls are placed from these and the faceplate draws its buttons from the
// same rectangles, so a button and its click area cannot drift apart.

#include "Twips.h"

#include <QRect>

struct TwipRect
{
    int left, top, width, height;
};

// The rectangle in logical pixels, each side truncated as twipsToPixels does.
constexpr QRect pixelRect(const TwipRect &r)
{
    return QRect(twipsToPixels(r.left), twipsToPixels(r.top), twipsToPixels(r.width), twipsToPixels(r.height));
}

namespace layout {

constexpr int kClientWidth = 7665;
// The faceplate covers the compact view's client area.
constexpr int kFaceplateHeight = 2340;
// The designed client area's height (the full view).
constexpr int kClientHeight = 5160;
// The client area below the faceplate: the playlist, the slider row and the text buttons.
constexpr TwipRect kBelowFaceplate{0, kFaceplateHeight, kClientWidth, kClientHeight - kFaceplateHeight};

// The buttons drawn on the faceplate, with a click area over each.
constexpr TwipRect kClose{720, 360, 255, 255};
constexpr TwipRect kView{6360, 1320, 735, 375};
constexpr TwipRect kPlay{1680, 1800, 375, 255};
constexpr TwipRect kPause{2280, 1800, 375, 255};
constexpr TwipRect kStop{2760, 1800, 375, 255};
constexpr TwipRect kPrevious{5040, 1800, 255, 255};
constexpr TwipRect kNext{5520, 1800, 375, 255};

// The other controls.
constexpr TwipRect kTitle{3240, 60, 2415, 255};
constexpr TwipRect kSongLine{1800, 720, 3735, 375};
constexpr TwipRect kTimeLine{2400, 1200, 2655, 255};
constexpr TwipRect kPosition{0, 2400, 7455, 255};
constexpr TwipRect kHint{3000, 2640, 4215, 255};
constexpr TwipRect kPlaylist{120, 2880, 7455, 1815};
constexpr TwipRect kVolumeCaption{240, 4680, 615, 255};
constexpr TwipRect kBalanceCaption{5640, 4680, 615, 255};
constexpr TwipRect kVolume{1200, 4800, 975, 135};
constexpr TwipRect kBalance{6360, 4800, 735, 135};
constexpr TwipRect kOpen{2640, 4800, 495, 255};
constexpr TwipRect kClear{3600, 4800, 615, 255};
constexpr TwipRect kSave{4440, 4800, 615, 255};

} // namespace layout
