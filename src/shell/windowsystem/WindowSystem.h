#pragma once

// What the window system (X11 or a Wayland compositor) lets the player do
// with its own windows, asked in one place. UI thread only, after the
// QGuiApplication exists unless said otherwise.

#include <QByteArray>

// A Wayland compositor places every window itself: a program can neither
// read nor choose where its window is, and moves it only by asking the
// compositor to (QWindow::startSystemMove). False on X11 and offscreen.
bool windowSystemPlacesWindows();

// The environment variable that chooses how Qt's Wayland plugin hands the
// window's pixels to the compositor.
inline constexpr char kWaylandBufferVariable[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";

// Before the QGuiApplication: the buffer choice for a program that paints
// with QPainter only and draws no OpenGL. Qt's Wayland plugin would
// otherwise set up EGL (Mesa's drivers, about 50 ms at start) for windows
// that never use it; shared memory is what they use either way. A choice
// the user made in the environment stands. Nothing changes on X11. The
// processes the program starts inherit the choice.
void drawWithoutOpenGl();
