#pragma once
// Windows bitmap files in and out of a 32-bit bitmap: what the original platform's bitmap objects read and
// wrote. 32-bit files keep their fourth byte as alpha; files of other depths load opaque.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Bitmap32.h"

inline constexpr const char* kInvalidBitmapText = "Bitmap image is not valid";

// An uncompressed bottom-up file with a 40-byte info header and rows padded to four bytes. bitsPerPixel 16
// writes 5-5-5 colour (the top three bits of each channel are lost); 24 writes blue, green and red; 32 writes
// blue, green, red and alpha.
std::vector<uint8_t> EncodeBmp(const TBitmap32& bitmap, int bitsPerPixel);
// The same file in pieces, for a writer that has the picture's rows a few at a time: the headers, then
// the rows from the bottom one up, each BmpRowBytes long (padding included) from EncodeBmpRow.
// dotsPerMetre is the resolution the file declares (0 for none).
std::vector<uint8_t> BmpHeaders(int width, int height, int bitsPerPixel, uint32_t dotsPerMetre = 0);
size_t BmpRowBytes(int width, int bitsPerPixel);
void EncodeBmpRow(const TColor32* source, int width, int bitsPerPixel, uint8_t* out);

enum class TBmpEmptyAlpha {
    Keep,    // a 32-bit file's fourth byte is alpha, whatever it holds
    Opaque,  // a 32-bit uncompressed file whose fourth bytes are all 0 never had alpha: load it opaque
};

// Reads uncompressed 1, 4, 8, 16, 24 and 32-bit files, run-length 4 and 8-bit files and 16 and 32-bit
// bit-field files, bottom-up or top-down, with a core, info or later header. Anything else, or a size, offset
// or count that does not fit the bytes, raises EFormatError(kInvalidBitmapText) and leaves the bitmap as it
// was.
void DecodeBmp(std::span<const uint8_t> bytes, TBitmap32& bitmap,
               TBmpEmptyAlpha emptyAlpha = TBmpEmptyAlpha::Keep);
