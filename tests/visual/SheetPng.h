/*
 * Writes a TBitmap32 to a file as an 8-bit RGBA PNG with libpng, one scan line at a time. It
 * returns false if the file can't be opened, libpng can't start or signals an error, or the final
 * close fails.
 */
#pragma once
// Writes a drawing sheet as an 8-bit RGBA PNG for a person to look at.

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/Bitmap32.h"

inline bool WritePng(const TBitmap32& bitmap, const char* path)
{
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // If libpng reports an error it jumps back here, and this branch frees the write structures
    // and closes the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, bitmap.Width(), bitmap.Height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One reused buffer of four bytes per pixel for each row.
    std::vector<png_byte> row(static_cast<size_t>(bitmap.Width()) * 4);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TColor32* line = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            // Splits each TColor32 into the red, green, blue and alpha bytes that PNG expects.
            row[x * 4 + 0] = RedComponent(line[x]);
            row[x * 4 + 1] = GreenComponent(line[x]);
            row[x * 4 + 2] = BlueComponent(line[x]);
            row[x * 4 + 3] = AlphaComponent(line[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered data, so a failed flush also makes the result false.
    return std::fclose(file) == 0;
}
