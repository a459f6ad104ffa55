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

// The transport buttons along the faceplate's lower edge, and the looks
// each can take: at rest (as the faceplate shows it), pushed in while the
// mouse is held on it, lit while it is the player's state (play, pause, stop).
enum class Transport { Play, Pause, Stop, Previous, Next };
enum class ButtonLook { Rest, Down, Active };

// Paints one transport button in its place on the faceplate.
void paintTransport(QPainter &p, Transport which, ButtonLook look);

// Paints a text button (Open, Clear, Save) pushed in, filling `r`.
void paintTextButtonDown(QPainter &p, const QRectF &r);

// Paints the program's icon at `size` pixels square, at (0, 0).
void paintIcon(QPainter &p, int size);

} // namespace art
