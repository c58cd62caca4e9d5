#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "platform/ThreadPool.h"

TEST(ThreadPool, CoversEveryIndexExactlyOnce)
{
    TThreadPool pool(4);
    for (size_t count : {1u, 3u, 4u, 1000u}) {
        std::vector<std::atomic<int>> hits(count);
        pool.ParallelFor(count, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) ++hits[i];
        });
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(hits[i].load(), 1) << count << " " << i;
    }
}

TEST(ThreadPool, NestedCallsFinishAndErrorsReachTheCaller)
{
    TThreadPool pool(2);
    std::atomic<int> total{0};
    pool.ParallelFor(4, [&](size_t begin, size_t end) {
        pool.ParallelFor(10, [&](size_t b, size_t e) { total += static_cast<int>(e - b); });
        (void)begin, (void)end;
    }, 4);
    EXPECT_EQ(total.load(), 40);
    EXPECT_THROW(pool.ParallelFor(8, [](size_t begin, size_t) {
        if (begin == 0) throw std::runtime_error("kernel failed");
    }), std::runtime_error);
}
