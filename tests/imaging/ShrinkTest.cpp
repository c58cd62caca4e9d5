// The box-average shrink bit for bit against its literal form, over the ratios, source windows, clipped
// destinations and picture widths its fast and general paths split on, and the small-area division it relies
// on over every sum it can meet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "imaging/SmallAreaDivider.h"
#include "imaging/dtpStretch.h"
#include "tests/imaging/LiteralShrink.h"

namespace {

TBitmap32 RandomPicture(int w, int h, uint32_t seed)
{
    TBitmap32 b(w, h);
    std::mt19937 random(seed);
    for (TColor32& p : b.Pixels()) p = random();
    return b;
}

// What BoxDownsample must leave in a dstW x dstH bitmap cleared to kUntouched: the literal shrink where the
// destination rectangle lies on the bitmap, kUntouched elsewhere.
constexpr TColor32 kUntouched = 0x5A5A5A5A;

std::vector<TColor32> Expected(int dstW, int dstH, const TRect& d, const TBitmap32& src, const TRect& s)
{
    TBitmap32 whole(d.Width(), d.Height());
    LiteralBoxDownsample(whole, whole.BoundsRect(), src, s);
    std::vector<TColor32> expected(static_cast<size_t>(dstW) * dstH, kUntouched);
    for (int y = std::max(0, d.Top); y < std::min(dstH, d.Bottom); ++y)
        for (int x = std::max(0, d.Left); x < std::min(dstW, d.Right); ++x)
            expected[static_cast<size_t>(y) * dstW + x] = whole.Pixel(x - d.Left, y - d.Top);
    return expected;
}

std::vector<TColor32> Shrunk(int dstW, int dstH, const TRect& d, const TBitmap32& src, const TRect& s)
{
    TBitmap32 dst(dstW, dstH);
    dst.Clear(kUntouched);
    BoxDownsample(dst, d, src, s);
    return {dst.Pixels().begin(), dst.Pixels().end()};
}

TEST(SmallAreaDivider, DividesEverySumOfEveryArea)
{
#if defined(__SSE2__)
    for (uint32_t area = 1; area <= TSmallAreaDivider::kMaxArea; ++area) {
        const TSmallAreaDivider divider(area);
        for (uint32_t first = 0; first <= 255 * area; first += 8) {
            alignas(16) uint16_t sums[8], quotients[8];
            for (uint32_t k = 0; k < 8; ++k) sums[k] = static_cast<uint16_t>(std::min(first + k, 255 * area));
            _mm_store_si128(reinterpret_cast<__m128i*>(quotients),
                            divider.Divide(_mm_load_si128(reinterpret_cast<const __m128i*>(sums))));
            for (uint32_t k = 0; k < 8; ++k)
                ASSERT_EQ(quotients[k], sums[k] / area) << sums[k] << " / " << area;
        }
    }
#else
    GTEST_SKIP() << "the small-area division is only vectorised on x86";
#endif
}

TEST(BoxDownsample, MatchesLiteralFormAtEveryRatio)
{
    const TBitmap32 src = RandomPicture(2600, 700, 11);
    const struct {
        TRect dst, src;
    } cases[] = {
        {{0, 0, 1040, 280}, {0, 0, 2600, 700}},  // 2/5, several column tiles, threaded
        {{0, 0, 1300, 350}, {0, 0, 2600, 700}},  // exactly half
        {{0, 0, 867, 233}, {0, 0, 2600, 700}},   // near a third
        {{0, 0, 2600, 700}, {0, 0, 2600, 700}},  // same size: boxes of one pixel
        {{0, 0, 2599, 699}, {0, 0, 2600, 700}},  // one pixel short: boxes of one or two
        {{0, 0, 1529, 411}, {0, 0, 2600, 700}},  // runs of one or two, odd width
        {{3, 1, 240, 61}, {5, 7, 2600, 700}},    // boxes of up to 11 x 12 = 132 pixels
        {{0, 0, 325, 44}, {0, 0, 2600, 700}},    // boxes of 8 x 15 or 16: 128 pixels at most
        {{0, 0, 237, 64}, {0, 0, 2600, 700}},    // 10 or 11 by 10 or 11: up to 121 pixels
        {{0, 0, 20, 700}, {0, 0, 2600, 700}},    // boxes of 130 x 1
        {{0, 0, 20, 700}, {0, 0, 2560, 700}},    // boxes of 128 x 1
        {{0, 0, 2600, 6}, {0, 0, 2600, 640}},    // boxes of 1 x 106 or 107
        {{0, 0, 21, 5}, {0, 0, 2600, 700}},      // large boxes
        {{0, 0, 1, 1}, {0, 0, 2600, 700}},       // the whole picture in one pixel
        {{2, 3, 9, 4}, {10, 10, 33, 11}},        // a sliver of a window
        {{0, 0, 7, 3}, {1001, 333, 1010, 337}},  // a window narrower than one vector
        {{1, 1, 500, 300}, {17, 9, 1530, 690}},  // a window at odd offsets
    };
    for (const auto& c : cases) {
        const int dstW = c.dst.Right + 3, dstH = c.dst.Bottom + 2;
        EXPECT_EQ(Shrunk(dstW, dstH, c.dst, src, c.src), Expected(dstW, dstH, c.dst, src, c.src))
            << c.dst.Width() << "x" << c.dst.Height() << " from " << c.src.Width() << "x" << c.src.Height();
    }
}

TEST(BoxDownsample, ClipsToTheDestinationOnEverySide)
{
    const TBitmap32 src = RandomPicture(1203, 301, 12);
    const TRect whole = src.BoundsRect();
    const struct {
        int dstW, dstH;
        TRect dst;
    } cases[] = {
        {100, 50, {-37, -11, 444, 120}},  // cut on the left and top, and beyond the right and bottom
        {500, 130, {61, 5, 542, 125}},    // inside
        {500, 130, {-480, 0, 1, 120}},    // only the last column lands
        {500, 130, {499, 0, 980, 120}},   // only the first column lands
        {33, 9, {-1, -1, 600, 150}},      // a narrow bitmap under a wide shrink
        {500, 130, {-20, -5, -1, 60}},    // entirely to the left: nothing
        {500, 130, {600, 0, 900, 60}},    // entirely to the right: nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shrunk(c.dstW, c.dstH, c.dst, src, whole), Expected(c.dstW, c.dstH, c.dst, src, whole))
            << c.dst.Left << "," << c.dst.Top << " " << c.dst.Width() << "x" << c.dst.Height();
}

// Saturated pictures make the largest sums a box can hold; the sums must neither overflow nor round.
TEST(BoxDownsample, KeepsSaturatedAndEmptyChannels)
{
    for (const TColor32 color : {0xFFFFFFFFu, 0xFF00FF00u, 0x00FF00FFu, 0x01FE7F80u}) {
        TBitmap32 src(1400, 260);
        src.Clear(color);
        for (const TRect d : {TRect{0, 0, 127, 23}, TRect{0, 0, 560, 104}, TRect{0, 0, 1400, 2},
                              TRect{0, 0, 11, 260}, TRect{0, 0, 1399, 259}}) {
            TBitmap32 dst(d.Right, d.Bottom);
            BoxDownsample(dst, d, src, src.BoundsRect());
            EXPECT_EQ(std::vector<TColor32>(dst.Pixels().begin(), dst.Pixels().end()),
                      std::vector<TColor32>(dst.Pixels().size(), color))
                << std::hex << color << std::dec << " at " << d.Width() << "x" << d.Height();
        }
    }
}

}  // namespace
