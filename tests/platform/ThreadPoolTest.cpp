#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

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
    pool.ParallelFor(
        4,
        [&](size_t begin, size_t end) {
            pool.ParallelFor(10, [&](size_t b, size_t e) { total += static_cast<int>(e - b); });
            (void)begin, (void)end;
        },
        4);
    EXPECT_EQ(total.load(), 40);
    EXPECT_THROW(pool.ParallelFor(8,
                                  [](size_t begin, size_t) {
                                      if (begin == 0) throw std::runtime_error("kernel failed");
                                  }),
                 std::runtime_error);
}

#if defined(__linux__)
// A woken worker left free to run on the caller's core gets queued there, and the two halves of the work run
// one after the other. Every worker taking a chunk must be barred from the core the caller handed it out on,
// also after the caller has moved to another core.
TEST(ThreadPool, WorkersStayOffTheCallersCore)
{
    cpu_set_t usable;
    ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &usable)) cores.push_back(cpu);
    if (cores.size() < 2) GTEST_SKIP() << "one usable core: there is no other core to keep the workers on";
    const auto pinTo = [](int cpu) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
    };
    TThreadPool pool(3);
    const auto caller = std::this_thread::get_id();
    for (const int core : {cores[0], cores[1], cores[0]}) {
        ASSERT_TRUE(pinTo(core));
        std::mutex mutex;
        std::vector<cpu_set_t> workerSets;
        pool.ParallelFor(
            64,
            [&](size_t, size_t) {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(1));  // let the workers take some chunks
                if (std::this_thread::get_id() == caller) return;
                cpu_set_t set;
                ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof set, &set), 0);
                std::lock_guard lock(mutex);
                workerSets.push_back(set);
            },
            16);
        EXPECT_FALSE(workerSets.empty());
        for (const cpu_set_t& set : workerSets) {
            EXPECT_FALSE(CPU_ISSET(core, &set)) << "a worker may run on the caller's core " << core;
            EXPECT_GT(CPU_COUNT(&set), 0);
        }
    }
    sched_setaffinity(0, sizeof usable, &usable);
}
#endif
