#pragma once
// PNG pictures: read through libpng; written through libpng when interlaced, else band by band with
// libdeflate.

#include <string>

#include "imaging/dtpRasterFormats.h"

class TdtpPngFormat : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TdtpPngFormat";

    // Every colour type and depth loads as 8-bit ARGB; the transparency of an alpha channel, of a transparent
    // palette entry and of a transparent colour is kept. 16-bit samples keep their high byte. Gamma is not
    // applied.
    void LoadFromStream(TStream& stream, TBitmap32& bitmap, TPoint& maxSize, int pageIndex) override;
    // 8-bit RGB with alpha, deflated at level 9; a picture whose every pixel is opaque goes without the alpha
    // channel (RGB), which reads back as the same opaque pixels.
    void SaveToStream(TStream& stream, TBitmap32& bitmap) override;
    // A plain file is written band by band; an interlaced one keeps the bands aside (TPictureSpool) and
    // reads each pass's rows back.
    bool CanSaveBands() const override { return true; }
    void SaveBandsToStream(TStream& stream, TPictureBands& bands) override;

    // Only an export that asks for it writes an interlaced file.
    bool Interlaced = false;
};

// Reads a PNG file for a thumbnail: the colours are the picture drawn over white, the alpha is the picture's.
void LoadPngFile(const std::string& fileName, TBitmap32& bitmap);

// Adds the format to the raster registry as "Portable Network Graphics", ".png;.pwt;.pww;".
void RegisterPngFormat();
