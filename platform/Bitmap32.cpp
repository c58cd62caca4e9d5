#include "platform/Bitmap32.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/StretchTransfer.h"

namespace {

void CheckSize(int width, int height)
{
    if (width < 0 || height < 0 || int64_t{width} * height > TBitmap32::kMaxPixels)
        throw EFormatError("Bitmap too large");
}

}  // namespace

TBitmap32::TBitmap32(int width, int height)
{
    SetSize(width, height);
}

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

void TBitmap32::Clear(TColor32 color)
{
    std::fill(FBits.begin(), FBits.end(), color);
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
