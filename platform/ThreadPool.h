#pragma once
// A small pool of worker threads for pixel kernels. Work is split into contiguous chunks whose results do not
// depend on how many threads ran them, so a kernel gives the same bits on one core as on eight.

#include <cstddef>
#include <functional>
#include <memory>

class TThreadPool {
public:
    // threadCount 0 takes the number of cores the process may use (at most 8).
    explicit TThreadPool(unsigned threadCount = 0);
    ~TThreadPool();
    TThreadPool(const TThreadPool&) = delete;
    TThreadPool& operator=(const TThreadPool&) = delete;

    unsigned ThreadCount() const;
    // Runs body(begin, end) over [0, count) in at most `chunks` contiguous ranges (0: one per thread) and
    // waits for all of them. The calling thread takes a share. The first exception a chunk raises is rethrown
    // here.
    void ParallelFor(size_t count, const std::function<void(size_t begin, size_t end)>& body,
                     size_t chunks = 0);

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// The pool shared by every kernel of the program.
TThreadPool& SharedThreadPool();
