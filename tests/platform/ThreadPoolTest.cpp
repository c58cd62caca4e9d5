#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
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
namespace {

// Sets the affinity of every thread of this process, as `taskset -a -p` does.
void ConfineProcess(const cpu_set_t& set)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        sched_setaffinity(static_cast<pid_t>(std::stol(task.path().filename().string())), sizeof set, &set);
}

}  // namespace

// The user confines the program to some cores (`taskset -a -p`, a cpuset); the pool must never undo that,
// neither for workers started before the confinement nor for a pool made after it. A pool that moved its
// workers about itself spread them over cores the user had forbidden.
TEST(ThreadPool, WorkersStayInsideTheCoresTheProcessIsConfinedTo)
{
    cpu_set_t usable;
    ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &usable)) cores.push_back(cpu);
    if (cores.size() < 3) GTEST_SKIP() << "fewer than three usable cores: confining to two changes nothing";
    // The two highest cores, so that the test process is not left on the core it started on by chance.
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(cores[cores.size() - 1], &two);
    CPU_SET(cores[cores.size() - 2], &two);

    TThreadPool before(4);
    before.ParallelFor(8, [](size_t, size_t) {});  // workers started and used while the process was free
    ConfineProcess(two);
    TThreadPool after(0);
    EXPECT_EQ(after.ThreadCount(), 2u);

    for (TThreadPool* pool : {&before, &after}) {
        std::mutex mutex;
        std::vector<std::pair<int, cpu_set_t>> seen;  // (core a chunk ran on, the affinity of its thread)
        for (int round = 0; round < 3; ++round)
            pool->ParallelFor(
                32,
                [&](size_t, size_t) {
                    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
                    while (std::chrono::steady_clock::now() < until) {  // busy, so threads compete for cores
                    }
                    cpu_set_t set;
                    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof set, &set), 0);
                    std::lock_guard lock(mutex);
                    seen.emplace_back(sched_getcpu(), set);
                },
                32);
        ASSERT_EQ(seen.size(), 96u);
        for (const auto& [cpu, set] : seen) {
            EXPECT_TRUE(CPU_ISSET(cpu, &two)) << "a chunk ran on core " << cpu << ", outside the two allowed";
            cpu_set_t outside;
            CPU_XOR(&outside, &set, &two);
            CPU_AND(&outside, &outside, &set);
            EXPECT_EQ(CPU_COUNT(&outside), 0) << "a thread of the pool may run outside the two allowed cores";
        }
    }
    ConfineProcess(usable);
}
#endif
