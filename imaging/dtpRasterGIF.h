#pragma once
// GIF pictures through giflib, with a palette quantiser of our own for writing.

#include <cstdint>

#include "imaging/dtpRasterFormats.h"
#include "platform/Colors.h"

class TdtpGifFormat : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TdtpGifFormat";

    // Reads the first frame onto the logical screen: alpha 255 where the frame has a pixel, transparent black
    // where the frame is transparent or does not reach.
    void LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex) override;
    // One frame with a palette of at most 256 colours (Floyd-Steinberg dithered when the picture has more).
    // Pixels with alpha below AlphaThreshold become transparent through a palette index of their own, so no
    // visible colour is given up for transparency.
    void SaveToStream(TStream& stream, TBitmap32& bitmap) override;
    // The same file; a picture of several bands is kept aside in a temporary file, since its colours are
    // counted before any row is encoded.
    bool CanSaveBands() const override { return true; }
    void SaveBandsToStream(TStream& stream, TPictureBands& bands) override;

    uint8_t AlphaThreshold = 32;
    // Colour of the transparent palette entry, which viewers without transparency show.
    TColor TransparentColor = MakeTColor(0);
};

// Adds the format to the raster registry as "Compuserve GIF", ".gif;".
void RegisterGifFormat();
