#include "platform/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

struct TThreadPool::TState {
    std::mutex Mutex;
    std::condition_variable WorkReady;
    std::deque<std::function<void()>> Queue;
    std::vector<std::jthread> Workers;
    bool Stopping = false;
    void WorkerLoop()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(Mutex);
                WorkReady.wait(lock, [&] { return Stopping || !Queue.empty(); });
                if (Queue.empty()) return;
                task = std::move(Queue.front());
                Queue.pop_front();
            }
            task();
        }
    }
};

namespace {

// The cores this process may run on. A container or `taskset` often allows fewer than the machine has, and
// more threads than cores only make them take turns. The pool only reads this set: where its threads run is
// the user's and the scheduler's choice, so a `taskset` given later holds for every worker too.
unsigned UsableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    return std::thread::hardware_concurrency();
}

}  // namespace

TThreadPool::TThreadPool(unsigned threadCount) : FState(std::make_unique<TState>())
{
    if (threadCount == 0) threadCount = std::clamp(UsableCores(), 1u, 8u);
    // The caller works too, so the pool keeps one thread fewer than the count.
    for (unsigned i = 1; i < threadCount; ++i)
        FState->Workers.emplace_back([state = FState.get()] { state->WorkerLoop(); });
}

TThreadPool::~TThreadPool()
{
    {
        std::lock_guard lock(FState->Mutex);
        FState->Stopping = true;
    }
    FState->WorkReady.notify_all();
    FState->Workers.clear();  // joins
}

unsigned TThreadPool::ThreadCount() const
{
    return static_cast<unsigned>(FState->Workers.size()) + 1;
}

void TThreadPool::ParallelFor(size_t count, const std::function<void(size_t, size_t)>& body, size_t chunks)
{
    if (count == 0) return;
    if (chunks == 0) chunks = ThreadCount();
    chunks = std::min(chunks, count);
    if (chunks == 1) {
        body(0, count);
        return;
    }

    struct TBatch {
        std::mutex Mutex;
        std::condition_variable Done;
        size_t Left;
        std::exception_ptr Error;
    } batch;
    batch.Left = chunks;

    const auto run = [&](size_t chunk) {
        const size_t begin = count * chunk / chunks;
        const size_t end = count * (chunk + 1) / chunks;
        std::exception_ptr error;
        try {
            body(begin, end);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(batch.Mutex);
        if (error && !batch.Error) batch.Error = error;
        if (--batch.Left == 0) batch.Done.notify_all();
    };

    {
        std::lock_guard lock(FState->Mutex);
        for (size_t chunk = 1; chunk < chunks; ++chunk)
            FState->Queue.emplace_back([&run, chunk] { run(chunk); });
    }
    FState->WorkReady.notify_all();
    run(0);
    // Help with queued work while waiting, so that a kernel calling ParallelFor from inside a worker never
    // waits for chunks that no free thread would take.
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(FState->Mutex);
            if (!FState->Queue.empty()) {
                task = std::move(FState->Queue.front());
                FState->Queue.pop_front();
            }
        }
        if (!task) break;
        task();
    }
    std::unique_lock lock(batch.Mutex);
    batch.Done.wait(lock, [&] { return batch.Left == 0; });
    if (batch.Error) std::rethrow_exception(batch.Error);
}

TThreadPool& SharedThreadPool()
{
    static TThreadPool pool;
    return pool;
}
