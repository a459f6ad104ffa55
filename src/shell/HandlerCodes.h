#pragma once

// The codes the window's event handlers take, in one place: the mouse
// buttons and shift keys as the handlers' arguments number them, the key
// code of Delete, and the targets of ApplyFont.

#include <QtGlobal>

// One mouse button; None for a move with no button behind it.
enum class MouseButton : int { None = 0, Left = 1, Right = 2, Middle = 4 };

// Bits of a handler's `shift` argument.
enum ShiftKeys : int { ShiftDown = 1, CtrlDown = 2, AltDown = 4 };

// The keys a handler is told of by code.
enum class KeyCode : int { Delete = 46 };

// What ApplyFont sets: the playlist view, or the two information lines
// (Label1 and Label2).
enum class FontTarget : qint32 { Playlist = 2, InfoLines = 4 };
