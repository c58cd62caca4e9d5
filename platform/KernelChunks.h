#pragma once
// How the pixel kernels cut their work among the pool's threads.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/ThreadPool.h"

// The chunks a kernel that streams `words` words cuts its work into: below 2^17 words it runs on the calling
// thread, since handing out the work would cost more than it saves; above, a chunk per 2^16 words, at most
// one per thread.
inline size_t ChunksForWords(const TThreadPool& pool, int64_t words)
{
    constexpr int64_t kParallelWords = int64_t{1} << 17;
    if (words < kParallelWords) return 1;
    return std::min<size_t>(pool.ThreadCount(), static_cast<size_t>(words / (kParallelWords / 2)));
}
