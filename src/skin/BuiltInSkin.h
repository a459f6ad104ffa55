#pragma once
// The built-in look as skin images: what each catalogue entry shows when no
// skin folder supplies it, cut from the faceplate picture or drawn by the
// faceplate's art (the down and active forms of its buttons). QtGui only.

#include "SkinCatalogue.h"

#include <QColor>
#include <QImage>

struct BuiltInLook
{
    // The faceplate picture, at the pixel ratio the images are made for.
    QImage faceplate;
    // The client area's background colour, which the built-in look shows
    // below the faceplate and behind the text buttons.
    QColor back = Qt::black;
};

// Catalogue entry `index` of the built-in look: its spot's size (see
// skinSpotSize) at the faceplate picture's pixel ratio, opaque.
QImage builtInSkinImage(int index, const BuiltInLook &look);
