#include "ProcessEnd.h"

#include "IMediaEngine.h"

#include <cstdio>
#include <cstdlib>

void endProcess(IMediaEngine &engine, int exitCode)
{
    engine.closeOutput(); // fades out what plays, then releases the device
    endWithoutWindow(exitCode);
}

void endWithoutWindow(int exitCode)
{
    std::fflush(nullptr);
    std::quick_exit(exitCode);
}
