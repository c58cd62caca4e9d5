#include "platform/VectorPaths.h"

namespace {

std::atomic<int> gLimit{static_cast<int>(TVectorPath::Avx512)};

// What the processor has, looked at once. The first call may come from a static initialiser, before the
// runtime has looked at the processor.
TVectorPath WidestOfProcessor()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const TVectorPath widest = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f")) return TVectorPath::Avx512;
        if (__builtin_cpu_supports("avx2")) return TVectorPath::Avx2;
        return TVectorPath::Sse2;  // every x86-64 processor has SSE2
    }();
    return widest;
#else
    return TVectorPath::Scalar;
#endif
}

int Ceiling()
{
    const int processor = static_cast<int>(WidestOfProcessor());
    const int limit = gLimit.load(std::memory_order_relaxed);
    return processor < limit ? processor : limit;
}

}  // namespace

namespace vector_paths {

constinit std::atomic<int> gCeiling{-1};

int LookAtProcessor()
{
    const int ceiling = Ceiling();
    gCeiling.store(ceiling, std::memory_order_relaxed);
    return ceiling;
}

}  // namespace vector_paths

bool VectorPathAvailable(TVectorPath path)
{
    return static_cast<int>(path) <= static_cast<int>(WidestOfProcessor());
}

void LimitVectorPaths(TVectorPath widest)
{
    gLimit.store(static_cast<int>(widest), std::memory_order_relaxed);
    vector_paths::gCeiling.store(Ceiling(), std::memory_order_relaxed);
}
