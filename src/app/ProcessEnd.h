#pragma once
// How the process ends once the window has closed.

class IMediaEngine;

// By the time the event loop returns, the window's shut-down has written
// everything the user could lose (the playlist and skin.ini, as the flags
// ask). This closes the audio device, so the sound server or the card sees
// the stream end properly, flushes stdio and ends the process with
// `exitCode` without running destructors: what they would still do costs
// time and keeps nothing. SDL's audio subsystem would join its ALSA hot-plug
// thread (up to 100 ms plus one more scan of every card), and the widgets,
// Qt's D-Bus thread and the font caches hold nothing that must be written.
[[noreturn]] void endProcess(IMediaEngine &engine, int exitCode);

// The same end for a start that handed over to the running player and has
// no window nor sound: stdio flushed, no destructors (taking down Qt's
// connection to the window system and the bus keeps nothing).
[[noreturn]] void endWithoutWindow(int exitCode);
