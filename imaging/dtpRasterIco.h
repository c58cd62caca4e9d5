#pragma once
// Exports a rendered picture as a single-image Windows icon of the chosen size: a 32-bit colour image with a
// 1-bit mask. Icons are only written here; nothing reads them through the raster registry.

#include <cstdint>

#include "imaging/dtpRasterFormats.h"

// A picture stretched to an icon's size with the transparency of each pixel decided: the colour image and
// the mask of one icon.
struct TIconImage {
    TBitmap32 Color;           // transparent pixels are black with alpha 0, the others have alpha 255
    std::vector<bool> Opaque;  // one entry per pixel, top row first
};

// Stretches bitmap (nearest pixel) to width x height and decides its transparency. A picture with any pixel
// below full alpha was rendered on a transparent canvas: pixels with alpha below 128 are transparent. A fully
// opaque picture is keyed on the colour of its bottom-left pixel: every pixel of that colour is transparent.
// A size <= 0 or > 256 raises ERasterError.
TIconImage BitmapToIcon(const TBitmap32& bitmap, int32_t width, int32_t height);
// BitmapToIcon of a picture taken band by band, each held alone; a picture much taller than the icon is
// taken only at the rows the icon reads, a row at a time.
TIconImage BandsToIcon(TPictureBands& bands, int32_t width, int32_t height);
// BitmapToIcon, then the icon file.
void SaveBitmapAsIcon(TStream& stream, const TBitmap32& bitmap, int32_t width, int32_t height);
void SaveBandsAsIcon(TStream& stream, TPictureBands& bands, int32_t width, int32_t height);

class TdtpRasterIco : public TdtpRaster {
public:
    static constexpr const char* ClassName = "TdtpRasterIco";

    // IconWidth and IconHeight are the process-wide values of this moment.
    TdtpRasterIco();

    void SaveToStream(TStream& stream, TBitmap32& bitmap) override;
    bool CanSaveBands() const override { return true; }
    void SaveBandsToStream(TStream& stream, TPictureBands& bands) override;

    int32_t IconWidth = 0;
    int32_t IconHeight = 0;
};

// Adds the format to the raster registry as "Ico Files", ".ico;".
void RegisterIcoFormat();
