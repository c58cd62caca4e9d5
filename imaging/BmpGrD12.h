#pragma once
// The greyscale output of the export: a picture turned into an 8-bit Windows bitmap with a grey palette.
// Callers that run it from the user interface show the busy cursor themselves.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Bitmap32.h"

// Writes source as a 32-bit BMP and converts that; see BmpToGrayscale.
bool BitmapToGrayscale(const TBitmap32& source, std::vector<uint8_t>& target);

// Converts an uncompressed 8, 24 or 32-bit BMP file with a 40-byte information header into an 8-bit BMP file
// whose palette is the 256 grey levels, grey = (77 R + 151 G + 28 B) shr 8, rows in the source's order.
// Anything else, or a file too short for its rows, returns false and leaves target as it was.
bool BmpToGrayscale(std::span<const uint8_t> bmp, std::vector<uint8_t>& target);
