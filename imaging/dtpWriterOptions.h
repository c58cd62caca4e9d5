#pragma once
// The image-writer options: process-wide values the export commands set before a picture is written. They are
// atomics because the resource thread may create a writer while the user interface changes them.
//
// Only the JPEG quality and the icon size reach the generic writers. The BMP depth and PNG interlacing apply
// to the export that chose them, which passes them explicitly (ConfigureWriter); pictures the document
// re-encodes keep the lossless defaults (32-bit BMP, non-interlaced PNG).

#include <atomic>
#include <cstdint>

class TdtpRaster;

// Compression quality 1-100 of written JPEG files; anything else writes at kDefaultJpegQuality.
extern std::atomic<int32_t> JpegQuality;
// 5, 6 or 7 for a 16, 24 or 32-bit BMP export.
extern std::atomic<int32_t> BmpPixelFormat;
// 'Y' or 'N' for an interlaced or plain PNG export ('\0' until an export sets it).
extern std::atomic<char> PngInterlace;
// Size of written icons.
extern std::atomic<int32_t> IconWidth;
extern std::atomic<int32_t> IconHeight;

inline constexpr int32_t kDefaultJpegQuality = 80;

// The JPEG quality to write at: the value itself when it lies in 1..100, else kDefaultJpegQuality.
int32_t EffectiveJpegQuality(int32_t quality);
// The bits per pixel of a BmpPixelFormat value: 16, 24 or 32 (anything unknown writes 32).
int BmpBitsPerPixel(int32_t pixelFormat);

// One export's choices, taken together so that a change in the middle of a save cannot mix two exports.
struct TImageWriterOptions {
    int32_t JpegQuality = kDefaultJpegQuality;
    int32_t BmpPixelFormat = 7;
    bool PngInterlace = false;
    int32_t IconWidth = 0;
    int32_t IconHeight = 0;

    // The process-wide values as they stand now.
    static TImageWriterOptions Current();
};

// Gives a writer the choices of one export: the BMP depth, PNG interlacing, JPEG quality and icon size, each
// to the format that uses it. Other formats are left as they are.
void ConfigureWriter(TdtpRaster& raster, const TImageWriterOptions& options);
