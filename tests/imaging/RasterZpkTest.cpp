/*
 * Exercises the ZPK codec: a 24-byte header with signature, dimensions, frame count, five plane
 * depths and a compression byte, followed by frame data. Helpers build files through TZpkImage or
 * by hand, so tests can compare exact bytes, round-trip bitmaps, patch single header fields and
 * cut data short. The loader is checked for shrinking under a limit, page selection, other plane
 * depths, error texts on damaged input, signature sniffing that keeps the stream position, and
 * registration in the shared format list.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "imaging/Compressors.h"
#include "imaging/dtpRasterZpk.h"
#include "platform/BinaryIO.h"

namespace {

using Bytes = std::vector<uint8_t>;

TBitmap32 NoisyBitmap(int w, int h, unsigned seed)
{
    TBitmap32 b(w, h);
    std::mt19937 random(seed);
    for (auto& p : b.Pixels()) p = static_cast<TColor32>(random());
    return b;
}

Bytes SaveZpk(TBitmap32& bitmap)
{
    TMemoryStream stream;
    TZpkImage image;
    image.SaveToStream(stream, bitmap);
    return stream.Data();
}

// A zero limit here reaches TZpkImage directly and means no shrinking, unlike
// LoadBitmapFromStream, which turns it into 4000 by 4000.
TBitmap32 LoadZpk(const Bytes& bytes, TPoint maxSize = {0, 0}, int page = 0)
{
    TMemoryStream stream(bytes);
    TZpkImage image;
    TBitmap32 bitmap;
    image.LoadFromStream(stream, bitmap, maxSize, page);
    return bitmap;
}

std::string LoadError(const Bytes& bytes, TPoint maxSize = {0, 0}, int page = 0)
{
    try {
        LoadZpk(bytes, maxSize, page);
    } catch (const ERasterError& e) {
        return e.what();
    }
    return "no error";
}

// A file assembled by hand: header, then the frame as given.
Bytes ZpkFile(int32_t w, int32_t h, int32_t frames, std::array<uint8_t, 5> depths, uint8_t compression,
              const Bytes& frameData)
{
    TZpkHeader header;
    header.Width = w;
    header.Height = h;
    header.FrameCount = frames;
    header.Depth = depths;
    header.Compression = compression;
    // No frame-length prefix is added, which matches a single-frame file; multi-frame tests prefix
    // each frame themselves.
    const auto head = header.ToBytes();
    Bytes file(head.begin(), head.end());
    file.insert(file.end(), frameData.begin(), frameData.end());
    return file;
}

Bytes CompressedFrame(const Bytes& planes)
{
    Bytes frame;
    TBinaryWriter out(frame);
    // Same layout as the saver's frame: raw plane size and packed size as 32-bit integers, then
    // the packed bytes.
    const Bytes packed = CompressBytes(planes);
    out.WriteI32(static_cast<int32_t>(planes.size()));
    out.WriteI32(static_cast<int32_t>(packed.size()));
    out.WriteBytes(packed);
    return frame;
}

TEST(ZpkImage, WritesTheHeaderAndPipelineBytes)
{
    TBitmap32 bitmap(2, 1);
    bitmap.Pixel(0, 0) = 0x80112233;
    bitmap.Pixel(1, 0) = 0xFF445566;
    const Bytes file = SaveZpk(bitmap);

    // Signature and a zero byte; width 2, height 1 and one frame as little-endian 32-bit words;
    // depths 8,8,8,8,0 for alpha, red, green, blue and grey; compression 1; two zero bytes.
    const Bytes head(file.begin(), file.begin() + 24);
    EXPECT_EQ(head, (Bytes{'Z', 'P', 'K', 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 8, 8, 8, 8, 0, 1, 0, 0}));
    // Planes alpha, red, green, blue, each in pixel order.
    const Bytes planes = {0x80, 0xFF, 0x11, 0x44, 0x22, 0x55, 0x33, 0x66};
    const Bytes frame(file.begin() + 24, file.end());
    EXPECT_EQ(frame, CompressedFrame(planes));
}

TEST(ZpkImage, RoundTripsKeepEveryByte)
{
    TBitmap32 transparent(3, 2);
    transparent.Clear(0x00FF8040);  // invisible, but its colour must survive
    transparent.Pixel(1, 1) = 0x7F010203;
    TBitmap32 uniform(64, 64);
    uniform.Clear(0xFF336699);
    TBitmap32 oneColumn(1, 300);
    oneColumn.Clear(0xFFFFFFFF);

    struct Case {
        const char* name;
        TBitmap32 bitmap;
    };
    // Each case saves, reloads with no limit and compares every pixel, so colour under zero alpha
    // and a one-pixel-wide column both survive.
    Case cases[] = {
        {"transparent pixels keep their colour", transparent},
        {"uniform", uniform},
        {"noise", NoisyBitmap(97, 41, 1)},
        {"one pixel", NoisyBitmap(1, 1, 2)},
        {"one column", oneColumn},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap32 loaded = LoadZpk(SaveZpk(c.bitmap));
        ASSERT_EQ(loaded.Width(), c.bitmap.Width());
        ASSERT_EQ(loaded.Height(), c.bitmap.Height());
        EXPECT_TRUE(std::equal(loaded.Pixels().begin(), loaded.Pixels().end(), c.bitmap.Pixels().begin()));
    }
}

TEST(ZpkImage, EmptyBitmapIsTheHeaderAloneAndLoadsAsNothing)
{
    TBitmap32 empty;
    const Bytes file = SaveZpk(empty);
    // A 0 x 0 bitmap writes no frame, and loading that file leaves the target at its old size and
    // content.
    EXPECT_EQ(file.size(), 24u);

    TMemoryStream stream(file);
    TBitmap32 target(5, 5);
    target.Clear(0xFF00FF00);
    TZpkImage image;
    TPoint noLimit{0, 0};
    image.LoadFromStream(stream, target, noLimit, 0);
    EXPECT_EQ(target.Width(), 5);
    EXPECT_EQ(target.Pixel(2, 2), 0xFF00FF00u);
}

TEST(ZpkImage, ShrinksUnderTheMaximumSize)
{
    struct Case {
        int w, h;
        TPoint max;
        int expectW, expectH;
    };
    // 8000 x 2000 under 4000 scales by the smaller ratio, 0.5, giving 4000 x 1000.
    const Case cases[] = {
        {8000, 2000, {4000, 4000}, 4000, 1000},
        {1, 8000, {4000, 4000}, 1, 4000},        // 0.5 rounds to an even 0: a side stays at least one pixel
        {3000, 1000, {4000, 4000}, 3000, 1000},  // within the limit: full size
        {100, 100, {0, 0}, 100, 100},            // no limit
    };
    for (const auto& c : cases) {
        TBitmap32 b(c.w, c.h);
        b.Clear(0xFF102030);
        const TBitmap32 loaded = LoadZpk(SaveZpk(b), c.max);
        EXPECT_EQ(loaded.Width(), c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(loaded.Height(), c.expectH) << c.w << "x" << c.h;
        EXPECT_EQ(loaded.Pixel(0, 0), 0xFF102030u);
    }
}

TEST(ZpkImage, ShrinkAveragesEachChannel)
{
    TBitmap32 b(4, 1);
    b.Pixel(0, 0) = 0x0A0A0A0A;
    b.Pixel(1, 0) = 0x14141414;
    b.Pixel(2, 0) = 0x1E1E1E1E;
    b.Pixel(3, 0) = 0x28282829;
    // A width limit of 2 halves the row, each output pixel averaging a neighbouring pair per
    // channel: 10 and 20 give 15.
    const TBitmap32 half = LoadZpk(SaveZpk(b), {2, 10});
    ASSERT_EQ(half.Width(), 2);
    EXPECT_EQ(half.Pixel(0, 0), 0x0F0F0F0Fu);  // 15 each
    EXPECT_EQ(half.Pixel(1, 0), 0x23232323u);  // 35; 41 + 30 truncates to 35 too
}

TEST(ZpkImage, PagesOfMultiFrameFiles)
{
    const Bytes page0 = CompressedFrame({0xFF, 1, 2, 3});
    const Bytes page1 = CompressedFrame({0x80, 4, 5, 6});
    Bytes frames;
    TBinaryWriter out(frames);
    // With more than one frame each is preceded by its byte length, which the loader needs to
    // reach page 1.
    out.WriteI32(static_cast<int32_t>(page0.size()));
    out.WriteBytes(page0);
    out.WriteI32(static_cast<int32_t>(page1.size()));
    out.WriteBytes(page1);
    const Bytes file = ZpkFile(1, 1, 2, {8, 8, 8, 8, 0}, 1, frames);

    EXPECT_EQ(LoadZpk(file, {0, 0}, 0).Pixel(0, 0), 0xFF010203u);
    EXPECT_EQ(LoadZpk(file, {0, 0}, 1).Pixel(0, 0), 0x80040506u);
    // Pages outside 0 to frame count minus one, negatives included, raise the same text, as does
    // page 1 of a single-frame file.
    EXPECT_EQ(LoadError(file, {0, 0}, 2), "Requested non-existing page");
    EXPECT_EQ(LoadError(file, {0, 0}, -1), "Requested non-existing page");

    TBitmap32 single(1, 1);
    EXPECT_EQ(LoadError(SaveZpk(single), {0, 0}, 1), "Requested non-existing page");
}

TEST(ZpkImage, ReadsOtherPlaneDepths)
{
    struct Case {
        const char* name;
        std::array<uint8_t, 5> depths;
        Bytes planes;
        std::vector<TColor32> pixels;
    };
    // Without alpha the planes are red 1,2, green 3,4, blue 5,6, giving 0xFF010305; 0x80 as 1-bit
    // alpha makes pixel 0 opaque and pixel 1 transparent; 1-bit grey 0x40 gives black then white.
    const Case cases[] = {
        {"no alpha plane is opaque", {0, 8, 8, 8, 0}, {1, 2, 3, 4, 5, 6}, {0xFF010305, 0xFF020406}},
        {"1-bit alpha, first pixel in the top bit",
         {1, 8, 8, 8, 0},
         {0x80, 1, 2, 3, 4, 5, 6},
         {0xFF010305, 0x00020406}},
        {"grey fills red, green and blue",
         {8, 0, 0, 0, 8},
         {0xFF, 0x80, 0x10, 0x20},
         {0xFF101010, 0x80202020}},
        {"1-bit grey", {0, 0, 0, 0, 1}, {0x40}, {0xFF000000, 0xFFFFFFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame holds width x ((sum of depths + 7) div 8) x height bytes; the planes are padded to it.
        unsigned bits = 0;
        for (auto d : c.depths) bits += d;
        Bytes planes = c.planes;
        // 1-bit alpha plus 24 colour bits is 25, which rounds to 4 bytes per pixel, so 7 given
        // bytes are padded to 8.
        planes.resize(2 * ((bits + 7) / 8));
        for (uint8_t compression : {0, 1}) {
            const Bytes frame = compression ? CompressedFrame(planes) : planes;
            const TBitmap32 b = LoadZpk(ZpkFile(2, 1, 1, c.depths, compression, frame));
            ASSERT_EQ(b.Width(), 2);
            EXPECT_EQ(b.Pixel(0, 0), c.pixels[0]);
            EXPECT_EQ(b.Pixel(1, 0), c.pixels[1]);
        }
    }
}

TEST(ZpkImage, HostileFilesRaise)
{
    TBitmap32 small(8, 8);
    small.Clear(0xFF808080);
    small.Pixel(3, 3) = 0x10203040;
    const Bytes good = SaveZpk(small);
    // Offsets: 4 width, 8 height, 17 red depth, 21 compression, 24 and 28 the frame's raw and
    // packed sizes, and from 32 the packed data.
    auto patched = [&](size_t at, Bytes bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    const std::string corrupted = "Image file is corrupted";
    struct Case {
        const char* name;
        Bytes file;
        std::string error;
    };
    // An 8 x 8 header without its frame is corrupt, unlike an empty bitmap's; width 16 needs 512
    // plane bytes against a raw size of 256; compression 0 makes the loader expect 256 raw bytes
    // the file lacks.
    const Case cases[] = {
        {"header cut short", Bytes(good.begin(), good.begin() + 10), corrupted},
        {"frame cut short", Bytes(good.begin(), good.end() - 5), corrupted},
        {"no frame", Bytes(good.begin(), good.begin() + 24), corrupted},
        {"source size not the frame size", patched(24, {0x00, 0x02, 0, 0}), corrupted},
        {"compressed size past the end", patched(28, {0xFF, 0xFF, 0, 0}), corrupted},
        {"negative compressed size", patched(28, {0xFF, 0xFF, 0xFF, 0xFF}), corrupted},
        {"negative width", patched(4, {0xFF, 0xFF, 0xFF, 0xFF}), corrupted},
        {"huge dimensions", patched(4, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F}), corrupted},
        {"wider than the data", patched(4, {0x10}), corrupted},
        {"depth 4", patched(17, {4}), corrupted},
        {"1-bit red", patched(17, {1}), corrupted},
        {"unknown compression", patched(21, {7}), "No suitable codec found"},
        {"raw planes past the end", patched(21, {0}), corrupted},
        {"scrambled pipeline bytes", patched(40, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), corrupted},
    };
    for (const auto& c : cases) EXPECT_EQ(LoadError(c.file), c.error) << c.name;

    // 1-bit planes round up to whole bytes, which the frame size does not count: a 1 x 1 picture with
    // 1-bit alpha and grey has a frame of one byte but needs two.
    EXPECT_EQ(LoadError(ZpkFile(1, 1, 1, {1, 0, 0, 0, 1}, 0, {0xFF})), corrupted);

    Bytes negativeFrame;
    TBinaryWriter out(negativeFrame);
    out.WriteI32(-5);
    // Reaching page 1 of three frames needs the first frame's length, and a length of -5 is
    // corrupt.
    EXPECT_EQ(LoadError(ZpkFile(1, 1, 3, {8, 8, 8, 8, 0}, 1, negativeFrame), {0, 0}, 1), corrupted);
}

TEST(ZpkImage, CanLoadChecksTheSignatureAndKeepsThePosition)
{
    struct Case {
        Bytes bytes;
        bool expected;
    };
    // Three matching bytes suffice at the end of the data, while a fourth byte of 'X' rejects and
    // 0 accepts.
    const Case cases[] = {
        {{'Z', 'P', 'K', 0, 1, 2, 3}, true}, {{'Z', 'P', 'K'}, true},
        {{'Z', 'P', 'K', 'X'}, false},       {{'Z', 'P'}, false},
        {{'B', 'M', 0, 0}, false},           {{}, false},
    };
    for (const auto& c : cases) {
        // A leading byte with the stream at position 1 shows the check reads from the current
        // position and returns there.
        Bytes bytes = {0xAA};
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        TMemoryStream stream(bytes);
        stream.SetPosition(1);
        EXPECT_EQ(TZpkImage::CanLoad(&stream), c.expected) << c.bytes.size();
        EXPECT_EQ(stream.Position(), 1);
    }
    EXPECT_FALSE(TZpkImage::CanLoad(nullptr));
}

TEST(ZpkImage, RegisteredAndFoundThroughTheFiler)
{
    // Registers into the shared global list, which this test does not restore.
    RegisterZpkFormat();
    ASSERT_EQ(FindRasterClass("logo.ZPK"), RasterClassOf<TZpkImage>());
    EXPECT_EQ(GetRasterFlags(RasterClassOf<TZpkImage>()), 0x006F);

    TBitmap32 original = NoisyBitmap(16, 9, 4);
    TMemoryStream stream(SaveZpk(original));
    TBitmap32 loaded;
    LoadBitmapFromStream(stream, ".zpk", loaded, {0, 0}, 0);
    EXPECT_TRUE(std::equal(loaded.Pixels().begin(), loaded.Pixels().end(), original.Pixels().begin()));
}

TEST(ZpkGraphic, LoadsFullSize)
{
    // 5000 exceeds the 4000 default of LoadBitmapFromStream, yet the graphic keeps the full width.
    TBitmap32 big(5000, 3);
    big.Clear(0xFF0000FF);
    TMemoryStream stream(SaveZpk(big));
    TZpkGraphic graphic;
    graphic.LoadFromStream(stream);
    EXPECT_EQ(graphic.Bitmap().Width(), 5000);
}

}  // namespace
