#include <gtest/gtest.h>

#include <cmath>

#include "platform/AALines.h"

namespace {

const TColor32 kWhite = 0xFFFFFFFFu;
const TColor32 kBlack = 0xFF000000u;

TStipple DashPattern(double step)
{
    TStipple stipple;
    stipple.SetPattern({kWhite, kWhite, kWhite, kWhite, kBlack, kBlack, kBlack, kBlack});
    stipple.SetStep(step);
    return stipple;
}

TBitmap32 MergeBitmap(int width, int height)
{
    TBitmap32 bitmap(width, height);
    bitmap.SetCombineMode(TCombineMode::cmMerge);
    return bitmap;
}

}  // namespace

TEST(AALines, PointOnAPixelCentreFillsThatPixelOnly)
{
    TBitmap32 bitmap = MergeBitmap(8, 8);
    DrawAAPixel(bitmap, 3.5, 4.5, Color32(255, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(bitmap.Pixel(x, y), x == 3 && y == 4 ? Color32(255, 0, 0) : 0u);
}

TEST(AALines, PointBetweenPixelsSplitsByOverlap)
{
    TBitmap32 bitmap = MergeBitmap(8, 8);
    DrawAAPixel(bitmap, 4.25, 2.0, Color32(0, 0, 255));
    // The unit square (3.75, 1.5)-(4.75, 2.5): a quarter over column 3, three quarters over column 4, half in
    // each of rows 1 and 2.
    EXPECT_NEAR(AlphaComponent(bitmap.Pixel(3, 1)), 255 * 0.25 * 0.5, 1);
    EXPECT_NEAR(AlphaComponent(bitmap.Pixel(4, 1)), 255 * 0.75 * 0.5, 1);
    EXPECT_NEAR(AlphaComponent(bitmap.Pixel(3, 2)), 255 * 0.25 * 0.5, 1);
    EXPECT_NEAR(AlphaComponent(bitmap.Pixel(4, 2)), 255 * 0.75 * 0.5, 1);
    // Points outside the bitmap, partly or wholly, are clipped.
    DrawAAPixel(bitmap, -0.25, 7.75, kBlack);
    DrawAAPixel(bitmap, 1e12, -1e12, kBlack);
    EXPECT_NEAR(AlphaComponent(bitmap.Pixel(0, 7)), 255 * 0.25 * 0.75, 1);
}

TEST(AALines, HairlineAlongPixelCentres)
{
    TBitmap32 open = MergeBitmap(12, 6);
    DrawAAPolyline(open, {{2.5, 3.5}, {8.5, 3.5}}, kBlack, false);
    for (int x = 0; x < 12; ++x) EXPECT_EQ(open.Pixel(x, 3), x >= 2 && x <= 8 ? kBlack : 0u) << x;
    EXPECT_EQ(open.Pixel(5, 2), 0u);

    // Closed: the way back covers the other rows of a rectangle, each vertex once.
    TBitmap32 closed = MergeBitmap(12, 8);
    DrawAAPolyline(closed, {{2.5, 1.5}, {8.5, 1.5}, {8.5, 5.5}, {2.5, 5.5}}, kBlack, true);
    int drawn = 0;
    for (const TColor32 p : closed.Pixels()) drawn += p == kBlack;
    EXPECT_EQ(drawn, 2 * 6 + 2 * 4);
}

TEST(AALines, StippleRepeatsEveryPatternOverStepPoints)
{
    // Step 0.5: two points per pattern entry, so white for 8 pixels, black for 8, with one blended pixel at
    // each change.
    TBitmap32 bitmap = MergeBitmap(40, 1);
    TStipple stipple = DashPattern(0.5);
    DrawAAStippledLine(bitmap, stipple, 0.5, 0.5, 39.5, 0.5, false);
    for (int x = 0; x < 39; ++x) {
        const int phase = x % 16;
        const uint8_t red = RedComponent(bitmap.Pixel(x, 0));
        if (phase < 7)
            EXPECT_EQ(red, 255) << x;
        else if (phase == 7 || phase == 15)
            EXPECT_NEAR(red, 128, 1) << x;
        else
            EXPECT_EQ(red, 0) << x;
        EXPECT_EQ(AlphaComponent(bitmap.Pixel(x, 0)), 255);
    }
    EXPECT_DOUBLE_EQ(stipple.Counter(), std::fmod(39 * 0.5, 8));
}

TEST(AALines, StippleCounterRunsOnAcrossSegmentsAndClipping)
{
    TBitmap32 straight = MergeBitmap(30, 1);
    TStipple one = DashPattern(0.75);
    DrawAAStippledLine(straight, one, 0.5, 0.5, 28.5, 0.5, true);

    // The same line in three segments.
    TBitmap32 pieces = MergeBitmap(30, 1);
    TStipple two = DashPattern(0.75);
    DrawAAStippledPolyline(pieces, two, {{0.5, 0.5}, {5.5, 0.5}, {17.5, 0.5}, {28.5, 0.5}}, false);
    EXPECT_EQ(pieces.Pixels()[0], straight.Pixels()[0]);
    for (int x = 0; x < 30; ++x) EXPECT_EQ(pieces.Pixel(x, 0), straight.Pixel(x, 0)) << x;

    // Starting 3,200,000 points (a whole number of periods) off the bitmap gives the same dashes on it.
    TBitmap32 far = MergeBitmap(30, 1);
    TStipple three = DashPattern(0.75);
    three.SetCounter(0);
    DrawAAStippledLine(far, three, 0.5 - 3200000, 0.5, 28.5, 0.5, true);
    for (int x = 0; x < 30; ++x) EXPECT_EQ(far.Pixel(x, 0), straight.Pixel(x, 0)) << x;
}

TEST(AALines, StippleColoursBlendBetweenEntries)
{
    TStipple stipple = DashPattern(0.25);
    stipple.SetCounter(3.5);
    const TColor32 between = stipple.NextColor();
    EXPECT_NEAR(RedComponent(between), 128, 1);
    EXPECT_EQ(AlphaComponent(between), 255);
    EXPECT_DOUBLE_EQ(stipple.Counter(), 3.75);
    stipple.SetCounter(-0.25);  // wraps to 7.75: between the last black and the first white
    EXPECT_NEAR(RedComponent(stipple.NextColor()), 191, 1);
    TStipple empty;
    EXPECT_EQ(empty.NextColor(), kBlack);
}
