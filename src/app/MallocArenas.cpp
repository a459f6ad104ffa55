#include "MallocArenas.h"

#include <cstdlib> // tells whether this is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void useOneMallocArena()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}
