#include "platform/ScratchPixels.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
}

TScratchPixels::TScratchPixels(size_t count)
{
    const size_t bytes = count * sizeof(uint32_t);
    if (bytes < 4 * kHugePage) {
        FData = static_cast<uint32_t*>(std::malloc(bytes ? bytes : 1));
    } else {
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        FData = static_cast<uint32_t*>(std::aligned_alloc(kHugePage, rounded));
        // Only advice: without huge pages the buffer works the same, just slower to fault in.
        if (FData) madvise(FData, rounded, MADV_HUGEPAGE);
    }
    if (!FData) throw std::bad_alloc();
}

TScratchPixels::~TScratchPixels()
{
    std::free(FData);
}
