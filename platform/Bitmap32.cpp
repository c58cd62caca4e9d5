#include "platform/Bitmap32.h"

#include <algorithm>

#include "platform/Exceptions.h"

namespace {

void CheckSize(int width, int height)
{
    if (width < 0 || height < 0 || int64_t{width} * height > TBitmap32::kMaxPixels)
        throw EFormatError("Bitmap too large");
}

}  // namespace

TBitmap32::TBitmap32(int width, int height) { SetSize(width, height); }

void TBitmap32::SetSize(int width, int height)
{
    CheckSize(width, height);
    if (width == 0 || height == 0) width = height = 0;
    FBits.assign(static_cast<size_t>(width) * height, 0);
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

void TBitmap32::Clear(TColor32 color) { std::fill(FBits.begin(), FBits.end(), color); }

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
    OnPixelCombine = source.OnPixelCombine;
}

void TByteMap::SetSize(int width, int height)
{
    CheckSize(width, height);
    if (width == 0 || height == 0) width = height = 0;
    FBits.assign(static_cast<size_t>(width) * height, 0);
    FWidth = width;
    FHeight = height;
}

void TByteMap::Clear(uint8_t value) { std::fill(FBits.begin(), FBits.end(), value); }
