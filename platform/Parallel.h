// Independent pieces of work spread over a few threads, for a batch of many files.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace par {

// Calls `work(i)` once for every i below `count` and returns when all calls have returned.
// The calling thread takes part, and up to seven others when there are at least `perThread`
// items for each: a thread costs more than a few small items. Each index goes to one thread
// alone; `work` must not touch what another index's call touches.
template <class Work>
void forEachIndex(std::size_t count, const Work& work, std::size_t perThread) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::clamp<std::size_t>(count / std::max<std::size_t>(perThread, 1),
                                                        1, std::min<std::size_t>(cores, 8));
    std::atomic<std::size_t> next{0};
    const auto some = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(some);
    some();
    for (std::thread& t : helpers)
        t.join();
}

} // namespace par
