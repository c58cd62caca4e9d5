/*
 * Reads and writes BMP files for TBitmap32. Decoding runs ReadLayout, which checks the headers,
 * reads the palette, tests the sizes against the remaining bytes and leaves the reader at the
 * pixel data. Run-length files then go through ExpandRuns and the palette. Other files go through
 * DecodeRow, one stored row at a time, with rows flipped unless the file is top-down. Every read
 * and check comes before the bitmap is resized, so a refused file leaves it untouched. Encoding
 * writes BmpHeaders and then each row, bottom one first, through EncodeBmpRow, which streaming
 * writers can also call piece by piece.
 */
#include "platform/BmpCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "platform/BinaryIO.h"

namespace {

constexpr uint16_t kBmpSignature = 0x4D42;  // "BM"
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// Rows are padded to a multiple of 32 bits: width 3 at 24 bits gives (72 + 31) / 32 x 4 = 12
// bytes; width 5 at 1 bit gives 4.
uint64_t RowStride(uint64_t width, unsigned bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// One colour component picked out by a bit-field mask and widened (or narrowed) to eight bits.
struct TMaskChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    // Shift is the position of the mask's lowest set bit and Bits its number of set bits; a zero
    // mask leaves both 0, which marks the channel as missing.
    explicit TMaskChannel(uint32_t mask) : Mask(mask)
    {
        if (!mask) return;
        Shift = std::countr_zero(mask);
        Bits = std::popcount(mask);
    }
    // Wider fields keep their top eight bits; narrower ones are scaled to 0..255 with rounding,
    // e.g. 5 bits: 31 gives (7905 + 15) / 31 = 255 and 16 gives 132. A missing channel yields the
    // caller's default.
    uint8_t Extract(uint32_t pixel, uint8_t missing) const
    {
        if (!Bits) return missing;
        const uint32_t v = (pixel & Mask) >> Shift;
        if (Bits >= 8) return static_cast<uint8_t>(v >> (Bits - 8));
        const uint32_t max = (uint32_t{1} << Bits) - 1;
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

// After ReadLayout, Height is always positive, TopDown keeps the sign the file gave, and Palette
// holds exactly 2^depth entries for depths up to 8.
struct TBmpLayout {
    int32_t Width = 0;
    int32_t Height = 0;
    bool TopDown = false;
    unsigned BitsPerPixel = 0;
    uint32_t Compression = kBiRgb;
    std::array<uint32_t, 4> Masks{};  // red, green, blue, alpha
    std::vector<TColor32> Palette;
};

TBmpLayout ReadLayout(TBinaryReader& r)
{
    TBmpLayout l;
    r.Require(r.ReadU16() == kBmpSignature);
    // Skips the file size and the two reserved words.
    r.Skip(8);
    const uint32_t dataOffset = r.ReadU32();
    const uint32_t headerSize = r.ReadU32();
    uint32_t colorsUsed = 0;
    size_t paletteEntrySize = 4;
    int64_t height = 0;
    // The core header has 16-bit unsigned sizes and three-byte palette entries, and it has no
    // compression field.
    if (headerSize == kCoreHeaderSize) {
        l.Width = r.ReadU16();
        height = r.ReadU16();
        r.Skip(2);
        l.BitsPerPixel = r.ReadU16();
        paletteEntrySize = 3;
    } else {
        r.Require(headerSize >= kInfoHeaderSize);
        l.Width = r.ReadI32();
        height = r.ReadI32();
        r.Skip(2);
        l.BitsPerPixel = r.ReadU16();
        l.Compression = r.ReadU32();
        r.Skip(12);
        colorsUsed = r.ReadU32();
        r.Skip(4);
        // Later headers carry the masks inside; the info header keeps them right after itself.
        const bool alphaFields = l.Compression == kBiAlphaBitfields;
        // Header 56 and later holds an alpha mask. The alpha bit-field compression also implies
        // four masks and is treated as plain bit-fields from here on.
        const size_t maskCount = headerSize >= 56 || alphaFields ? 4 : 3;
        if (alphaFields) l.Compression = kBiBitfields;
        if (l.Compression == kBiBitfields || headerSize >= 52) {
            for (size_t i = 0; i < maskCount; ++i) l.Masks[i] = r.ReadU32();
        }
        const size_t headerEnd = kFileHeaderSize + headerSize;
        // Jumps over whatever a longer header holds beyond the fields read, but never moves
        // backwards.
        r.Seek(std::max<size_t>(r.Position(), headerEnd));
        // With a bare info header, the masks sit after it, so the palette or data starts 12 or 16
        // bytes later.
        if (l.Compression == kBiBitfields && headerSize == kInfoHeaderSize) r.Seek(headerEnd + 4 * maskCount);
    }
    l.TopDown = height < 0;
    height = height < 0 ? -height : height;
    // Negating a height of INT32_MIN gives 2^31, which this check refuses.
    r.Require(l.Width > 0 && height > 0 && height <= INT32_MAX);
    l.Height = static_cast<int32_t>(height);
    r.Require(int64_t{l.Width} * l.Height <= TBitmap32::kMaxPixels);

    const unsigned bpp = l.BitsPerPixel;
    const bool plain =
        l.Compression == kBiRgb && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32);
    const bool fields = l.Compression == kBiBitfields && (bpp == 16 || bpp == 32);
    // Run-length rows are stored bottom-up only.
    const bool runs =
        !l.TopDown && ((l.Compression == kBiRle8 && bpp == 8) || (l.Compression == kBiRle4 && bpp == 4));
    r.Require(plain || fields || runs);
    // Plain 16-bit pixels are 5-5-5 with no alpha, decoded through the mask path like bit-field
    // files.
    if (l.Compression == kBiRgb && bpp == 16) l.Masks = {0x7C00, 0x03E0, 0x001F, 0};

    if (bpp <= 8) {
        // colorsUsed 0 means a full palette for the depth. More than 256 entries is refused.
        const uint32_t entries = colorsUsed ? colorsUsed : (1u << bpp);
        r.Require(entries <= 256);
        // A file may list more colours than its depth can index; the extra entries are never used.
        l.Palette.assign(size_t{1} << bpp, 0xFF000000u);
        for (uint32_t i = 0; i < entries; ++i) {
            const auto e = r.ReadBytes(paletteEntrySize);
            if (i < l.Palette.size())
                l.Palette[i] = 0xFF000000u | TColor32{e[2]} << 16 | TColor32{e[1]} << 8 | e[0];
        }
    }
    r.Seek(dataOffset);
    // Every stored row must fit in the remaining bytes. Run-length data has its own check in
    // ExpandRuns.
    if (!runs) r.Require(RowStride(static_cast<uint64_t>(l.Width), bpp) * l.Height <= r.Remaining());
    return l;
}

// out must hold Width pixels and row one full stored row.
void DecodeRow(const TBmpLayout& l, const uint8_t* row, TColor32* out)
{
    const int w = l.Width;
    switch (l.BitsPerPixel) {
        case 1:
        case 4:
        case 8: {
            const unsigned bpp = l.BitsPerPixel;
            const unsigned perByte = 8 / bpp;
            const unsigned mask = (1u << bpp) - 1;
            for (int x = 0; x < w; ++x) {
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 uses shift 4 and x
                // = 1 shift 0 of byte 0.
                const unsigned shift = 8 - bpp * (1 + static_cast<unsigned>(x) % perByte);
                out[x] = l.Palette[(row[static_cast<unsigned>(x) / perByte] >> shift) & mask];
            }
            return;
        }
        case 24:
            for (int x = 0; x < w; ++x, row += 3)
                out[x] = 0xFF000000u | TColor32{row[2]} << 16 | TColor32{row[1]} << 8 | row[0];
            return;
        case 32:
            if (l.Compression == kBiRgb) {
                // Little-endian words turn the stored blue, green, red, alpha bytes straight into
                // ARGB.
                for (int x = 0; x < w; ++x, row += 4) out[x] = LoadLE32(row);
                return;
            }
            break;
        default:
            break;
    }
    // 16-bit files and 32-bit bit-field files land here. Without an alpha mask pixels are opaque.
    const TMaskChannel red(l.Masks[0]), green(l.Masks[1]), blue(l.Masks[2]), alpha(l.Masks[3]);
    const size_t step = l.BitsPerPixel / 8;
    for (int x = 0; x < w; ++x, row += step) {
        const uint32_t v = step == 2 ? LoadLE16(row) : LoadLE32(row);
        out[x] = TColor32{alpha.Extract(v, 255)} << 24 | TColor32{red.Extract(v, 0)} << 16 |
                 TColor32{green.Extract(v, 0)} << 8 | blue.Extract(v, 0);
    }
}

// Expands run-length data into one palette index per pixel, bottom row first. Pixels that a delta or an early
// end of line skips keep index 0; runs past the right edge are clipped; data after the last row is ignored.
// Runs of two bytes give at most 255 pixels each; end-of-line and delta codes may skip more, but a picture
// beyond this many pixels per byte of run data cannot be meant, and is refused before it is allocated.
constexpr uint64_t kMaxRunPixelsPerByte = 128;
constexpr uint64_t kPlainRunPixels = uint64_t{2048} * 2048;

std::vector<uint8_t> ExpandRuns(const TBmpLayout& l, TBinaryReader& r)
{
    const size_t w = static_cast<size_t>(l.Width);
    const size_t h = static_cast<size_t>(l.Height);
    // With 1000 bytes left, up to max(4194304, 128000) pixels are allowed, so pictures of up to
    // 2048 x 2048 always pass this check.
    r.Require(uint64_t{w} * h <= std::max(kPlainRunPixels, uint64_t{r.Remaining()} * kMaxRunPixelsPerByte));
    std::vector<uint8_t> indexes(w * h, 0);
    const bool nibbles = l.Compression == kBiRle4;
    size_t x = 0, y = 0;
    // Writes outside the picture are dropped, yet x still advances, so a literal run past the edge
    // is still read in full.
    auto put = [&](uint8_t index) {
        if (x < w && y < h) indexes[y * w + x] = index;
        ++x;
    };
    while (y < h && !r.AtEnd()) {
        const uint8_t count = r.ReadU8();
        const uint8_t value = r.ReadU8();
        if (count > 0) {
            // Nibble runs alternate the high and the low nibble of value. The loop stops at the
            // right edge, clipping the run.
            for (unsigned i = 0; i < count && x < w; ++i)
                put(nibbles ? static_cast<uint8_t>(i % 2 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                ++y;
                break;
            case 1:  // end of picture
                return indexes;
            case 2:  // delta
                x += r.ReadU8();
                y += r.ReadU8();
                break;
            default: {  // a literal run, padded to a 16-bit boundary
                const size_t bytes = nibbles ? (value + 1u) / 2 : value;
                const auto literal = r.ReadBytes(bytes);
                for (unsigned i = 0; i < value; ++i)
                    put(nibbles ? static_cast<uint8_t>(i % 2 ? literal[i / 2] & 0x0F : literal[i / 2] >> 4)
                                : literal[i]);
                // Literals are padded to 16 bits: an 8-bit run of 3 or a 4-bit run of 5 takes 3
                // bytes plus one skipped.
                if (bytes % 2) r.Skip(1);
            }
        }
    }
    return indexes;
}

bool AllAlphaZero(const TBitmap32& bitmap)
{
    for (TColor32 c : bitmap.Pixels())
        if (c >> 24) return false;
    return true;
}

}  // namespace

// Throws for other depths. The total size must fit the 32-bit size field, else length_error.
std::vector<uint8_t> BmpHeaders(int width, int height, int bitsPerPixel, uint32_t dotsPerMetre)
{
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        throw std::invalid_argument("BMP depth must be 16, 24 or 32");
    const uint64_t stride = RowStride(static_cast<uint64_t>(width), static_cast<unsigned>(bitsPerPixel));
    const uint64_t imageSize = stride * static_cast<uint64_t>(height);
    const uint32_t dataOffset = kFileHeaderSize + kInfoHeaderSize;
    if (imageSize + dataOffset > UINT32_MAX) throw std::length_error("Bitmap too large for a BMP file");
    std::vector<uint8_t> bytes;
    TBinaryWriter out(bytes);
    out.WriteU16(kBmpSignature);
    out.WriteU32(static_cast<uint32_t>(dataOffset + imageSize));
    out.WriteU32(0);
    out.WriteU32(dataOffset);
    out.WriteU32(kInfoHeaderSize);
    out.WriteI32(width);
    out.WriteI32(height);
    // One colour plane. The eight zero bytes written last are the colours-used and
    // important-colours counts.
    out.WriteU16(1);
    out.WriteU16(static_cast<uint16_t>(bitsPerPixel));
    out.WriteU32(kBiRgb);
    out.WriteU32(static_cast<uint32_t>(imageSize));
    out.WriteU32(dotsPerMetre);
    out.WriteU32(dotsPerMetre);
    out.WriteZeros(8);
    return bytes;
}

size_t BmpRowBytes(int width, int bitsPerPixel)
{
    return static_cast<size_t>(RowStride(static_cast<uint64_t>(width), static_cast<unsigned>(bitsPerPixel)));
}

// out must hold BmpRowBytes(width, bitsPerPixel) bytes. Alpha is dropped at 16 and 24 bits.
void EncodeBmpRow(const TColor32* source, int width, int bitsPerPixel, uint8_t* out)
{
    uint8_t* row = out;
    for (int x = 0; x < width; ++x) {
        const TColor32 c = source[x];
        if (bitsPerPixel == 16) {
            // Keeps the top five bits of each channel: bits 23..19 of red go to 14..10, green's
            // 15..11 to 9..5, blue's 7..3 to 4..0.
            const uint16_t v =
                static_cast<uint16_t>((c >> 9 & 0x7C00) | (c >> 6 & 0x03E0) | (c >> 3 & 0x001F));
            *row++ = static_cast<uint8_t>(v);
            *row++ = static_cast<uint8_t>(v >> 8);
            continue;
        }
        *row++ = static_cast<uint8_t>(c);
        *row++ = static_cast<uint8_t>(c >> 8);
        *row++ = static_cast<uint8_t>(c >> 16);
        if (bitsPerPixel == 32) *row++ = static_cast<uint8_t>(c >> 24);
    }
    // Zero padding up to the stride: width 3 at 16 bits writes 6 bytes, then 2 zeros to reach 8.
    std::fill(row, out + BmpRowBytes(width, bitsPerPixel), uint8_t{0});
}

std::vector<uint8_t> EncodeBmp(const TBitmap32& bitmap, int bitsPerPixel)
{
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        throw std::invalid_argument("BMP depth must be 16, 24 or 32");
    // An empty bitmap yields no bytes at all, not a file.
    if (bitmap.Empty()) return {};
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    std::vector<uint8_t> bytes = BmpHeaders(w, h, bitsPerPixel);
    const size_t dataOffset = bytes.size();
    const size_t stride = BmpRowBytes(w, bitsPerPixel);
    bytes.resize(dataOffset + stride * static_cast<size_t>(h));
    // Screen row y is stored as file row h - 1 - y, since the file is bottom-up.
    for (int y = 0; y < h; ++y)
        EncodeBmpRow(bitmap.ScanLine(y), w, bitsPerPixel,
                     bytes.data() + dataOffset + static_cast<size_t>(h - 1 - y) * stride);
    return bytes;
}

void DecodeBmp(std::span<const uint8_t> bytes, TBitmap32& bitmap, TBmpEmptyAlpha emptyAlpha)
{
    TBinaryReader r(bytes, kInvalidBitmapText);
    const TBmpLayout l = ReadLayout(r);
    if (l.Compression == kBiRle8 || l.Compression == kBiRle4) {
        const std::vector<uint8_t> indexes = ExpandRuns(l, r);
        bitmap.SetSize(l.Width, l.Height);
        for (int y = 0; y < l.Height; ++y) {
            // Expanded indexes are bottom row first and are flipped here. Their values stay within
            // the palette's 2^depth entries.
            const uint8_t* row = indexes.data() + static_cast<size_t>(l.Height - 1 - y) * l.Width;
            TColor32* out = bitmap.ScanLine(y);
            for (int x = 0; x < l.Width; ++x) out[x] = l.Palette[row[x]];
        }
        return;
    }
    const size_t stride = RowStride(static_cast<uint64_t>(l.Width), l.BitsPerPixel);
    // The pixel data is read, and so checked, before the bitmap is resized.
    const auto data = r.ReadBytes(stride * static_cast<size_t>(l.Height));
    bitmap.SetSize(l.Width, l.Height);
    for (int y = 0; y < l.Height; ++y) {
        const int fileRow = l.TopDown ? y : l.Height - 1 - y;
        DecodeRow(l, data.data() + static_cast<size_t>(fileRow) * stride, bitmap.ScanLine(y));
    }
    // Only plain 32-bit files qualify, and only when every pixel's alpha is 0.
    if (emptyAlpha == TBmpEmptyAlpha::Opaque && l.BitsPerPixel == 32 && l.Compression == kBiRgb &&
        AllAlphaZero(bitmap)) {
        for (TColor32& c : bitmap.Pixels()) c |= 0xFF000000u;
    }
}
