#pragma once
// Runs body(state, i) for every i in [0, n), on up to eight threads (the
// caller's among them) when `parallel` is asked and there is more than one
// core. Each thread makes its own state once, for what must not be shared
// between threads (a collator, a tag reader), and takes blocks of `block`
// indices in order; the bodies fill disjoint slots.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

template <class MakeState, class Body>
void forEachInBlocks(std::size_t n, std::size_t block, bool parallel, MakeState makeState, Body body)
{
    const unsigned threads = parallel ? std::max(1u, std::min(std::thread::hardware_concurrency(), 8u)) : 1u;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        auto state = makeState();
        for (;;) {
            const std::size_t begin = next.fetch_add(block);
            if (begin >= n)
                return;
            const std::size_t end = std::min(n, begin + block);
            for (std::size_t i = begin; i < end; ++i)
                body(state, i);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto &t : pool)
        t.join();
}
