#include <cstdio>

int main()
{
    // The window is not built yet; the libraries and velmora-info are.
    std::puts("velmora-player: the player window is not built yet; try build/bin/velmora-info FILE...");
    return 0;
}
