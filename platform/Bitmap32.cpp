#include "platform/Bitmap32.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/Exceptions.h"
#include "platform/StretchTransfer.h"

namespace {

void CheckSize(int width, int height)
{
    if (width < 0 || height < 0 || int64_t{width} * height > TBitmap32::kMaxPixels)
        throw EFormatError("Bitmap too large");
}

// Below this, the C library's allocator serves the buffer; above it, the kernel does.
constexpr size_t kKernelThreshold = size_t{4} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

size_t KernelSize(size_t bytes)
{
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// Whether the last pixel allocation of this thread came from the kernel untouched, and so reads as zero.
thread_local bool tLastAllocationZeroed = false;

// Large buffers given back are kept for the next allocation of the same size instead of going back to the
// kernel: a page rendered again and again at one size (an export, a print band, a repaint) then finds its
// memory mapped already, where a fresh mapping costs a fault and a kernel clearing pass per huge page on top
// of the render's own pass. Only two buffers of moderate size are kept, so idle memory stays bounded.
class TKernelBlockPool {
public:
    // A kept block of exactly this many bytes, or null. When none fits, every kept block goes back to the
    // kernel before the caller maps a new one: a kept block never stands idle beside a new mapping.
    void* Take(size_t size)
    {
        std::array<TBlock, kBlocks> released{};
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            for (TBlock& block : FBlocks)
                if (block.Memory && block.Size == size) {
                    void* memory = block.Memory;
                    block = {};
                    return memory;
                }
            released.swap(FBlocks);
        }
        for (const TBlock& block : released)
            if (block.Memory) ::munmap(block.Memory, block.Size);
        return nullptr;
    }

    // Keeps the block, giving the oldest kept one back to the kernel when there is no room; false when the
    // block is too large to keep.
    bool Keep(void* memory, size_t size) noexcept
    {
        if (size > kMaxBlockBytes) return false;
        TBlock evicted;
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            TBlock* slot = &FBlocks[0];
            for (TBlock& block : FBlocks)
                if (!block.Memory || (slot->Memory && block.Age < slot->Age)) slot = &block;
            evicted = *slot;
            *slot = {memory, size, ++FAge};
        }
        if (evicted.Memory) ::munmap(evicted.Memory, evicted.Size);
        return true;
    }

private:
    static constexpr size_t kMaxBlockBytes = size_t{64} << 20;
    static constexpr size_t kBlocks = 2;
    struct TBlock {
        void* Memory = nullptr;
        size_t Size = 0;
        uint64_t Age = 0;
    };
    std::mutex FMutex;
    std::array<TBlock, kBlocks> FBlocks{};
    uint64_t FAge = 0;
};

// Never destroyed: bitmaps of other static objects may be freed after this file's statics are gone.
TKernelBlockPool& KernelBlocks()
{
    static auto* pool = new TKernelBlockPool;
    return *pool;
}

// Buffers from kMidThreshold up to the kernel's threshold (the render caches of shapes, the scratch of their
// effects) are sized by class, four classes to each doubling, and given back to a pool instead of the C
// library. A page shown again, or the next page, builds caches of much the sizes the last one freed: they
// take that memory, already faulted in, instead of fresh pages the kernel must fault and clear. The idle
// memory is bounded; the buffers given back longest ago go first.
constexpr size_t kMidThreshold = size_t{64} << 10;
constexpr size_t kMidIdleBytes = size_t{64} << 20;

size_t MidClassSize(size_t bytes)
{
    size_t step = size_t{1} << (std::bit_width(bytes - 1) - 3);
    step = std::max<size_t>(step, 4096);
    return (bytes + step - 1) & ~(step - 1);
}

class TMidBlockPool {
public:
    void* Take(size_t size)
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        // The buffer given back last is the likeliest to be in the caches still.
        for (size_t i = FBlocks.size(); i-- > 0;)
            if (FBlocks[i].Size == size) {
                void* memory = FBlocks[i].Memory;
                FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(i));
                FIdle -= size;
                return memory;
            }
        return nullptr;
    }

    void Keep(void* memory, size_t size) noexcept
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        try {
            FBlocks.push_back({memory, size});
        } catch (...) {
            ::operator delete(memory);
            return;
        }
        FIdle += size;
        size_t drop = 0;
        for (; drop < FBlocks.size() && FIdle > kMidIdleBytes; ++drop) {
            FIdle -= FBlocks[drop].Size;
            ::operator delete(FBlocks[drop].Memory);
        }
        FBlocks.erase(FBlocks.begin(), FBlocks.begin() + static_cast<std::ptrdiff_t>(drop));
    }

private:
    struct TBlock {
        void* Memory;
        size_t Size;
    };
    std::mutex FMutex;
    std::vector<TBlock> FBlocks;  // oldest first
    size_t FIdle = 0;
};

TMidBlockPool& MidBlocks()
{
    static auto* pool = new TMidBlockPool;
    return *pool;
}

// Sizes the buffer to count pixels; the storage is replaced rather than grown so nothing old is copied.
// Returns whether the pixels already read as zero.
template <class Vector>
bool ResizeStorage(Vector& bits, size_t count)
{
    if (count > bits.capacity()) {
        Vector().swap(bits);
        tLastAllocationZeroed = false;
        bits.resize(count);
        return tLastAllocationZeroed;
    }
    bits.resize(count);
    return false;
}

}  // namespace

void* AllocatePixelMemory(size_t bytes)
{
    tLastAllocationZeroed = false;
    if (bytes < kMidThreshold) return ::operator new(bytes);
    if (bytes < kKernelThreshold) {
        const size_t size = MidClassSize(bytes);
        if (void* kept = MidBlocks().Take(size)) return kept;
        return ::operator new(size);
    }
    const size_t size = KernelSize(bytes);
    if (void* kept = KernelBlocks().Take(size)) return kept;
    // Mapped with a huge page's slack, then trimmed to an aligned start, so every 2 MB of the buffer can
    // be a huge page.
    void* mapped =
        ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto raw = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t start = (raw + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
    if (start > raw) ::munmap(mapped, start - raw);
    const size_t tail = raw + size + kHugePage - (start + size);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(start + size), tail);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);  // a hint: failure leaves small pages
#endif
    tLastAllocationZeroed = true;
    return reinterpret_cast<void*>(start);
}

void FreePixelMemory(void* memory, size_t bytes) noexcept
{
    if (!memory) return;
    if (bytes < kMidThreshold)
        ::operator delete(memory);
    else if (bytes < kKernelThreshold)
        MidBlocks().Keep(memory, MidClassSize(bytes));
    else if (!KernelBlocks().Keep(memory, KernelSize(bytes)))
        ::munmap(memory, KernelSize(bytes));
}

TBitmap32::TBitmap32(int width, int height)
{
    SetSize(width, height);
}

void TBitmap32::SetSize(int width, int height)
{
    CheckSize(width, height);
    if (width == 0 || height == 0) width = height = 0;
    if (!ResizeStorage(FBits, static_cast<size_t>(width) * height)) std::fill(FBits.begin(), FBits.end(), 0);
    FWidth = width;
    FHeight = height;
}

void TBitmap32::SetSizeForOverwrite(int width, int height)
{
    CheckSize(width, height);
    if (width == 0 || height == 0) width = height = 0;
    ResizeStorage(FBits, static_cast<size_t>(width) * height);
    FWidth = width;
    FHeight = height;
}

TColor32 TBitmap32::PixelS(int x, int y) const
{
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return FOuterColor;
    return Pixel(x, y);
}

void TBitmap32::SetPixelS(int x, int y, TColor32 c)
{
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    Pixel(x, y) = c;
}

void FillPixels(TColor32* pixels, size_t count, TColor32 color)
{
    // A colour of four equal bytes (clear, white, black) is a byte fill, which the C library does with the
    // widest stores the processor has. Others go sixteen bytes at a time: the compiler keeps a one-word fill
    // scalar, and render caches are cleared on every rebuild.
    const auto byte = static_cast<uint8_t>(color);
    if (color == byte * 0x01010101u) {
        std::memset(pixels, byte, count * sizeof(TColor32));
        return;
    }
    size_t i = 0;
#ifdef __SSE2__
    const __m128i four = _mm_set1_epi32(static_cast<int>(color));
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), four);
#endif
    std::fill(pixels + i, pixels + count, color);
}

void TBitmap32::Clear(TColor32 color)
{
    FillPixels(FBits.data(), FBits.size(), color);
}

void TBitmap32::Assign(const TBitmap32& source)
{
    if (&source == this) return;
    FWidth = source.FWidth;
    FHeight = source.FHeight;
    FBits = source.FBits;
    FOuterColor = source.FOuterColor;
    FMasterAlpha = source.FMasterAlpha;
    FDrawMode = source.FDrawMode;
    FCombineMode = source.FCombineMode;
    FStretchFilter = source.FStretchFilter;
    OnPixelCombine = source.OnPixelCombine;
}

void TBitmap32::Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& source)
{
    StretchTransfer(*this, dstRect, BoundsRect(), source, srcRect, source.StretchFilter(), source.DrawMode(),
                    source.OnPixelCombine);
}

void TByteMap::SetSize(int width, int height)
{
    CheckSize(width, height);
    if (width == 0 || height == 0) width = height = 0;
    FBits.assign(static_cast<size_t>(width) * height, 0);
    FWidth = width;
    FHeight = height;
}

void TByteMap::Clear(uint8_t value)
{
    std::fill(FBits.begin(), FBits.end(), value);
}

namespace {

int ChannelShift(TConversionType channel)
{
    switch (channel) {
        case TConversionType::ctRed:
            return 16;
        case TConversionType::ctGreen:
            return 8;
        case TConversionType::ctBlue:
            return 0;
        case TConversionType::ctAlpha:
            return 24;
    }
    return 24;
}

}  // namespace

void TByteMap::ReadFrom(const TBitmap32& source, TConversionType channel)
{
    SetSize(source.Width(), source.Height());
    const int shift = ChannelShift(channel);
    const TColor32* from = source.Bits();
    for (size_t i = 0; i < FBits.size(); ++i) FBits[i] = static_cast<uint8_t>(from[i] >> shift);
}

void TByteMap::WriteTo(TBitmap32& dest, TConversionType channel) const
{
    if (dest.Width() != FWidth || dest.Height() != FHeight) dest.SetSize(FWidth, FHeight);
    const int shift = ChannelShift(channel);
    const TColor32 keep = ~(TColor32{0xFF} << shift);
    TColor32* to = dest.Bits();
    for (size_t i = 0; i < FBits.size(); ++i) to[i] = (to[i] & keep) | (TColor32{FBits[i]} << shift);
}
