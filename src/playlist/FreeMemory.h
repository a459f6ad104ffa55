#pragma once

// Hands the free pages of every malloc arena back to the system. A bulk
// operation on a full playlist frees many megabytes of temporaries (lines,
// tag texts, collation keys, most of them made on worker threads with arenas
// of their own); glibc keeps such memory mapped, so without this the process
// would stay as large as at the operation's peak. Costs about a millisecond
// per few megabytes of free heap; a no-op where the C library has no such call.
void giveBackFreeMemory();
