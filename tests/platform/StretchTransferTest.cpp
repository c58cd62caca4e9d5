// The stretch transfer: what any sound resampler must do (copy at scale 1, keep flat colour, stay inside its
// clip) and how each draw mode puts pixels down.

#include <gtest/gtest.h>

#include <random>

#include "platform/Blend.h"
#include "platform/StretchTransfer.h"

namespace {

TBitmap32 RandomBitmap(int w, int h, uint32_t seed)
{
    std::mt19937 random(seed);
    TBitmap32 b(w, h);
    for (TColor32& p : b.Pixels()) p = random();
    return b;
}

constexpr TStretchFilter kAllFilters[] = {
    TStretchFilter::sfNearest, TStretchFilter::sfDraft,   TStretchFilter::sfLinear,  TStretchFilter::sfCosine,
    TStretchFilter::sfSpline,  TStretchFilter::sfLanczos, TStretchFilter::sfMitchell};

TEST(StretchTransfer, SameSizeCopiesWithInterpolatingFilters)
{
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
    StretchTransfer(dst, {0, 0, 0, 4}, dst.BoundsRect(), src, src.BoundsRect(), TStretchFilter::sfLinear,
                    TDrawMode::dmOpaque, nullptr);
    StretchTransfer(dst, dst.BoundsRect(), dst.BoundsRect(), src, {20, 20, 30, 30}, TStretchFilter::sfLinear,
                    TDrawMode::dmOpaque, nullptr);
    EXPECT_TRUE(std::all_of(dst.Pixels().begin(), dst.Pixels().end(), [](TColor32 p) { return p == 0; }));
}

TEST(StretchTransfer, DrawModes)
{
    TBitmap32 src(1, 1);
    src.Pixel(0, 0) = 0x80FF0000;
    src.SetMasterAlpha(200);
    const TColor32 under = 0xFF0000FF;
    const auto draw = [&](TDrawMode mode, TCombineMode combine, const TPixelCombineEvent& event = nullptr) {
        TBitmap32 dst(1, 1);
        dst.Clear(under);
        src.SetCombineMode(combine);
        StretchTransfer(dst, dst.BoundsRect(), dst.BoundsRect(), src, src.BoundsRect(),
                        TStretchFilter::sfNearest, mode, event);
        return dst.Pixel(0, 0);
    };
    EXPECT_EQ(draw(TDrawMode::dmOpaque, TCombineMode::cmBlend), 0x80FF0000u);
    EXPECT_EQ(draw(TDrawMode::dmBlend, TCombineMode::cmMerge), MergeColor(0x80FF0000, under, 200));
    // Blend moves every channel, alpha included, by 128 x 200 / 255 = 100 towards the source.
    EXPECT_EQ(draw(TDrawMode::dmBlend, TCombineMode::cmBlend), 0xCD64009Bu);
    EXPECT_EQ(draw(TDrawMode::dmCustom, TCombineMode::cmBlend,
                   [](TColor32 f, TColor32& b, TColor32 m) { b = f ^ b ^ m; }),
              0x80FF0000u ^ under ^ 200u);
    src.SetOuterColor(0x80FF0000);
    EXPECT_EQ(draw(TDrawMode::dmTransparent, TCombineMode::cmBlend), under);
}

}  // namespace
