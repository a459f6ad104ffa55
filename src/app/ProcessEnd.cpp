#include "ProcessEnd.h"

#include "IMediaEngine.h"

#include <cstdio>
#include <cstdlib>

void endProcess(IMediaEngine &engine, int exitCode)
{
    engine.closeOutput(); // SDL lets the last two buffers play out, then releases the device
    std::fflush(nullptr);
    std::quick_exit(exitCode);
}
