// Stroke bands (outline, then grow by half the width, filled non-zero) against Clipper's offsets.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "platform/PolygonOutline.h"
#include "tests/platform/PeerScript.h"

namespace {

double CoveredArea(const TArrayOfArrayOfDoublePoint& contours, int width, int height)
{
    TByteMap map(width, height);
    PolyPolygonCoverage(map, contours, TPolyFillMode::pfWinding);
    double total = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) total += map.Value(x, y) / 255.0;
    return total;
}

std::optional<double> ClipperBandArea(const TArrayOfDoublePoint& line, double delta, bool closed)
{
    std::ostringstream json;
    json.precision(17);
    json << "{\"delta\": " << delta << ", \"closed\": " << (closed ? "true" : "false")
         << ", \"miter_limit\": 2, \"contours\": [[";
    for (size_t i = 0; i < line.size(); ++i)
        json << (i ? ", [" : "[") << line[i].X << ", " << line[i].Y << "]";
    json << "]]}";
    const auto output = peers::Run("clipper_offset.py", json.str());
    if (!output) return std::nullopt;
    return std::stod(*output);
}

// An ellipse divided as finely as the shape presets divide one: 4 n vertices, clockwise on screen.
TArrayOfDoublePoint FineEllipse(double cx, double cy, double rx, double ry, int n)
{
    TArrayOfDoublePoint points;
    for (int i = 0; i < 4 * n; ++i) {
        const double t = 2 * std::numbers::pi * i / (4 * n);
        points.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return points;
}

double Distance(TDoublePoint a, TDoublePoint b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

}  // namespace

TEST(PolygonOutline, BandsCoverTheAreaOfClipperOffsets)
{
    struct Case {
        const char* name;
        TArrayOfDoublePoint line;
        bool closed;
        double delta;
    };
    // Every corner turns by at most 120 degrees, where mitres of both agree.
    const Case cases[] = {
        {"rectangle", {{10.3, 12.6}, {50.3, 12.6}, {50.3, 42.6}, {10.3, 42.6}}, true, 2.5},
        {"L shape", {{8, 8}, {60, 8}, {60, 30}, {30, 30}, {30, 60}, {8, 60}}, true, 3.2},
        {"hexagon", {{40, 10}, {66, 25}, {66, 55}, {40, 70}, {14, 55}, {14, 25}}, true, 1.7},
        {"open zigzag", {{10, 60}, {30, 25}, {50, 55}, {70, 20}}, false, 2.25},
        {"thin hairline band", {{10.2, 10.7}, {60.1, 30.4}, {20.6, 65.3}}, true, 0.3},
        // Gentle turns, whose inner corners meet at their mitres.
        {"finely divided ellipse", FineEllipse(40, 40, 30, 24, 250), true, 2.9},
        // Ends far tighter than the stroke is wide: the inner side must not fold back into a hole.
        {"thin ellipse thicker stroked", FineEllipse(40, 40, 32, 1.5, 250), true, 2.5},
        {"open fine arc",
         [] {
             TArrayOfDoublePoint arc = FineEllipse(40, 40, 30, 30, 200);
             arc.resize(arc.size() / 2);
             return arc;
         }(),
         false, 1.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expected = ClipperBandArea(c.line, c.delta, c.closed);
        if (!expected) GTEST_SKIP() << "python3-pyclipper is missing (scripts/deps.sh installs it)";
        const auto band = GrowPolygon(PolygonOutline({c.line}, c.closed), c.delta, 0.5);
        EXPECT_NEAR(CoveredArea(band, 80, 80), *expected, *expected * 0.01);
    }
}

TEST(PolygonOutline, SharpCornersAreBevelledBeyondTheLimit)
{
    // Triangles with one corner of the given inner angle at the apex (0, 0), the contour clockwise on screen.
    struct Case {
        double degrees;
        double farthest;  // from the apex, in multiples of delta
    };
    const Case cases[] = {{60, 2.0}, {90, std::sqrt(2.0)}, {30, 1.0}, {10, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const double half = c.degrees / 2 * std::numbers::pi / 180;
        const TArrayOfDoublePoint triangle = {{0, 0},
                                              {100 * std::cos(half), -100 * std::sin(half)},
                                              {100 * std::cos(half), 100 * std::sin(half)}};
        const auto grown = GrowPolygon({triangle}, 1.0, 0.5);
        ASSERT_EQ(grown.size(), 1u);
        double farthest = 0;
        for (const TDoublePoint p : grown[0])
            if (p.X < 1) farthest = std::max(farthest, Distance(p, {0, 0}));
        EXPECT_NEAR(farthest, c.farthest, 1e-9);
    }
}

TEST(PolygonOutline, OpenLineGetsButtEnds)
{
    const auto band = GrowPolygon(PolygonOutline({{{10, 20}, {50, 20}}}, false), 3, 0.5);
    ASSERT_EQ(band.size(), 1u);
    EXPECT_NEAR(CoveredArea(band, 64, 40), 40 * 6, 1e-6);
    TByteMap map(64, 40);
    PolyPolygonCoverage(map, band, TPolyFillMode::pfWinding);
    EXPECT_EQ(map.Value(9, 20), 0);
    EXPECT_EQ(map.Value(10, 17), 255);
    EXPECT_EQ(map.Value(49, 22), 255);
    EXPECT_EQ(map.Value(50, 20), 0);
}

TEST(PolygonOutline, DegenerateLinesGiveNothing)
{
    EXPECT_TRUE(PolygonOutline({{}, {{5, 5}}}, true).empty());
    EXPECT_TRUE(GrowPolygon({{{5, 5}, {5, 5}, {5, 5}}}, 2, 0.5).empty());
}
