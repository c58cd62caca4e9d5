/*
 * Builds small BMP files field by field and checks the codec's encoded layout and its decoding of
 * the uncompressed, palette, bit-field, core-header and run-length variants into top-row-first
 * pixels. It also checks that malformed files are refused with kInvalidBitmapText. BuildBmp writes
 * the 14-byte file header, then the chosen header, then extra and rows exactly as given, so each
 * case controls every byte. A refused decode must leave the target bitmap as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/BinaryIO.h"
#include "platform/BmpCodec.h"
#include "platform/Exceptions.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file assembled field by field: the info header (or a 12-byte core header), an optional palette or
// masks, then the rows exactly as given.
struct BmpFields {
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bpp = 24;
    uint32_t compression = 0;
    // 40 writes the full info header; 12 switches to the core header, whose width and height are
    // 16-bit.
    uint32_t headerSize = 40;
    Bytes extra;  // palette entries or masks after the header
    Bytes rows;
};

Bytes BuildBmp(const BmpFields& s)
{
    Bytes file;
    TBinaryWriter w(file);
    // Pixel data starts after the 14-byte file header, the header and extra. With a 40-byte header
    // and two palette entries (8 bytes) it is 14 + 40 + 8 = 62.
    const uint32_t offset = 14 + s.headerSize + static_cast<uint32_t>(s.extra.size());
    w.WriteU16(0x4D42);
    w.WriteU32(offset + static_cast<uint32_t>(s.rows.size()));
    w.WriteU32(0);
    w.WriteU32(offset);
    w.WriteU32(s.headerSize);
    // The core header is its size plus four 16-bit fields: 4 + 2 + 2 + 2 + 2 = 12 bytes.
    if (s.headerSize == 12) {
        w.WriteU16(static_cast<uint16_t>(s.width));
        w.WriteU16(static_cast<uint16_t>(s.height));
        w.WriteU16(1);
        w.WriteU16(s.bpp);
    } else {
        w.WriteI32(s.width);
        w.WriteI32(s.height);
        w.WriteU16(1);
        w.WriteU16(s.bpp);
        w.WriteU32(s.compression);
        // The fields written so far fill 20 bytes of the header (size, width, height, planes,
        // depth, compression), so the rest is zero-filled: 20 zeros for a 40-byte header.
        w.WriteZeros(s.headerSize - 20);
        // Offset 46 lies 32 bytes into the info header. Every 4 bytes of extra count as one
        // palette entry, so 8 bytes give 2 colours.
        if (s.bpp <= 8) w.PatchU32(46, static_cast<uint32_t>(s.extra.size() / 4));  // colours used
    }
    w.WriteBytes(s.extra);
    w.WriteBytes(s.rows);
    return file;
}

TEST(BmpCodec, EncodesTheFileLayout)
{
    TBitmap32 b(1, 2);
    b.Pixel(0, 0) = 0x80112233;  // top row
    b.Pixel(0, 1) = 0xFF445566;
    const Bytes bmp24 = EncodeBmp(b, 24);
    // One 3-byte pixel padded to 4 per row, over two rows, makes 8 pixel bytes after the 54-byte
    // header, so the stored file size is 62.
    ASSERT_EQ(bmp24.size(), 54u + 8);
    EXPECT_EQ(LoadLE32(&bmp24[2]), 62u);
    EXPECT_EQ(LoadLE32(&bmp24[10]), 54u);
    EXPECT_EQ(LoadLE16(&bmp24[28]), 24);
    // Bottom-up rows, blue first, padded to four bytes.
    EXPECT_EQ(Bytes(bmp24.begin() + 54, bmp24.end()), (Bytes{0x66, 0x55, 0x44, 0, 0x33, 0x22, 0x11, 0}));

    const Bytes bmp32 = EncodeBmp(b, 32);
    EXPECT_EQ(Bytes(bmp32.begin() + 54, bmp32.end()),
              (Bytes{0x66, 0x55, 0x44, 0xFF, 0x33, 0x22, 0x11, 0x80}));
    EXPECT_TRUE(EncodeBmp(TBitmap32(), 24).empty());
}

TEST(BmpCodec, DecodesTheCommonVariants)
{
    struct Case {
        const char* name;
        BmpFields fields;
        std::vector<TColor32> pixels;  // top row first
    };
    // Each row holds whole pixels followed by padding to a multiple of four. A negative height
    // stores the rows top-down, so the two 24-bit cases give the same rows in swapped order.
    const Case cases[] = {
        {"24-bit bottom-up",
         {2, 2, 24, 0, 40, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
         {0xFF090807, 0xFF0C0B0A, 0xFF030201, 0xFF060504}},
        {"24-bit top-down",
         {2, -2, 24, 0, 40, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
         {0xFF030201, 0xFF060504, 0xFF090807, 0xFF0C0B0A}},
        {"32-bit keeps alpha", {1, 1, 32, 0, 40, {}, {1, 2, 3, 0x40}}, {0x40030201}},
        {"8-bit palette",
         {3, 1, 8, 0, 40, {10, 20, 30, 0, 40, 50, 60, 0}, {1, 0, 1, 0}},
         {0xFF3C3228, 0xFF1E140A, 0xFF3C3228}},
        {"1-bit, first pixel in the top bit",
         {3, 1, 1, 0, 40, {0, 0, 0, 0, 255, 255, 255, 0}, {0xA0, 0, 0, 0}},
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        {"4-bit", {2, 1, 4, 0, 40, {1, 1, 1, 0, 2, 2, 2, 0}, {0x10, 0, 0, 0}}, {0xFF020202, 0xFF010101}},
        {"16-bit 5-5-5", {1, 1, 16, 0, 40, {}, {0x1F, 0x7C, 0, 0}}, {0xFFFF00FF}},
        {"core header", {1, 1, 24, 0, 12, {}, {9, 8, 7, 0}}, {0xFF070809}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap32 b;
        DecodeBmp(BuildBmp(c.fields), b);
        ASSERT_EQ(static_cast<size_t>(b.PixelCount()), c.pixels.size()) << c.name;
        for (size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(b.Pixels()[i], c.pixels[i]) << c.name << " " << i;
    }
}

TEST(BmpCodec, DecodesBitFields)
{
    // A 40-byte header keeps the three masks after itself; 565 green takes six bits.
    BmpFields s{1, 1, 16, 3, 40, {}, {0xE0, 0x07, 0, 0}};
    // The three masks go into extra so that they follow the 40-byte header, and compression 3
    // makes the decoder use them.
    TBinaryWriter w(s.extra);
    w.WriteU32(0xF800);
    w.WriteU32(0x07E0);
    w.WriteU32(0x001F);
    TBitmap32 b;
    DecodeBmp(BuildBmp(s), b);
    // The stored pixel sets exactly the six green bits, which widen to 0xFF while red and blue
    // stay zero.
    EXPECT_EQ(b.Pixel(0, 0), 0xFF00FF00u);
}

TEST(BmpCodec, RoundTrips32Bit)
{
    TBitmap32 b(3, 5);
    // The multiplier gives every pixel a distinct value whose alpha is below 0xFF, so the 32-bit
    // round trip must keep alpha as well as colour.
    for (int i = 0; i < 15; ++i) b.Pixels()[i] = 0x01020304u * static_cast<TColor32>(i + 1);
    TBitmap32 loaded;
    DecodeBmp(EncodeBmp(b, 32), loaded);
    EXPECT_TRUE(std::equal(b.Pixels().begin(), b.Pixels().end(), loaded.Pixels().begin()));
}

TEST(BmpCodec, RefusesBadFiles)
{
    const Bytes good = BuildBmp({2, 2, 24, 0, 40, {}, Bytes(16, 1)});
    // Copies the valid file and overwrites bytes at a file offset, so each case differs from a
    // decodable file in one field.
    auto patched = [&](size_t at, Bytes bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"no signature", patched(0, {'X'})},
        {"rows cut short", Bytes(good.begin(), good.end() - 1)},
        {"pixel offset past the end", patched(10, {0xFF, 0xFF})},
        {"width 0", patched(18, {0, 0, 0, 0})},
        {"huge size", patched(18, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"depth 7", patched(28, {7})},
        {"run-length compression", patched(30, {1})},
        {"header size 20", patched(14, {20})},
        {"palette of 1000 colours", BuildBmp({1, 1, 8, 0, 40, {1, 2, 3, 0}, {0, 0, 0, 0}})},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        Bytes file = c.file;
        // BuildBmp would count the single entry given as the colours used, so 1000 is stored
        // afterwards, claiming far more palette than the file holds.
        if (std::string_view(c.name) == "palette of 1000 colours") StoreLE32(&file[46], 1000);
        // The bitmap holds a known pixel so the check below can show that a refused file leaves it
        // untouched.
        TBitmap32 b(1, 1);
        b.Pixel(0, 0) = 0x12345678;
        try {
            DecodeBmp(file, b);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EFormatError& e) {
            EXPECT_STREQ(e.what(), kInvalidBitmapText) << c.name;
        }
        EXPECT_EQ(b.Pixel(0, 0), 0x12345678u) << c.name;
    }
}

}  // namespace

namespace {

TEST(BmpCodec, DecodesRunLengthFiles)
{
    const Bytes palette = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0};  // black, white, red
    struct Case {
        const char* name;
        uint16_t bpp;
        uint32_t compression;
        Bytes data;
        std::vector<TColor32> pixels;  // 4 x 2, top row first
    };
    const TColor32 K = 0xFF000000, W = 0xFFFFFFFF, R = 0xFFFF0000;
    // Each stream decodes into a 4 x 2 bitmap. The stream fills the bottom row first, while the
    // expected pixels list the top row first.
    const Case cases[] = {
        {"8-bit runs and a literal",
         8,
         1,
         {4, 1, 0, 0, 0, 4, 2, 0, 1, 2, 0, 1},  // bottom row white; top row a literal of four
         {R, K, W, R, W, W, W, W}},
        {"8-bit delta skips pixels", 8, 1, {1, 2, 0, 2, 2, 1, 1, 2, 0, 1}, {K, K, K, R, R, K, K, K}},
        {"4-bit runs alternate nibbles", 4, 2, {4, 0x12, 0, 0, 3, 0x22, 0, 1}, {R, R, R, K, W, R, W, R}},
        {"run past the right edge is clipped", 8, 1, {9, 2, 0, 0, 4, 1, 0, 1}, {W, W, W, W, R, R, R, R}},
        {"no end of picture", 8, 1, {4, 1, 0, 0, 4, 2}, {R, R, R, R, W, W, W, W}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap32 b;
        DecodeBmp(BuildBmp({4, 2, c.bpp, c.compression, 40, palette, c.data}), b);
        ASSERT_EQ(b.Width(), 4);
        for (size_t i = 0; i < c.pixels.size(); ++i) EXPECT_EQ(b.Pixels()[i], c.pixels[i]) << i;
    }
    // A literal run that promises more bytes than the file holds.
    TBitmap32 b;
    // Four literal bytes are promised but only one follows, so the decoder must throw rather than
    // read past the data.
    EXPECT_THROW(DecodeBmp(BuildBmp({4, 2, 8, 1, 40, palette, {0, 4, 1}}), b), EFormatError);
    // Run-length rows are bottom-up only.
    EXPECT_THROW(DecodeBmp(BuildBmp({4, -2, 8, 1, 40, palette, {4, 1, 0, 1}}), b), EFormatError);
}

TEST(BmpCodec, PaletteLongerThanTheDepthIsSkipped)
{
    // A 1-bit file that lists four colours: only the first two can be used.
    const Bytes palette = {0, 0, 0, 0, 255, 255, 255, 0, 1, 2, 3, 0, 4, 5, 6, 0};
    TBitmap32 b;
    DecodeBmp(BuildBmp({2, 1, 1, 0, 40, palette, {0x40, 0, 0, 0}}), b);
    EXPECT_EQ(b.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(b.Pixel(1, 0), 0xFFFFFFFFu);
}

TEST(BmpCodec, EmptyAlphaIsOpaqueOnlyWhenAsked)
{
    // Every stored alpha byte is zero: the default decode keeps that as transparent, and
    // TBmpEmptyAlpha::Opaque turns it to 0xFF.
    const Bytes file = BuildBmp({2, 1, 32, 0, 40, {}, {1, 2, 3, 0, 4, 5, 6, 0}});
    TBitmap32 kept, opaque;
    DecodeBmp(file, kept);
    DecodeBmp(file, opaque, TBmpEmptyAlpha::Opaque);
    EXPECT_EQ(kept.Pixel(0, 0), 0x00030201u);
    EXPECT_EQ(opaque.Pixel(0, 0), 0xFF030201u);
    // One alpha byte set: the file has alpha, and keeps it.
    TBitmap32 some;
    DecodeBmp(BuildBmp({2, 1, 32, 0, 40, {}, {1, 2, 3, 0, 4, 5, 6, 9}}), some, TBmpEmptyAlpha::Opaque);
    EXPECT_EQ(some.Pixel(0, 0), 0x00030201u);
}

TEST(BmpCodec, Writes16BitAsFiveBitsPerChannel)
{
    TBitmap32 b(1, 1);
    b.Pixel(0, 0) = 0x80FF8008;  // alpha is dropped, each channel keeps its top five bits
    const Bytes bmp = EncodeBmp(b, 16);
    EXPECT_EQ(LoadLE16(&bmp[28]), 16);
    // Each channel keeps its top five bits with red at bit 10, so red 0xFF gives 0x1F << 10 =
    // 0x7C00, green 0x80 gives 0x10 << 5 and blue 0x08 gives 0x01.
    EXPECT_EQ(LoadLE16(&bmp[54]), 0x7C00 | 0x10 << 5 | 0x01);
    TBitmap32 back;
    DecodeBmp(bmp, back);
    // Reading back widens each five-bit value and makes the pixel opaque: green 0x10 returns as
    // 0x84 rather than 0x80, red as 0xFF and blue as 0x08.
    EXPECT_EQ(back.Pixel(0, 0), 0xFFFF8408u);
}

}  // namespace
