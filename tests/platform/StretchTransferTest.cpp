// The stretch transfer: what any sound resampler must do (copy at scale 1, keep flat colour, stay inside its
// clip) and how each draw mode puts pixels down.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>

#include "platform/Blend.h"
#include "platform/StretchTransfer.h"

namespace {

// Every pixel gets a full 32-bit random value, alpha included, and the fixed seed makes each run
// draw the same picture.
TBitmap32 RandomBitmap(int w, int h, uint32_t seed)
{
    std::mt19937 random(seed);
    TBitmap32 b(w, h);
    for (TColor32& p : b.Pixels()) p = random();
    return b;
}

// All seven filters; tests that expect an exact copy at scale 1 use only a subset of them.
constexpr TStretchFilter kAllFilters[] = {
    TStretchFilter::sfNearest, TStretchFilter::sfDraft,   TStretchFilter::sfLinear,  TStretchFilter::sfCosine,
    TStretchFilter::sfSpline,  TStretchFilter::sfLanczos, TStretchFilter::sfMitchell};

TEST(StretchTransfer, SameSizeCopiesWithInterpolatingFilters)
{
    // Spline and Mitchell are left out here, since only the listed filters are expected to
    // reproduce the source exactly at the same size.
    const TBitmap32 src = RandomBitmap(13, 9, 1);
    for (TStretchFilter f : {TStretchFilter::sfNearest, TStretchFilter::sfDraft, TStretchFilter::sfLinear,
                             TStretchFilter::sfCosine, TStretchFilter::sfLanczos}) {
        TBitmap32 dst(13, 9);
        StretchTransfer(dst, dst.BoundsRect(), dst.BoundsRect(), src, src.BoundsRect(), f,
                        TDrawMode::dmOpaque, nullptr);
        EXPECT_TRUE(std::equal(dst.Pixels().begin(), dst.Pixels().end(), src.Pixels().begin()))
            << static_cast<int>(f);
    }
}

TEST(StretchTransfer, FlatColourStaysFlatAtAnyScale)
{
    TBitmap32 src(17, 11);
    // A flat colour with alpha 0x80 is drawn shrunk to 5 x 3, enlarged to 40 x 29 and squeezed to
    // 17 x 2, and only pixels inside each target rectangle are checked.
    src.Clear(0x80C04020);
    for (TStretchFilter f : kAllFilters) {
        for (const TRect& r : {TRect{0, 0, 5, 3}, TRect{0, 0, 40, 29}, TRect{0, 0, 17, 2}}) {
            TBitmap32 dst(40, 29);
            StretchTransfer(dst, r, dst.BoundsRect(), src, src.BoundsRect(), f, TDrawMode::dmOpaque, nullptr);
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    ASSERT_EQ(dst.Pixel(x, y), 0x80C04020u) << static_cast<int>(f) << " at " << x << "," << y;
        }
    }
}

TEST(StretchTransfer, NearestDoublesPixels)
{
    const TBitmap32 src = RandomBitmap(3, 2, 2);
    TBitmap32 dst(6, 4);
    // Each source pixel covers a 2 x 2 block, so destination (x, y) comes from (x / 2, y / 2).
    StretchTransfer(dst, dst.BoundsRect(), dst.BoundsRect(), src, src.BoundsRect(), TStretchFilter::sfNearest,
                    TDrawMode::dmOpaque, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.Pixel(x, y), src.Pixel(x / 2, y / 2));
}

TEST(StretchTransfer, WritesOnlyInsideClipAndBitmap)
{
    const TBitmap32 src = RandomBitmap(8, 8, 3);
    for (TStretchFilter f : kAllFilters) {
        TBitmap32 dst(10, 10);
        dst.Clear(0x12345678);
        // Both rectangles reach past their bitmaps and the clip runs below the destination, so
        // only columns 2 to 5 of rows 3 to 9 may change. Pixel (3, 5) shows that something was
        // drawn there.
        StretchTransfer(dst, {-20, -20, 30, 30}, {2, 3, 6, 100}, src, {-4, -4, 12, 12}, f,
                        TDrawMode::dmOpaque, nullptr);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= 2 && x < 6 && y >= 3;
                if (!inside) {
                    ASSERT_EQ(dst.Pixel(x, y), 0x12345678u) << x << "," << y;
                }
            }
        EXPECT_NE(dst.Pixel(3, 5), 0x12345678u);
    }
    TBitmap32 dst(4, 4);
    // A zero-width target and a source rectangle wholly outside the source both draw nothing, so
    // the bitmap keeps the zeros it was created with.
    StretchTransfer(dst, {0, 0, 0, 4}, dst.BoundsRect(), src, src.BoundsRect(), TStretchFilter::sfLinear,
                    TDrawMode::dmOpaque, nullptr);
    StretchTransfer(dst, dst.BoundsRect(), dst.BoundsRect(), src, {20, 20, 30, 30}, TStretchFilter::sfLinear,
                    TDrawMode::dmOpaque, nullptr);
    EXPECT_TRUE(std::all_of(dst.Pixels().begin(), dst.Pixels().end(), [](TColor32 p) { return p == 0; }));
}

// Stretching part of a bitmap onto an overlapping part of itself reads the pixels as they were before.
TEST(StretchTransfer, OntoItselfSamplesTheOriginal)
{
    for (TStretchFilter f :
         {TStretchFilter::sfNearest, TStretchFilter::sfLinear, TStretchFilter::sfLanczos}) {
        TBitmap32 bitmap = RandomBitmap(40, 30, 4);
        TBitmap32 expected;
        // The expected result stretches from the untouched bitmap into a copy, which is what an
        // in-place stretch must match if it reads the original pixels.
        expected.Assign(bitmap);
        StretchTransfer(expected, {4, 2, 36, 28}, expected.BoundsRect(), bitmap, {0, 0, 20, 15}, f,
                        TDrawMode::dmOpaque, nullptr);
        StretchTransfer(bitmap, {4, 2, 36, 28}, bitmap.BoundsRect(), bitmap, {0, 0, 20, 15}, f,
                        TDrawMode::dmOpaque, nullptr);
        EXPECT_TRUE(std::equal(bitmap.Pixels().begin(), bitmap.Pixels().end(), expected.Pixels().begin()))
            << static_cast<int>(f);
    }
}

TEST(StretchTransfer, DrawModes)
{
    TBitmap32 src(1, 1);
    // The source pixel has alpha 0x80, and the bitmap has master alpha 200; it is drawn over an
    // opaque colour.
    src.Pixel(0, 0) = 0x80FF0000;
    src.SetMasterAlpha(200);
    const TColor32 under = 0xFF0000FF;
    // Each call draws onto a fresh 1 x 1 bitmap but sets the combine mode on the shared source.
    const auto draw = [&](TDrawMode mode, TCombineMode combine, const TPixelCombineEvent& event = nullptr) {
        TBitmap32 dst(1, 1);
        dst.Clear(under);
        src.SetCombineMode(combine);
        StretchTransfer(dst, dst.BoundsRect(), dst.BoundsRect(), src, src.BoundsRect(),
                        TStretchFilter::sfNearest, mode, event);
        return dst.Pixel(0, 0);
    };
    // Opaque mode copies the pixel as it is and ignores both alphas.
    EXPECT_EQ(draw(TDrawMode::dmOpaque, TCombineMode::cmBlend), 0x80FF0000u);
    EXPECT_EQ(draw(TDrawMode::dmBlend, TCombineMode::cmMerge), MergeColor(0x80FF0000, under, 200));
    // Blend moves every channel, alpha included, by 128 x 200 / 255 = 100 towards the source.
    EXPECT_EQ(draw(TDrawMode::dmBlend, TCombineMode::cmBlend), 0xCD64009Bu);
    // The custom event receives the source pixel, the destination pixel to change and the master
    // alpha, as the XOR result shows.
    EXPECT_EQ(draw(TDrawMode::dmCustom, TCombineMode::cmBlend,
                   [](TColor32 f, TColor32& b, TColor32 m) { b = f ^ b ^ m; }),
              0x80FF0000u ^ under ^ 200u);
    src.SetOuterColor(0x80FF0000);
    // In transparent mode a source pixel equal to the outer colour is skipped, which leaves the
    // pixel below.
    EXPECT_EQ(draw(TDrawMode::dmTransparent, TCombineMode::cmBlend), under);
}

// The fixed-point paths against the plain float resampler: every channel within one level, and every vector
// path bit for bit the same as the scalar one. Pictures: random noise, hard black and white edges (the
// negative lobes overshoot both ways and must clamp) and smooth ramps; scales from a 1/40 shrink to an 8 x
// enlargement, uneven in the two directions, clipped, from part of the source and reaching past it.
struct TScaleCase {
    int SrcW, SrcH;
    TRect SrcRect;
    TRect DstRect;
    TRect Clip;
};

// Stands for the whole source when used as SrcRect, and as a clip it is larger than any bitmap
// here.
constexpr TRect kWhole{-100000, -100000, 100000, 100000};

// The first case shrinks 300 x 200 to 120 x 80. The last four use sources only one or two pixels
// wide or high, among them a 301 x 3 strip shrunk to 2 x 3.
const TScaleCase kScaleCases[] = {
    {6000 / 20, 4000 / 20, kWhole, {0, 0, 120, 80}, kWhole},    // the 2.5:1 shrink of a picture cache
    {97, 61, kWhole, {0, 0, 31, 20}, kWhole},                   // about 3:1
    {97, 61, kWhole, {0, 0, 74, 47}, kWhole},                   // about 1.3:1
    {400, 9, kWhole, {0, 0, 10, 9}, kWhole},                    // 40:1 across, 1:1 down
    {9, 400, kWhole, {0, 0, 9, 10}, kWhole},                    // 1:1 across, 40:1 down
    {23, 17, kWhole, {0, 0, 184, 136}, kWhole},                 // 8 x
    {23, 17, kWhole, {0, 0, 35, 26}, kWhole},                   // 1.5 x
    {50, 40, kWhole, {0, 0, 13, 97}, kWhole},                   // shrink across, stretch down
    {40, 50, kWhole, {0, 0, 121, 7}, kWhole},                   // stretch across, shrink down
    {64, 48, {10, 7, 51, 40}, {3, 5, 60, 33}, {9, 6, 44, 30}},  // part of the source, clipped
    {33, 29, {-6, -4, 40, 31}, {-20, -10, 71, 77}, kWhole},     // both rectangles reach outside
    {1, 1, kWhole, {0, 0, 9, 7}, kWhole},
    {1, 5, kWhole, {0, 0, 6, 2}, kWhole},
    {2, 2, kWhole, {0, 0, 3, 1}, kWhole},
    {301, 3, kWhole, {0, 0, 2, 3}, kWhole},
};

// Kind 0 is noise. Kind 1 is a 3 x 2 checkerboard of all-zero and all-one pixels XORed with
// 0x00FF00FF, so two channels jump up where the other two jump down. Kind 2 ramps the three low
// channels across and alpha down.
TBitmap32 Pattern(int w, int h, int kind, uint32_t seed)
{
    if (kind == 0) return RandomBitmap(w, h, seed);
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t edge = ((x / 3) ^ (y / 2)) & 1 ? 0xFFFFFFFFu : 0u;
            // max(1, w - 1) avoids dividing by zero for one-pixel sizes and makes the last column
            // reach 255: for w = 23, x = 22 gives 22 x 255 / 22 = 255.
            const uint32_t ramp = static_cast<uint32_t>(x * 255 / std::max(1, w - 1)) * 0x010101u |
                                  static_cast<uint32_t>(y * 255 / std::max(1, h - 1)) << 24;
            b.Pixel(x, y) = kind == 1 ? edge ^ 0x00FF00FFu : ramp;
        }
    return b;
}

// The largest absolute difference among the four 8-bit channels of two pixels.
int LargestChannelGap(TColor32 a, TColor32 b)
{
    int gap = 0;
    for (int s = 0; s < 32; s += 8)
        gap = std::max(gap, std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)));
    return gap;
}

TEST(StretchTransfer, FixedPointPathsStayWithinOneLevelOfFloat)
{
    // No path: the floating-point reference.
    const auto run = [](std::optional<TVectorPath> path, const TBitmap32& src, const TScaleCase& c,
                        TStretchFilter f) {
        // A filled 200 x 150 target also checks that every path leaves the same pixels untouched
        // outside the drawn area.
        TBitmap32 dst(200, 150);
        dst.Clear(0x12345678);
        const TRect from = c.SrcRect == kWhole ? src.BoundsRect() : c.SrcRect;
        if (path)
            StretchTransfer(*path, dst, c.DstRect, c.Clip, src, from, f, TDrawMode::dmOpaque, nullptr);
        else
            StretchTransferReference(dst, c.DstRect, c.Clip, src, from, f, TDrawMode::dmOpaque, nullptr);
        return dst;
    };
    for (const TScaleCase& c : kScaleCases)
        for (int kind = 0; kind < 3; ++kind) {
            // The seed depends only on width and kind, so every run compares the same pictures.
            const TBitmap32 src = Pattern(c.SrcW, c.SrcH, kind, static_cast<uint32_t>(c.SrcW * 31 + kind));
            for (TStretchFilter f : kAllFilters) {
                if (f == TStretchFilter::sfNearest) continue;
                const TBitmap32 reference = run(std::nullopt, src, c, f);
                const TBitmap32 scalar = run(TVectorPath::Scalar, src, c, f);
                SCOPED_TRACE(testing::Message() << c.SrcW << "x" << c.SrcH << " onto " << c.DstRect.Width()
                                                << "x" << c.DstRect.Height() << ", pattern " << kind
                                                << ", filter " << static_cast<int>(f));
                for (int y = 0; y < 150; ++y)
                    for (int x = 0; x < 200; ++x)
                        ASSERT_LE(LargestChannelGap(scalar.Pixel(x, y), reference.Pixel(x, y)), 1)
                            << std::hex << scalar.Pixel(x, y) << " against " << reference.Pixel(x, y)
                            << std::dec << " at " << x << "," << y;
                for (TVectorPath path : {TVectorPath::Sse2, TVectorPath::Avx2}) {
                    // A path the processor cannot run is reported on standard output and skipped
                    // rather than failed.
                    if (!VectorPathAvailable(path)) {
                        std::printf("The processor lacks resample path %d: skipped\n",
                                    static_cast<int>(path));
                        continue;
                    }
                    const TBitmap32 vector = run(path, src, c, f);
                    ASSERT_TRUE(
                        std::equal(vector.Pixels().begin(), vector.Pixels().end(), scalar.Pixels().begin()))
                        << "path " << static_cast<int>(path);
                }
            }
        }
}

}  // namespace
