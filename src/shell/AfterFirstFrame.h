#pragma once

// Work that a window's first frame need not wait for runs once, right after
// the window has painted its first frame, or after `latestMs` when the window
// system shows the window later than that or not at all (a window mapped on a
// desktop out of view is painted only when that desktop is shown). The work
// is dropped with the window if neither came. UI thread only.

#include <functional>

class QWidget;

void runAfterFirstFrame(QWidget &window, int latestMs, std::function<void()> work);
