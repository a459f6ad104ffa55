#pragma once

// Where the window's parts lie, in twips as the layout gives them. The click
// areas are placed from these and the faceplate draws its buttons from the
// same rectangles, so a button and its click area cannot drift apart.

#include "Twips.h"

#include <QRect>

struct TwipRect {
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

constexpr TwipRect kClose{720, 360, 255, 255};
constexpr TwipRect kView{6360, 1320, 735, 375};
constexpr TwipRect kPlay{1680, 1800, 375, 255};
constexpr TwipRect kPause{2280, 1800, 375, 255};
constexpr TwipRect kStop{2760, 1800, 375, 255};
constexpr TwipRect kPrevious{5040, 1800, 255, 255};
constexpr TwipRect kNext{5520, 1800, 375, 255};

} // namespace layout
