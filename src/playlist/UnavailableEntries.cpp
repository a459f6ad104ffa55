#include "UnavailableEntries.h"

#include "NativeFile.h"
#include "ParallelBlocks.h"

std::vector<bool> findUnavailable(const QStringList &paths)
{
    // A byte per path while the threads fill it: vector<bool> packs its bits
    // and neighbouring slots would share a byte between threads.
    std::vector<char> gone(std::size_t(paths.size()), 0);
    // Many at once: a cold disk or a network folder answers faster to
    // several questions than to one after another.
    forEachInBlocks(
        gone.size(), 256, true, [] { return 0; },
        [&](int, std::size_t i) { gone[i] = entryKind(paths[qsizetype(i)]) != EntryKind::File; });
    return {gone.begin(), gone.end()};
}
