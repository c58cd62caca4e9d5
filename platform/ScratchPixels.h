#pragma once
// A pixel buffer for the intermediate results of a kernel: left uninitialised (every word is written before
// it is read) and, when large, backed by huge pages, because faulting in hundreds of megabytes page by page
// otherwise costs more than the kernel itself.

#include <cstddef>
#include <cstdint>

class TScratchPixels {
public:
    explicit TScratchPixels(size_t count);
    ~TScratchPixels();
    TScratchPixels(const TScratchPixels&) = delete;
    TScratchPixels& operator=(const TScratchPixels&) = delete;

    uint32_t* Data() { return FData; }

private:
    uint32_t* FData = nullptr;
};
