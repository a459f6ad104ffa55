#pragma once

// Makes every thread allocate from the one main malloc arena, before any
// thread starts. glibc gives each new thread an arena of its own, and the
// free memory at the top of such an arena is never handed back, not even by
// malloc_trim: after a full playlist is loaded, its tag-reading threads' arena
// kept almost 2 MB of freed tag texts for good. Threads still allocate
// without a lock from their own cache of small blocks: loading a full
// playlist measured no slower on two cores. No-op where the C library has no
// arenas.
void useOneMallocArena();
