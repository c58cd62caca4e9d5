#pragma once
// The 32-bit bitmap every page, shape and effect renders into: straight (not premultiplied) ARGB pixels of
// type TColor32, one contiguous top-down buffer whose rows follow each other without padding (stride 4 x
// width). Effects rely on rows running into each other: a kernel may treat the whole buffer as one long line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "platform/Colors.h"
#include "platform/Geometry.h"

enum class TDrawMode { dmOpaque, dmBlend, dmCustom, dmTransparent };
enum class TCombineMode { cmBlend, cmMerge };
// Resampling filters of a stretch, in the order their ordinals are stored in documents.
enum class TStretchFilter : uint8_t {
    sfNearest,
    sfDraft,
    sfLinear,
    sfCosine,
    sfSpline,
    sfLanczos,
    sfMitchell
};
// The channel a byte map is read from or written to.
enum class TConversionType { ctRed, ctGreen, ctBlue, ctAlpha };

// F is the foreground pixel, B the background pixel it lands on, M the master alpha.
using TPixelCombineEvent = std::function<void(TColor32 F, TColor32& B, TColor32 M)>;

// Pixel storage. Large buffers come straight from the kernel, aligned to and marked for huge pages, so a
// fresh 100 MB picture costs a few hundred page faults instead of tens of thousands; such memory is already
// zero. A few large buffers given back are kept for the next allocation of their size, which then holds
// old pixels. Elements are left uninitialised on resize: whoever sizes a buffer says how it is filled.
void* AllocatePixelMemory(size_t bytes);
void FreePixelMemory(void* memory, size_t bytes) noexcept;
// Sets count pixels from pixels on to color.
void FillPixels(TColor32* pixels, size_t count, TColor32 color);

template <class T>
struct TPixelAllocator {
    using value_type = T;
    TPixelAllocator() = default;
    template <class U>
    TPixelAllocator(const TPixelAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(AllocatePixelMemory(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FreePixelMemory(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
    template <class U>
    bool operator==(const TPixelAllocator<U>&) const noexcept
    {
        return true;
    }
};

class TBitmap32 {
public:
    // The most pixels one bitmap may hold; anything a file or a zoom asks beyond it raises instead of
    // exhausting memory.
    static constexpr int64_t kMaxPixels = int64_t{1} << 28;

    TBitmap32() = default;
    TBitmap32(int width, int height);

    // New contents are cleared to 0 (transparent black). Raises EFormatError("Bitmap too large") beyond
    // kMaxPixels and for negative sizes.
    void SetSize(int width, int height);
    // As SetSize, but the contents are left undefined: only for a caller that writes every pixel next (a
    // decoder filling the whole picture), which then pays no clearing pass.
    void SetSizeForOverwrite(int width, int height);
    void Delete() { SetSize(0, 0); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    int64_t PixelCount() const { return int64_t{FWidth} * FHeight; }
    // How many pixels the buffer holds without being replaced by a resize.
    int64_t PixelCapacity() const { return static_cast<int64_t>(FBits.capacity()); }

    TColor32* Bits() { return FBits.data(); }
    const TColor32* Bits() const { return FBits.data(); }
    std::span<TColor32> Pixels() { return FBits; }
    std::span<const TColor32> Pixels() const { return FBits; }
    TColor32* ScanLine(int y) { return FBits.data() + static_cast<size_t>(y) * FWidth; }
    const TColor32* ScanLine(int y) const { return FBits.data() + static_cast<size_t>(y) * FWidth; }
    TColor32& Pixel(int x, int y) { return FBits[static_cast<size_t>(y) * FWidth + x]; }
    TColor32 Pixel(int x, int y) const { return FBits[static_cast<size_t>(y) * FWidth + x]; }
    // The pixel, or the outer colour for a position outside the bitmap.
    TColor32 PixelS(int x, int y) const;
    void SetPixelS(int x, int y, TColor32 c);

    void Clear(TColor32 color);
    void Assign(const TBitmap32& source);  // pixels and every setting
    TRect BoundsRect() const { return TRect{0, 0, FWidth, FHeight}; }

    // Stretches srcRect of source onto dstRect of this bitmap, clipped to this bitmap, with the source's
    // stretch filter, draw mode, combine mode, master alpha and combine event.
    void Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& source);

    TColor32 OuterColor() const { return FOuterColor; }
    void SetOuterColor(TColor32 c) { FOuterColor = c; }
    uint8_t MasterAlpha() const { return FMasterAlpha; }
    void SetMasterAlpha(uint8_t a) { FMasterAlpha = a; }
    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode m) { FDrawMode = m; }
    TCombineMode CombineMode() const { return FCombineMode; }
    void SetCombineMode(TCombineMode m) { FCombineMode = m; }
    TStretchFilter StretchFilter() const { return FStretchFilter; }
    void SetStretchFilter(TStretchFilter f) { FStretchFilter = f; }

    TPixelCombineEvent OnPixelCombine;

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<TColor32, TPixelAllocator<TColor32>> FBits;
    TColor32 FOuterColor = 0;
    uint8_t FMasterAlpha = 255;
    TDrawMode FDrawMode = TDrawMode::dmOpaque;
    TCombineMode FCombineMode = TCombineMode::cmBlend;
    TStretchFilter FStretchFilter = TStretchFilter::sfNearest;
};

// One byte per pixel, the same geometry as a bitmap; masks and alpha planes.
class TByteMap {
public:
    TByteMap() = default;
    TByteMap(int width, int height) { SetSize(width, height); }
    void SetSize(int width, int height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    uint8_t* Bits() { return FBits.data(); }
    const uint8_t* Bits() const { return FBits.data(); }
    uint8_t* ScanLine(int y) { return FBits.data() + static_cast<size_t>(y) * FWidth; }
    const uint8_t* ScanLine(int y) const { return FBits.data() + static_cast<size_t>(y) * FWidth; }
    uint8_t& Value(int x, int y) { return FBits[static_cast<size_t>(y) * FWidth + x]; }
    uint8_t Value(int x, int y) const { return FBits[static_cast<size_t>(y) * FWidth + x]; }
    void Clear(uint8_t value);

    // Takes the size of the bitmap and one byte of each of its pixels.
    void ReadFrom(const TBitmap32& source, TConversionType channel);
    // Puts each byte into one channel of the bitmap's pixels and keeps the other channels; a bitmap of
    // another size is first resized (and cleared) to the map's size.
    void WriteTo(TBitmap32& dest, TConversionType channel) const;

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<uint8_t> FBits;
};
