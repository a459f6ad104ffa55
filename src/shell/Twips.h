#pragma once

// The layout measures in twips; the window draws in logical pixels of 15
// twips each. Every conversion between the two goes through these.

constexpr int kTwipsPerPixel = 15;

// Whole pixels, truncated toward zero: how the layout's places and sizes
// land on the pixel grid.
constexpr int twipsToPixels(int twips) { return twips / kTwipsPerPixel; }
// Fractional pixels, for a mouse position the caller rounds as it needs.
constexpr float twipsToPixels(float twips) { return twips / float(kTwipsPerPixel); }

constexpr int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }
constexpr double pixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }
