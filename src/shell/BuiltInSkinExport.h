#pragma once
// The built-in look written as a skin folder to start a skin from.

#include <QColor>
#include <QString>
#include <QStringList>

class HCSSlider;

// Writes the twenty catalogue bitmaps of the built-in look, the down and
// active forms of its buttons included, and the position slider's thumb into
// `folder`, through the safe-write path: as a window shows them whose client
// area has the back colour `back` and whose position slider is `slider`.
// Returns one line for each file that could not be written.
QStringList exportBuiltInSkin(const QString &folder, const QColor &back, const HCSSlider &slider);

// The same for a new player's window (the layout's back colour and slider),
// without a window: for the command line.
QStringList exportBuiltInSkin(const QString &folder);
