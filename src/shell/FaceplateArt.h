#pragma once
// The player's drawn art: the faceplate (its size and picture) and the
// program's icon. Vector drawing in device-independent pixels, so it is crisp
// at any pixel ratio; QtGui only, so the build can render it ahead of time
// (see FaceplatePicture.h).

#include "Layout.h"

#include <QPainter>

namespace art {

constexpr int kFaceplateWidth = twipsToPixels(layout::kClientWidth);
constexpr int kFaceplateHeight = twipsToPixels(layout::kFaceplateHeight);

// Paints the faceplate picture at (0, 0): the metal plate, a black display
// behind the two information lines and a drawn button under every click area.
void paintFaceplate(QPainter &p);

// Paints the program's icon at `size` pixels square, at (0, 0).
void paintIcon(QPainter &p, int size);

} // namespace art
