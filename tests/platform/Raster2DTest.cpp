// Polygon coverage is checked against exact areas: by hand for axis-aligned squares, and against Shapely's
// per-pixel intersection areas for slanted and self-intersecting shapes.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <sstream>

#include "platform/Blend.h"
#include "platform/Raster2D.h"
#include "tests/platform/PeerScript.h"

namespace {

TByteMap Coverage(const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode, int width, int height)
{
    TByteMap map(width, height);
    PolyPolygonCoverage(map, contours, mode);
    return map;
}

TArrayOfDoublePoint Rect(double left, double top, double right, double bottom)
{
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// A five-pointed star drawn in one stroke: its centre pentagon has winding number 2.
TArrayOfDoublePoint Star(double cx, double cy, double radius)
{
    TArrayOfDoublePoint points;
    for (int i = 0; i < 5; ++i) {
        const double angle = -std::numbers::pi / 2 + (i * 2 % 5) * 2 * std::numbers::pi / 5;
        points.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    return points;
}

double Overlap(double a0, double a1, double b0, double b1)
{
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

std::string ToJson(const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode, int width, int height)
{
    std::ostringstream json;
    json.precision(17);
    json << "{\"width\": " << width << ", \"height\": " << height << ", \"rule\": \""
         << (mode == TPolyFillMode::pfAlternate ? "evenodd" : "nonzero") << "\", \"contours\": [";
    for (size_t c = 0; c < contours.size(); ++c) {
        json << (c ? ", [" : "[");
        for (size_t i = 0; i < contours[c].size(); ++i)
            json << (i ? ", [" : "[") << contours[c][i].X << ", " << contours[c][i].Y << "]";
        json << "]";
    }
    json << "]}";
    return json.str();
}

}  // namespace

TEST(Raster2D, SquaresAtFractionalOffsetsCoverTheirExactArea)
{
    const TDoublePoint offsets[] = {{0, 0}, {0.5, 0.5}, {0.25, 0.75}, {0.1, 0.9}, {3.3, 2.6}, {0.999, 0.001}};
    for (const TPolyFillMode mode : {TPolyFillMode::pfAlternate, TPolyFillMode::pfWinding}) {
        for (const TDoublePoint o : offsets) {
            SCOPED_TRACE(testing::Message() << "offset " << o.X << ", " << o.Y);
            // A unit square and a larger one, the second given anticlockwise.
            const TArrayOfDoublePoint unit = Rect(o.X + 2, o.Y + 2, o.X + 3, o.Y + 3);
            TArrayOfDoublePoint large = Rect(o.X + 6, o.Y + 1, o.X + 10.5, o.Y + 4.25);
            std::reverse(large.begin(), large.end());
            const TByteMap map = Coverage({unit, large}, mode, 16, 10);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 16; ++x) {
                    double area = 0;
                    for (const auto& r : {unit, large})
                        area += Overlap(x, x + 1, std::min(r[0].X, r[2].X), std::max(r[0].X, r[2].X)) *
                                Overlap(y, y + 1, std::min(r[0].Y, r[2].Y), std::max(r[0].Y, r[2].Y));
                    EXPECT_NEAR(map.Value(x, y), area * 255, 0.5 + 1e-6) << "pixel " << x << ", " << y;
                }
        }
    }
}

TEST(Raster2D, SquareOnWholePixelsHasNoPartialPixels)
{
    TBitmap32 bitmap(20, 20);
    PolyPolygonFS(bitmap, {Rect(4, 5, 14, 15)}, Color32(0, 0, 255), TPolyFillMode::pfAlternate);
    int opaque = 0, other = 0;
    for (const TColor32 p : bitmap.Pixels()) {
        if (p == Color32(0, 0, 255))
            ++opaque;
        else if (p != 0)
            ++other;
    }
    EXPECT_EQ(opaque, 100);
    EXPECT_EQ(other, 0);
}

TEST(Raster2D, CoverageMatchesShapelyAreas)
{
    struct Case {
        const char* name;
        TArrayOfArrayOfDoublePoint contours;
        TPolyFillMode mode;
        int width, height;
    };
    const Case cases[] = {
        {"triangle", {{{2.3, 1.7}, {27.9, 8.2}, {9.1, 22.6}}}, TPolyFillMode::pfAlternate, 30, 24},
        {"star even-odd", {Star(20.3, 19.7, 17.2)}, TPolyFillMode::pfAlternate, 40, 40},
        {"star non-zero", {Star(20.3, 19.7, 17.2)}, TPolyFillMode::pfWinding, 40, 40},
        {"ring, same turning, even-odd",
         {Star(15.5, 15.2, 13), {{15.1, 9.3}, {21.2, 15.7}, {15.3, 21.9}, {9.4, 15.1}}},
         TPolyFillMode::pfAlternate,
         31,
         31},
        {"ring, same turning, non-zero",
         {Star(15.5, 15.2, 13), {{15.1, 9.3}, {21.2, 15.7}, {15.3, 21.9}, {9.4, 15.1}}},
         TPolyFillMode::pfWinding,
         31,
         31},
        {"cut by the target's sides",
         {{{-5.5, 3.2}, {14.7, -6.1}, {19.3, 12.8}, {2.2, 17.4}}},
         TPolyFillMode::pfWinding,
         12,
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto output = peers::Run("polygon_coverage.py", ToJson(c.contours, c.mode, c.width, c.height));
        if (!output) GTEST_SKIP() << "python3-shapely is missing (scripts/deps.sh installs it)";
        const TByteMap map = Coverage(c.contours, c.mode, c.width, c.height);
        std::istringstream in(*output);
        double total = 0, expectedTotal = 0;
        int crossingPixels = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                double area = 0;
                ASSERT_TRUE(in >> area);
                const double got = map.Value(x, y) / 255.0;
                total += got;
                expectedTotal += area;
                // Where two edges cross inside a pixel their order is known per quarter-pixel band only.
                if (std::abs(got - area) > 1.0 / 64) {
                    ++crossingPixels;
                    EXPECT_NEAR(got, area, 1.0 / 32) << "pixel " << x << ", " << y;
                }
            }
        EXPECT_LE(crossingPixels, 2);
        EXPECT_NEAR(total, expectedTotal, 0.05);
    }
}

TEST(Raster2D, SpansCarryTheFilledCoverage)
{
    const TArrayOfArrayOfDoublePoint star = {Star(24.6, 20.2, 19)};
    TByteMap fromSpans(48, 40);
    int lastY = -1, lastEnd = 0;
    RasterizePolyPolygon(star, TPolyFillMode::pfAlternate, 48, 40, [&](const TCoverageSpan& span) {
        ASSERT_GT(span.Length, 0);
        ASSERT_GE(span.X, 0);
        ASSERT_LE(span.X + span.Length, 48);
        // Rows from the top, runs from the left, never overlapping.
        ASSERT_GE(span.Y, lastY);
        if (span.Y == lastY) {
            ASSERT_GE(span.X, lastEnd);
        }
        lastY = span.Y;
        lastEnd = span.X + span.Length;
        for (int i = 0; i < span.Length; ++i) fromSpans.Value(span.X + i, span.Y) = span.At(i);
    });

    TBitmap32 filled(48, 40);
    filled.SetCombineMode(TCombineMode::cmMerge);
    PolyPolygonFS(filled, star, Color32(255, 255, 255), TPolyFillMode::pfAlternate);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) ASSERT_EQ(AlphaComponent(filled.Pixel(x, y)), fromSpans.Value(x, y));
}

TEST(Raster2D, TranslucentFillMergesByCoverage)
{
    TBitmap32 bitmap(8, 4);
    bitmap.SetCombineMode(TCombineMode::cmMerge);
    const TColor32 fill = Color32(0, 0, 255, 128);
    PolyPolygonFS(bitmap, {Rect(1, 0, 5.5, 4)}, fill, TPolyFillMode::pfAlternate);
    EXPECT_EQ(bitmap.Pixel(2, 1), fill);
    EXPECT_EQ(bitmap.Pixel(5, 1), MergeColor(fill, 0, 128));  // half covered
    EXPECT_EQ(bitmap.Pixel(6, 1), 0u);

    // A second coat over the first merges with it: more opaque, same colour.
    PolyPolygonFS(bitmap, {Rect(1, 0, 5.5, 4)}, fill, TPolyFillMode::pfAlternate);
    EXPECT_EQ(AlphaComponent(bitmap.Pixel(2, 1)), 128 + 128 - 128 * 128 / 255);
    EXPECT_NEAR(BlueComponent(bitmap.Pixel(2, 1)), 255, 1);
    EXPECT_EQ(RedComponent(bitmap.Pixel(2, 1)), 0);
}

TEST(Raster2D, HugeCoordinatesDoNotWrapAround)
{
    // A band from far left to far right; in 16.16 fixed point these vertices would overflow 32 bits.
    const TByteMap band = Coverage({Rect(-1e9, -1e9, 1e9, 5.5)}, TPolyFillMode::pfWinding, 20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(band.Value(x, y), y < 5 ? 255 : y == 5 ? 128 : 0) << x << ", " << y;

    // A sliver whose long edges meet a billion pixels away: nearly flat across the target.
    const TByteMap sliver = Coverage({{{-1e9, 4}, {1e9, 4}, {1e9, 6}}}, TPolyFillMode::pfAlternate, 20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_NEAR(sliver.Value(x, y), y == 4 ? 255 : 0, 1) << x << ", " << y;
}

TEST(Raster2D, UnusableInputDrawsNothing)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const TArrayOfArrayOfDoublePoint cases[] = {
        {},
        {{}},
        {{{1, 1}, {8, 8}}},                         // fewer than three vertices
        {{{1, 1}, {8, 1}, {8, 1}, {1, 1}}},         // no area
        {{{nan, 1}, {8, 1}, {inf, 8}, {1, -inf}}},  // no finite triangle left
        {Rect(30, 30, 40, 40)},                     // outside the target
    };
    for (const auto& contours : cases) {
        int spans = 0;
        RasterizePolyPolygon(contours, TPolyFillMode::pfWinding, 10, 10,
                             [&](const TCoverageSpan&) { ++spans; });
        EXPECT_EQ(spans, 0);
    }
    TBitmap32 empty;
    PolyPolygonFS(empty, {Rect(0, 0, 5, 5)}, 0xFF000000u, TPolyFillMode::pfWinding);
}

TEST(Raster2D, RowsWithThousandsOfVerticesKeepTheirWindingNumbers)
{
    // A ring of two dense circles, the inner one reversed, filled non-zero: near the top and bottom each row
    // holds hundreds of vertices, and the ring's hole must stay empty there all the same.
    constexpr double cx = 150, cy = 150, outer = 100, inner = 60;
    constexpr int n = 20000;
    TArrayOfArrayOfDoublePoint ring(2);
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * i / n;
        ring[0].push_back({cx + outer * std::cos(t), cy + outer * std::sin(t)});
        ring[1].push_back({cx + inner * std::cos(-t), cy + inner * std::sin(-t)});
    }
    TByteMap map;
    map.SetSize(300, 300);
    PolyPolygonCoverage(map, ring, TPolyFillMode::pfWinding);
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (std::fabs(r - outer) < 1.5 || std::fabs(r - inner) < 1.5) continue;
            const int expected = r > inner && r < outer ? 255 : 0;
            if (std::abs(map.ScanLine(y)[x] - expected) > 2) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(Raster2D, AConversionWhoseRowsMeetTensOfThousandsOfEdgesIsCutShortInTime)
{
    // Every edge of this zigzag runs from the top of the target to the bottom: each of the 4,000 rows meets
    // all 40,000 of them. Unbounded, the fill takes minutes; cut short, the top rows are covered and the
    // bottom ones left empty.
    constexpr int side = 4000, n = 40000;
    TArrayOfArrayOfDoublePoint zigzag(1);
    for (int i = 0; i < n; ++i) zigzag[0].push_back({side * (i + 0.5) / n, i % 2 ? side - 0.5 : 0.5});
    int firstRow = -1, lastRow = -1;
    const auto started = std::chrono::steady_clock::now();
    RasterizePolyPolygon(zigzag, TPolyFillMode::pfAlternate, side, side, [&](const TCoverageSpan& span) {
        if (firstRow < 0) firstRow = span.Y;
        lastRow = span.Y;
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 15);
    EXPECT_EQ(firstRow, 0);
    EXPECT_LT(lastRow, side - 1);
}
