#pragma once
// The vector widths the pixel kernels come in and which of them this processor runs. Every kernel picks its
// path here, so one limit lets the tests run each narrower path on a machine that has a wider one, and every
// path is checked against the scalar form wherever it can run.

#include <atomic>

enum class TVectorPath { Scalar, Sse2, Avx2, Avx512 };

// Whether the processor runs the path (Scalar always); the test limit does not count here.
bool VectorPathAvailable(TVectorPath path);

// Tests: from now on no kernel picks a path wider than this; Avx512 lifts the limit.
void LimitVectorPaths(TVectorPath widest);

namespace vector_paths {
// The widest path a kernel may pick: what the processor has within the limit; -1 until first looked at.
// Kernels ask for every span they work, so the answer is one load of a constant-initialised atomic.
extern std::atomic<int> gCeiling;
int LookAtProcessor();
}  // namespace vector_paths

// The widest path the processor runs, no wider than `widest` (the widest form a kernel has) nor the limit.
inline TVectorPath BestVectorPath(TVectorPath widest = TVectorPath::Avx512)
{
    int ceiling = vector_paths::gCeiling.load(std::memory_order_relaxed);
    if (ceiling < 0) ceiling = vector_paths::LookAtProcessor();
    return static_cast<int>(widest) < ceiling ? widest : static_cast<TVectorPath>(ceiling);
}
