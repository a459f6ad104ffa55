// The window background's mouse: the left button drags the window, the
// right one opens the window's menu. Positions are in twips.
#include "frmMain.h"

#include "Faceplate.h"
#include "Twips.h"
#include "WindowSystem.h"

#include <QMenu>
#include <QWindow>

#include <cmath>

void frmMain::Form_MouseDown(MouseButton button, int, float x, float y)
{
    if (button == MouseButton::Left) {
        // A Wayland compositor places windows itself and moves this one on
        // request, holding the pointer until its move ends: no release comes
        // back, so the drag is the compositor's alone and nothing here stays
        // dragging (every later hover would move the window).
        const bool compositorMoves = windowSystemPlacesWindows() && windowHandle() && windowHandle()->startSystemMove();
        bDragging = !compositorMoves;
    } else if (button == MouseButton::Right) {
        mnuForm->popup(m_client->mapToGlobal(QPoint(int(twipsToPixels(x)), int(twipsToPixels(y)))));
    }
}

void frmMain::Form_MouseMove(MouseButton, int, float x, float y)
{
    if (bDragging) {
        const float left = x - float(iGrabX) + float(pixelsToTwips(this->x()));
        const float top = y - float(iGrabY) + float(pixelsToTwips(this->y()));
        move(qRound(twipsToPixels(left)), qRound(twipsToPixels(top)));
    } else {
        iGrabX = qint16(std::nearbyint(x)); // halves to the even neighbour
        iGrabY = qint16(std::nearbyint(y));
    }
}

void frmMain::Form_MouseUp(MouseButton button, int, float, float)
{
    if (button == MouseButton::Left)
        bDragging = false;
}
