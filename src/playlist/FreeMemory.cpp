#include "FreeMemory.h"

#include <cstdlib> // tells whether this is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void giveBackFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
