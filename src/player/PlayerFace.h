#pragma once

#include <QString>

// What the player logic needs of the window. The window implements it with
// its widgets; tests implement it with plain members.
class PlayerFace
{
public:
    virtual ~PlayerFace() = default;

    // The current-song line; `keptTail` (" by " and the artist, or empty) is
    // its end that stays in view when the line must be shortened.
    virtual void setNowPlaying(const QString &text, const QString &keptTail) = 0;
    virtual void setStatusLine(const QString &text) = 0; // state and times
    // Selects row k and scrolls the playlist so that it is visible.
    virtual void selectRow(int k) = 0;
    virtual void redrawPlaylist() = 0;

    // The position slider: scale and thumb.
    virtual void setPositionRange(double end, int start) = 0;
    virtual void setPositionValue(double seconds) = 0;

    // Outer height of the window in twips.
    virtual int windowHeightTwips() const = 0;
    virtual void setWindowHeightTwips(int twips) = 0;
    virtual void setWindowTitle(const QString &title) = 0;
    // Closes the window; its shut-down work runs on the way.
    virtual void closeWindow() = 0;
    // Shows the window in front, as far as the desktop lets a program do
    // that; `activationToken` is the desktop's leave to take the focus
    // (Wayland's xdg-activation), empty when none came.
    virtual void bringToFront(const QString &activationToken) = 0;
};
