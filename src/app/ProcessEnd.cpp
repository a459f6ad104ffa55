#include "ProcessEnd.h"

#include "MediaPlayer.h"

#include <cstdio>
#include <cstdlib>

void endProcess(IMediaEngine &engine, int exitCode)
{
    if (auto *player = dynamic_cast<MediaPlayer *>(&engine))
        player->closeOutput(); // SDL lets the last two buffers play out, then releases the device
    std::fflush(nullptr);
    std::quick_exit(exitCode);
}
