/*
 * Turns a picture or a BMP file into an 8-bit greyscale BMP file. BitmapToGrayscale first encodes
 * the picture as a 32-bit BMP, and BmpToGrayscale then parses that file. BmpToGrayscale checks the
 * headers and the data length, and for 8-bit sources maps each palette entry to a grey level. It
 * writes a new file whose palette is the 256 greys, so each output pixel byte is its own grey
 * level.
 */
#include "imaging/BmpGrD12.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/BmpCodec.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
// 14 + 40 + 256 * 4 = 1078: the pixels follow both headers and a palette of 256 four-byte entries.
constexpr uint32_t kGreyDataOffset = kFileHeaderSize + kInfoHeaderSize + 256 * 4;  // 1078
constexpr uint32_t kPixelsPerMetre = 96;

uint16_t U16(std::span<const uint8_t> b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

uint32_t U32(std::span<const uint8_t> b, size_t at)
{
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint8_t Grey(uint32_t r, uint32_t g, uint32_t b)
{
    // The weights add up to 256, so white gives 255 * 256 >> 8 = 255 and the result always fits a
    // byte.
    return static_cast<uint8_t>((77 * r + 151 * g + 28 * b) >> 8);
}

uint64_t RowBytes(uint64_t bits, uint64_t width)
{
    // Rows are padded to a multiple of 4 bytes, e.g. 24 bits at width 5 gives (120 + 31) / 32 * 4
    // = 16 bytes.
    return (bits * width + 31) / 32 * 4;
}

}  // namespace

bool BitmapToGrayscale(const TBitmap32& source, std::vector<uint8_t>& target)
{
    if (source.Empty()) return false;
    return BmpToGrayscale(EncodeBmp(source, 32), target);
}

bool BmpToGrayscale(std::span<const uint8_t> bmp, std::vector<uint8_t>& target)
{
    if (bmp.size() < kFileHeaderSize + kInfoHeaderSize || bmp[0] != 'B' || bmp[1] != 'M') return false;
    // Offset 14 must hold a 40-byte info header, and the compression field at offset 30 must be 0.
    if (U32(bmp, 14) != kInfoHeaderSize || U32(bmp, 30) != 0) return false;
    const uint16_t bits = U16(bmp, 28);
    if (bits != 8 && bits != 24 && bits != 32) return false;
    const auto width = static_cast<int32_t>(U32(bmp, 18));
    const auto height = static_cast<int32_t>(U32(bmp, 22));
    // INT32_MIN is refused because std::abs of it overflows; a negative (top-down) height is
    // copied unchanged, so the row order stays the same.
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    const uint64_t rows = static_cast<uint64_t>(std::abs(height));
    const uint32_t colorsUsed = U32(bmp, 46);

    // Colour depths above 8 bits may still carry a colour table before the pixels; it is skipped.
    uint64_t dataStart = U32(bmp, 10);
    if (bits > 8) dataStart += uint64_t{colorsUsed} * 4;
    const uint64_t sourceRow = RowBytes(bits, static_cast<uint64_t>(width));
    // The first test keeps bmp.size() - dataStart from wrapping below zero.
    if (dataStart > bmp.size() || sourceRow * rows > bmp.size() - dataStart) return false;

    uint8_t paletteGrey[256] = {};
    if (bits == 8) {
        // A count of 0, or one above 256, means a full 256-entry table.
        const uint64_t entries = colorsUsed == 0 || colorsUsed > 256 ? 256 : colorsUsed;
        const size_t paletteAt = kFileHeaderSize + kInfoHeaderSize;
        // Entries the file lacks stay black.
        const uint64_t present = std::min<uint64_t>(entries, (bmp.size() - paletteAt) / 4);
        for (size_t i = 0; i < present; ++i) {
            const uint8_t* q = bmp.data() + paletteAt + 4 * i;
            paletteGrey[i] = Grey(q[2], q[1], q[0]);
        }
    }

    const uint64_t greyRow = RowBytes(8, static_cast<uint64_t>(width));
    const uint64_t fileSize = greyRow * rows + kGreyDataOffset;
    // The BMP size field holds only 32 bits.
    if (fileSize > UINT32_MAX) return false;
    std::vector<uint8_t> out;
    out.reserve(fileSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(fileSize));
    Put32(out, 0);
    Put32(out, kGreyDataOffset);
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);  // no compression
    Put32(out, 0);  // image size
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 0);  // colours used
    Put32(out, 0);  // colours important
    // Entry i is (i, i, i, 0), e.g. 0x80 gives 0x00808080, so an index equals its grey level.
    for (uint32_t i = 0; i < 256; ++i) Put32(out, i * 0x010101u);
    // Resizing zero-fills the row padding that the loop never writes.
    out.resize(fileSize);

    const size_t bytesPerPixel = bits / 8;
    for (uint64_t y = 0; y < rows; ++y) {
        const uint8_t* in = bmp.data() + dataStart + y * sourceRow;
        uint8_t* grey = out.data() + kGreyDataOffset + y * greyRow;
        // 8-bit pixels go through paletteGrey; deeper pixels are read in blue, green, red order.
        for (int32_t x = 0; x < width; ++x, in += bytesPerPixel)
            grey[x] = bits == 8 ? paletteGrey[*in] : Grey(in[2], in[1], in[0]);
    }
    // target changes only here, so every failure above leaves it untouched.
    target = std::move(out);
    return true;
}
