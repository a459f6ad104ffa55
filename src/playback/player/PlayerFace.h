#pragma once

#include <QString>

// What the player logic needs of the window. The window implements it with
// its widgets; tests implement it with plain members.
class PlayerFace
{
public:
    virtual ~PlayerFace() = default;

    virtual void setNowPlaying(const QString &text) = 0; // the current-song line
    virtual void setStatusLine(const QString &text) = 0; // state and times
    // The selected playlist row, 1-based; 0 when none is selected.
    virtual int selectedRow() const = 0;
    // Selects row k and scrolls the playlist so that it is visible.
    virtual void selectRow(int k) = 0;
    virtual void redrawPlaylist() = 0;

    // The position slider: scale, thumb, and where the user put the thumb.
    virtual void setPositionRange(double end, int start) = 0;
    virtual void setPositionValue(double seconds) = 0;
    virtual int positionPercent() const = 0;

    // Outer height of the window in twips.
    virtual int windowHeightTwips() const = 0;
    virtual void setWindowHeightTwips(int twips) = 0;
    virtual void setWindowTitle(const QString &title) = 0;
    // Closes the window; its shut-down work runs on the way.
    virtual void closeWindow() = 0;
};
