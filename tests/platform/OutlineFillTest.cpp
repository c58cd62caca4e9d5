// The glyph fill sums signed areas instead of ordering edges; the scan converter, whose coverage is checked
// against exact areas, is the reference it must agree with (within one level of rounding), for outlines like
// a run of text's and for those the sums cannot fill alone: overlapping outlines, outlines of both
// orientations side by side, and outlines reaching outside the bitmap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "platform/OutlineFill.h"
#include "platform/PolygonOutline.h"

namespace {

constexpr TColor32 kInk = 0xFF1E1E8C;
constexpr TColor32 kHalfInk = 0x80C83214;
// An opaque ground: a colour combined onto it moves each channel by at most one level for each level of
// coverage. (Onto a translucent ground the merge divides by a small alpha and magnifies a level.)
constexpr TColor32 kGround = 0xFF808080;

TArrayOfDoublePoint Rect(double left, double top, double right, double bottom)
{
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

TArrayOfDoublePoint Reversed(TArrayOfDoublePoint points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

// A circle of many short edges, clockwise on the screen unless reversed.
TArrayOfDoublePoint Circle(double cx, double cy, double radius, int points = 96)
{
    TArrayOfDoublePoint circle;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * std::numbers::pi * i / points;
        circle.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    return circle;
}

// Letter-like outlines: an "o" (ring with a hole), thin stems with gaps of a fraction of a pixel between
// them, a slanted bar whose edges run nearly level across many pixels, and a dot inside one pixel.
TArrayOfArrayOfDoublePoint TextLike(double scale, double dx, double dy)
{
    TArrayOfArrayOfDoublePoint outlines;
    auto add = [&](TArrayOfDoublePoint points) {
        for (TDoublePoint& p : points) p = {p.X * scale + dx, p.Y * scale + dy};
        outlines.push_back(std::move(points));
    };
    add(Circle(6, 8, 5));
    add(Reversed(Circle(6.3, 8.1, 3.2)));
    for (int i = 0; i < 6; ++i) add(Rect(13 + i * 1.7, 2.5, 13.9 + i * 1.7 + 0.05 * i, 13.3));
    add({{24, 12.6}, {47, 10.1}, {47, 11.7}, {24, 13.4}});
    add(Rect(30.2, 4.3, 30.6, 4.9));
    return outlines;
}

struct TFills {
    TBitmap32 Ours;
    TBitmap32 Reference;
};

TFills Fill(const TArrayOfArrayOfDoublePoint& outlines, int width, int height, TColor32 color,
            TCombineMode mode, TColor32 ground = kGround)
{
    TFills fills{TBitmap32(width, height), TBitmap32(width, height)};
    for (TBitmap32* bitmap : {&fills.Ours, &fills.Reference}) {
        bitmap->Clear(ground);
        bitmap->SetCombineMode(mode);
    }
    FillOutlines(fills.Ours, outlines, color);
    PolyPolygonFS(fills.Reference, outlines, color, TPolyFillMode::pfWinding);
    return fills;
}

// The largest difference of any channel of any pixel.
int LargestDifference(const TBitmap32& a, const TBitmap32& b)
{
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(static_cast<int>((a.Pixel(x, y) >> shift) & 0xFF) -
                                                     static_cast<int>((b.Pixel(x, y) >> shift) & 0xFF)));
    return largest;
}

int CoveredPixels(const TBitmap32& bitmap)
{
    int covered = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) covered += bitmap.Pixel(x, y) != kGround;
    return covered;
}

}  // namespace

TEST(OutlineFill, AgreesWithTheScanConverter)
{
    struct TCase {
        std::string Name;
        TArrayOfArrayOfDoublePoint Outlines;
        int Width, Height;
    };
    TArrayOfArrayOfDoublePoint turned = TextLike(1.7, 3.25, 2.5);
    const double c = std::cos(0.3), s = std::sin(0.3);
    for (auto& outline : turned)
        for (TDoublePoint& p : outline)
            p = {40 + (p.X - 40) * c - (p.Y - 20) * s, 20 + (p.X - 40) * s + (p.Y - 20) * c};
    const TCase cases[] = {
        {"text at 1x", TextLike(1, 0.3, 0.6), 50, 16},
        {"text at 1.7x, turned", turned, 90, 50},
        {"text at 0.4x", TextLike(0.4, 1.37, 2.91), 24, 10},
        {"outlines drawn the other way round",
         [] {
             TArrayOfArrayOfDoublePoint reversed = TextLike(1, 0.3, 0.6);
             for (auto& outline : reversed) std::reverse(outline.begin(), outline.end());
             return reversed;
         }(),
         50, 16},
        {"a square on the bitmap's right and bottom sides", {Rect(3.5, 2.25, 12, 9)}, 12, 9},
        {"two rings sharing the pixels between them", {Circle(8, 8, 6.3), Circle(20.4, 8, 6.3)}, 28, 16},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Opaque black on a transparent ground: each pixel's alpha is its coverage.
        const TFills coverage =
            Fill(test.Outlines, test.Width, test.Height, 0xFF000000, TCombineMode::cmBlend, 0);
        EXPECT_LE(LargestDifference(coverage.Ours, coverage.Reference), 1);
        for (const TCombineMode mode : {TCombineMode::cmMerge, TCombineMode::cmBlend})
            for (const TColor32 color : {kInk, kHalfInk}) {
                const TFills fills = Fill(test.Outlines, test.Width, test.Height, color, mode);
                EXPECT_LE(LargestDifference(fills.Ours, fills.Reference), 1);
                EXPECT_GT(CoveredPixels(fills.Ours), 0);
            }
    }
}

// Where the sums would count an overlap twice, or let outlines of both orientations cancel, the rows that
// show it are converted as the scan converter converts them.
TEST(OutlineFill, OverlapsAndOutlinesOfBothOrientationsFillAsTheScanConverterFillsThem)
{
    struct TCase {
        std::string Name;
        TArrayOfArrayOfDoublePoint Outlines;
    };
    const TCase cases[] = {
        {"overlapping squares", {Rect(2.3, 2.6, 14.7, 11.2), Rect(8.45, 6.1, 21.2, 15.8)}},
        {"a circle drawn twice", {Circle(12, 9, 6.6), Circle(12, 9, 6.6)}},
        {"a square beside one drawn the other way, in one pixel",
         {Rect(2.3, 2.6, 10.5, 11.2), Reversed(Rect(10.5, 3.1, 20.7, 14.3))}},
        {"a ring and a square overlapping it",
         {Circle(9, 9, 6.5), Reversed(Circle(9, 9, 3.5)), Rect(7.2, 1.5, 10.6, 17.3)}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const TFills fills = Fill(test.Outlines, 24, 18, kInk, TCombineMode::cmMerge);
        EXPECT_LE(LargestDifference(fills.Ours, fills.Reference), 1);
    }
}

// Outlines the sums cannot take (partly outside the bitmap, or with a point that is no number) are filled
// by the scan converter: clipped, with the bad point skipped, and nothing combined twice.
TEST(OutlineFill, OutlinesItCannotSumAreFilledByTheScanConverter)
{
    const TArrayOfArrayOfDoublePoint cases[] = {
        {Circle(2, 5, 6)},
        {Rect(3, 3, 30, 8)},
        {{{3, 2}, {12, 2}, {NAN, 5}, {12, 9}, {3, 9}}},
    };
    for (const auto& outlines : cases) {
        const TFills fills = Fill(outlines, 16, 12, kHalfInk, TCombineMode::cmMerge);
        EXPECT_EQ(LargestDifference(fills.Ours, fills.Reference), 0);
        EXPECT_GT(CoveredPixels(fills.Ours), 0);
    }
}

// The converter asked for some rows only gives those rows as it gives them in a whole conversion.
TEST(Raster2D, RowsAskedForAreConvertedAsInTheWholeConversion)
{
    const TArrayOfArrayOfDoublePoint outlines = TextLike(1.3, 0.45, 0.2);
    constexpr int kWidth = 64, kHeight = 22;
    std::vector<uint8_t> wanted(kHeight, 0);
    for (const int y : {0, 3, 4, 5, 11, 17, 21}) wanted[static_cast<size_t>(y)] = 1;
    auto collect = [&](auto convert) {
        std::vector<int> levels(kWidth * kHeight, 0);
        convert([&](const TCoverageSpan& span) {
            for (int i = 0; i < span.Length; ++i)
                levels[static_cast<size_t>(span.Y * kWidth + span.X + i)] = span.At(i);
        });
        return levels;
    };
    const std::vector<int> whole = collect([&](const TSpanCallback& onSpan) {
        RasterizePolyPolygon(outlines, TPolyFillMode::pfWinding, kWidth, kHeight, onSpan);
    });
    const std::vector<int> some = collect([&](const TSpanCallback& onSpan) {
        RasterizePolyPolygonRows(outlines, TPolyFillMode::pfWinding, kWidth, kHeight, wanted, onSpan);
    });
    int covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y * kWidth + x);
            if (wanted[static_cast<size_t>(y)]) {
                EXPECT_NEAR(some[i], whole[i], 1) << "pixel " << x << ", " << y;
                covered += whole[i] > 0;
            } else {
                EXPECT_EQ(some[i], 0) << "pixel " << x << ", " << y;
            }
        }
    EXPECT_GT(covered, 20);
}

namespace {

// A star of the given points whose inner vertices lie at ratio of the radius; step 2 with ratio 1 draws a
// pentagram in one stroke, crossing itself.
TArrayOfDoublePoint Star(double cx, double cy, double radius, int points, double ratio, int step = 1)
{
    TArrayOfDoublePoint star;
    const int vertices = step == 1 ? 2 * points : points;
    for (int i = 0; i < vertices; ++i) {
        const int k = step == 1 ? i : (i * step) % points;
        const double r = step == 1 && i % 2 ? radius * ratio : radius;
        const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * k / vertices;
        star.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return star;
}

}  // namespace

TEST(OutlineFill, TellsContoursThatRunOnceAroundTheirCentre)
{
    TArrayOfDoublePoint closed = Star(10, 10, 8, 5, 0.45);
    closed.push_back(closed.front());  // closed by its first point again, as shape outlines are
    TArrayOfDoublePoint twice = Circle(10, 10, 6, 24);
    const TArrayOfDoublePoint once = twice;
    twice.insert(twice.end(), once.begin(), once.end());
    const TArrayOfDoublePoint figureEight = {{2, 2}, {12, 12}, {12, 2}, {2, 12}};
    // A "C": its inner arc turns against the outer one about the mean of the vertices.
    TArrayOfDoublePoint letterC = Circle(10, 10, 8, 24);
    letterC.resize(18);
    const TArrayOfDoublePoint inner = Reversed([] {
        TArrayOfDoublePoint arc = Circle(10, 10, 4, 24);
        arc.resize(18);
        return arc;
    }());
    letterC.insert(letterC.end(), inner.begin(), inner.end());
    const struct {
        const char* Name;
        TArrayOfDoublePoint Contour;
        bool Once;
    } cases[] = {
        {"a circle", Circle(10, 10, 6), true},
        {"a circle drawn the other way", Reversed(Circle(10, 10, 6)), true},
        {"a star closed by its first point", closed, true},
        {"a thin rectangle", Rect(1, 4, 30, 4.5), true},
        {"a pentagram drawn in one stroke", Star(10, 10, 8, 5, 1, 2), false},
        {"a circle drawn twice", twice, false},
        {"a figure eight", figureEight, false},
        {"a letter C", letterC, false},
        {"three points on a line", {{1, 1}, {2, 2}, {3, 3}}, false},
        {"one point three times", {{1, 1}, {1, 1}, {1, 1}}, false},
    };
    for (const auto& test : cases) EXPECT_EQ(RunsOnceAroundItsCentre(test.Contour), test.Once) << test.Name;
}

// Shapes fill alike through either way, under either rule: a pentagram's centre stays empty under the
// alternate rule.
TEST(OutlineFill, PolygonsFillAsTheScanConverterFillsThem)
{
    const TArrayOfArrayOfDoublePoint cases[] = {
        {Star(12.3, 9.6, 8.2, 5, 0.42)},
        {Reversed(Circle(11.7, 9.2, 7.9, 300))},
        {Star(12.3, 9.6, 8.2, 5, 1, 2)},
        {Circle(7, 9, 5), Circle(15, 9, 5)},
    };
    for (const TPolyFillMode mode : {TPolyFillMode::pfAlternate, TPolyFillMode::pfWinding})
        for (const auto& outlines : cases) {
            TBitmap32 ours(24, 20), reference(24, 20);
            for (TBitmap32* bitmap : {&ours, &reference}) {
                bitmap->Clear(0);
                bitmap->SetCombineMode(TCombineMode::cmBlend);
            }
            FillPolyPolygon(ours, outlines, 0xFF000000, mode);
            PolyPolygonFS(reference, outlines, 0xFF000000, mode);
            EXPECT_LE(LargestDifference(ours, reference), 1);
        }
}

namespace {

// The band an outline of the given half width draws around a closed contour.
TArrayOfArrayOfDoublePoint Band(const TArrayOfDoublePoint& contour, double halfWidth)
{
    return GrowPolygon(PolygonOutline({contour}, true), halfWidth, 0.5);
}

}  // namespace

TEST(OutlineFill, TellsRings)
{
    // An inner circle whose side crosses the outer one's.
    const TArrayOfArrayOfDoublePoint crossing = {Circle(10, 10, 8), Reversed(Circle(13, 10, 6))};
    // A thin ellipse stroked wider than it is: the inner side of its band turns back on itself.
    TArrayOfDoublePoint thin;
    for (int i = 0; i < 200; ++i) {
        const double t = 2 * std::numbers::pi * i / 200;
        thin.push_back({20 + 16 * std::cos(t), 10 + 1.5 * std::sin(t)});
    }
    const struct {
        const char* Name;
        TArrayOfArrayOfDoublePoint Contours;
        bool Ring;
    } cases[] = {
        {"a circle in a circle, the other way", {Circle(10, 10, 8), Reversed(Circle(10.5, 9.5, 4))}, true},
        {"the same, the inner one first", {Reversed(Circle(10.5, 9.5, 4)), Circle(10, 10, 8)}, true},
        {"a square in a circle, touching it", {Circle(10, 10, 8, 4), Reversed(Rect(4, 4, 16, 16))}, false},
        {"the band of a circle", Band(Circle(10, 10, 6), 1.5), true},
        {"the band of a circle drawn the other way", Band(Reversed(Circle(10, 10, 6)), 1.5), true},
        // The inside of a long-sided point is mitred: the band's inner side does not loop through the tip.
        {"the band of a star", Band(Star(40, 40, 30, 5, 0.45), 2.5), true},
        {"the band of a thin ellipse", Band(thin, 2.5), false},
        {"a circle in a circle, the same way", {Circle(10, 10, 8), Circle(10, 10, 4)}, false},
        {"an inner circle crossing the outer one", crossing, false},
        {"a circle beside a circle", {Circle(10, 10, 4), Reversed(Circle(30, 10, 4))}, false},
        {"a letter C's inner arc about another centre",
         {Circle(10, 10, 8), Reversed(Star(4, 10, 3, 5, 0.5))},
         false},
        {"one circle", {Circle(10, 10, 8)}, false},
        {"three circles", {Circle(10, 10, 8), Reversed(Circle(10, 10, 4)), Circle(10, 10, 2)}, false},
    };
    for (const auto& test : cases) EXPECT_EQ(BoundsARing(test.Contours), test.Ring) << test.Name;
}

// Outline bands fill alike through either way, under either rule, where they are rings and where they are
// not.
TEST(OutlineFill, BandsFillAsTheScanConverterFillsThem)
{
    TArrayOfDoublePoint thin;
    for (int i = 0; i < 200; ++i) {
        const double t = 2 * std::numbers::pi * i / 200;
        thin.push_back({24.3 + 18 * std::cos(t), 20.2 + 1.5 * std::sin(t)});
    }
    const TArrayOfArrayOfDoublePoint cases[] = {
        Band(Circle(24.6, 19.7, 14.3, 300), 2.1),
        Band(Reversed(Star(24.2, 21.3, 17.6, 5, 0.45)), 1.7),
        Band(Star(24.2, 21.3, 17.6, 7, 0.7), 0.6),
        Band(thin, 2.3),
    };
    for (const TPolyFillMode mode : {TPolyFillMode::pfAlternate, TPolyFillMode::pfWinding})
        for (const auto& band : cases) {
            TBitmap32 ours(48, 42), reference(48, 42);
            for (TBitmap32* bitmap : {&ours, &reference}) {
                bitmap->Clear(kGround);
                bitmap->SetCombineMode(TCombineMode::cmBlend);
            }
            FillPolyPolygon(ours, band, kHalfInk, mode);
            PolyPolygonFS(reference, band, kHalfInk, mode);
            EXPECT_LE(LargestDifference(ours, reference), 1);
        }
}

// Outlines drawn large are summed a strip of rows at a time, and edges that pass from one strip into the next
// (or begin and end on a strip's side) leave no seam.
TEST(OutlineFill, LargeOutlinesFillAsTheScanConverterFillsThem)
{
    const TArrayOfArrayOfDoublePoint cases[] = {
        Band(Star(350.3, 349.6, 330.2, 7, 0.6), 4.7),
        {Rect(20, 20, 680, 680), Reversed(Rect(40, 131, 660, 262))},
        {Circle(350.5, 350.5, 340, 2000)},
    };
    for (const auto& outlines : cases) {
        TBitmap32 ours(700, 700), reference(700, 700);
        for (TBitmap32* bitmap : {&ours, &reference}) {
            bitmap->Clear(kGround);
            bitmap->SetCombineMode(TCombineMode::cmBlend);
        }
        FillOutlines(ours, outlines, kHalfInk);
        PolyPolygonFS(reference, outlines, kHalfInk, TPolyFillMode::pfWinding);
        EXPECT_LE(LargestDifference(ours, reference), 1);
        EXPECT_GT(CoveredPixels(ours), 10000);
    }
}

// A run of glyphs wider than the sums take at once is summed a few glyphs at a time: glyphs whose columns
// meet go together, and overlapping outlines in one group go to the scan converter without the rows of the
// others being drawn twice.
TEST(OutlineFill, AWideRunOfGlyphsFillsAsTheScanConverterFillsIt)
{
    TArrayOfArrayOfDoublePoint run;
    for (const double dx : {0.3, 200.3, 570.3}) {
        const TArrayOfArrayOfDoublePoint glyphs = TextLike(4, dx, 2);
        run.insert(run.end(), glyphs.begin(), glyphs.end());
    }
    // Between them: two overlapping squares, and two bars apart by less than a pixel, in one column.
    run.push_back(Rect(400, 20, 420, 40));
    run.push_back(Rect(410.5, 30.5, 430, 50));
    run.push_back(Rect(450, 10, 500.4, 30));
    run.push_back(Rect(500.6, 10, 560, 30));
    for (const TColor32 color : {kInk, kHalfInk}) {
        const TFills fills = Fill(run, 800, 70, color, TCombineMode::cmBlend);
        EXPECT_LE(LargestDifference(fills.Ours, fills.Reference), 1);
        EXPECT_GT(CoveredPixels(fills.Ours), 10000);
    }
}
