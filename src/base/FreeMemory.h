#pragma once

// Hands the free pages of every malloc arena back to the system. A bulk
// operation on a full playlist frees many megabytes of temporaries (lines,
// tag texts, collation keys, most of them made on worker threads with arenas
// of their own); glibc keeps such memory mapped, so without this the process
// would stay as large as at the operation's peak. Costs about a millisecond
// per few megabytes of free heap, and the next operation that needs the
// memory again pays for fresh pages; a no-op where the C library has no such call.
void giveBackFreeMemory();

// giveBackFreeMemory() once control is back in the event loop: the rows or
// the dialog's result are shown first, and a burst of operations in one
// command (a drop of many folders) gives back once, at its end. Needs the
// application object's event loop; without one nothing is given back. UI thread.
void giveBackFreeMemorySoon();
