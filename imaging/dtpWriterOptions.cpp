/*
 * The process-wide writer settings hold zero or '\0' until an export sets them. Current copies
 * each one into a TImageWriterOptions, and ConfigureWriter hands those values to whichever raster
 * formats the writer is, mapping raw values through EffectiveJpegQuality and BmpBitsPerPixel.
 */
#include "imaging/dtpWriterOptions.h"

#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpRasterIco.h"
#include "imaging/dtpRasterPNG.h"

std::atomic<int32_t> JpegQuality{0};
std::atomic<int32_t> BmpPixelFormat{0};
std::atomic<char> PngInterlace{'\0'};
std::atomic<int32_t> IconWidth{0};
std::atomic<int32_t> IconHeight{0};

int32_t EffectiveJpegQuality(int32_t quality)
{
    // The initial 0 thus writes at kDefaultJpegQuality.
    return quality >= 1 && quality <= 100 ? quality : kDefaultJpegQuality;
}

int BmpBitsPerPixel(int32_t pixelFormat)
{
    switch (pixelFormat) {
        case 5:
            return 16;
        case 6:
            return 24;
        default:
            return 32;
    }
}

TImageWriterOptions TImageWriterOptions::Current()
{
    TImageWriterOptions options;
    options.JpegQuality = ::JpegQuality.load();
    options.BmpPixelFormat = ::BmpPixelFormat.load();
    // Only 'Y' turns interlacing on; 'N' and the initial '\0' both leave it off.
    options.PngInterlace = ::PngInterlace.load() == 'Y';
    options.IconWidth = ::IconWidth.load();
    options.IconHeight = ::IconHeight.load();
    return options;
}

void ConfigureWriter(TdtpRaster& raster, const TImageWriterOptions& options)
{
    // Separate checks, so a raster that is several of these types receives each setting.
    if (auto* bmp = dynamic_cast<TdtpBmpFormat*>(&raster))
        bmp->BitsPerPixel = BmpBitsPerPixel(options.BmpPixelFormat);
    if (auto* jpg = dynamic_cast<TdtpJpgFormat*>(&raster))
        jpg->Quality = EffectiveJpegQuality(options.JpegQuality);
    if (auto* png = dynamic_cast<TdtpPngFormat*>(&raster)) png->Interlaced = options.PngInterlace;
    if (auto* ico = dynamic_cast<TdtpRasterIco*>(&raster)) {
        ico->IconWidth = options.IconWidth;
        ico->IconHeight = options.IconHeight;
    }
}
