// The rasteriser as it was before its rows were split into independent groups: every row cut into bands at
// fixed quarter rows and at each of its vertices, all edges of the row walked in every band, and the
// coverage of the whole extent of a row summed pixel by pixel. Kept here, as it was, as the reference the
// faster one must agree with within one coverage level.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>

#include "platform/Raster2D.h"
#include "tests/platform/PeerScript.h"

namespace reference {
namespace {

// Coverage is accumulated as area in pixel units. Doubles keep a prefix sum across the widest bitmap
// (2^28 pixels) exact to far below one coverage level, and need no overflow care after clipping.
using TArea = double;

// Each row is cut into bands at every vertex inside it and at these fixed steps. Within a band every edge
// runs from its top to its bottom and, unless two edges cross there, their left-to-right order is fixed, so
// the fill rule picks the boundaries exactly; the fixed steps keep the error of a crossing to a small
// triangle of its band.
constexpr int kFixedBandsPerRow = 4;
// A row that would need more bands (thousands of vertices in one row, e.g. a scribble or a dense curve)
// is sampled instead: each edge that crosses the middle of one of kSampledBandsPerRow bands counts there
// as a vertical step. That bounds the work per row and keeps every winding number exact (an edge that
// ends inside a band would otherwise count for the whole band, and a chain of them would shift the winding
// for the rest of the row); only the coverage near those vertices is approximate.
constexpr size_t kMaxBandsPerRow = 64;
constexpr int kSampledBandsPerRow = 16;

// Vertices beyond this many pixels are pulled in before clipping, so that differences of coordinates stay
// finite. At that distance the pull moves an edge inside any target by far less than a coverage level.
constexpr double kCoordinateLimit = 1e12;

// Runs of equal coverage at least this long go out as constant spans; shorter ones join a per-pixel span.
constexpr int kMinConstantRun = 4;

struct TEdge {
    double X0, Y0, X1, Y1;  // Y0 < Y1, every X inside the target's columns
    double Direction;       // +1 for an edge running down the screen, -1 for one running up
    double XAt(double y) const { return X0 + (y - Y0) / (Y1 - Y0) * (X1 - X0); }
};

double ClampCoordinate(double v)
{
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// Turns contours into edges clipped to the target: parts above or below it are dropped, parts left or right
// of it are projected onto its side. Projection keeps the winding number of every point inside the target,
// which is all a scan line needs, and leaves no coordinate that could wrap in later arithmetic.
class TEdgeBuilder {
public:
    TEdgeBuilder(double width, double height) : FWidth(width), FHeight(height) {}

    void AddContour(const TArrayOfDoublePoint& contour)
    {
        TArrayOfDoublePoint points;
        points.reserve(contour.size());
        for (const TDoublePoint& p : contour)
            if (std::isfinite(p.X) && std::isfinite(p.Y))
                points.push_back({ClampCoordinate(p.X), ClampCoordinate(p.Y)});
        if (points.size() < 3) return;
        for (size_t i = 0; i < points.size(); ++i) AddSegment(points[i], points[(i + 1) % points.size()]);
    }

    std::vector<TEdge> TakeEdges() { return std::move(FEdges); }

private:
    void AddSegment(TDoublePoint a, TDoublePoint b)
    {
        if (a.Y == b.Y) return;  // horizontal edges change no winding number
        const double direction = a.Y < b.Y ? 1 : -1;
        if (b.Y < a.Y) std::swap(a, b);
        if (b.Y <= 0 || a.Y >= FHeight) return;
        const TEdge line{a.X, a.Y, b.X, b.Y, direction};
        const double top = std::max(a.Y, 0.0);
        const double bottom = std::min(b.Y, FHeight);

        // Split where the edge crosses the target's left or right side, so each piece lies on one side.
        double cuts[4] = {top, 0, 0, bottom};
        int count = 1;
        for (const double side : {0.0, FWidth}) {
            if ((a.X - side) * (b.X - side) >= 0) continue;
            const double y = a.Y + (side - a.X) / (b.X - a.X) * (b.Y - a.Y);
            if (y > top && y < bottom) cuts[count++] = y;
        }
        cuts[count++] = bottom;
        std::sort(cuts + 1, cuts + count - 1);
        for (int i = 0; i + 1 < count; ++i) {
            const double y0 = cuts[i], y1 = cuts[i + 1];
            if (y1 <= y0) continue;
            FEdges.push_back({std::clamp(line.XAt(y0), 0.0, FWidth), y0,
                              std::clamp(line.XAt(y1), 0.0, FWidth), y1, direction});
        }
    }

    double FWidth;
    double FHeight;
    std::vector<TEdge> FEdges;
};

// The area accumulator of one row: each boundary piece adds the change of its coverage from cell to cell,
// so that a prefix sum along the row gives each pixel's covered area.
class TRowAccumulator {
public:
    explicit TRowAccumulator(int width) : FDeltas(static_cast<size_t>(width) + 2, 0) {}

    bool Empty() const { return FLow > FHigh; }
    int Low() const { return FLow; }
    int High() const { return FHigh; }

    // A boundary crossing a band between xa and xb (in either order): the area right of it, over the band's
    // height d, is added (d > 0) or taken away (d < 0).
    void AddLine(double xa, double xb, TArea d)
    {
        if (xa > xb) std::swap(xa, xb);
        const int first = static_cast<int>(std::floor(xa));
        const int last = static_cast<int>(std::floor(xb)) + 1;
        const double span = xb - xa;
        TArea previous = 0;
        for (int i = first; i <= last; ++i) {
            const TArea current = span < 1e-12 ? std::clamp(i + 1 - xa, 0.0, 1.0)
                                               : (RampIntegral(i + 1 - xa) - RampIntegral(i + 1 - xb)) / span;
            FDeltas[static_cast<size_t>(i)] += d * (current - previous);
            previous = current;
        }
        FLow = std::min(FLow, first);
        FHigh = std::max(FHigh, last);
    }

    // Hands the prefix sums of cells Low..min(High, width - 1) to sink and clears the row.
    template <typename Sink>
    void Drain(int width, Sink&& sink)
    {
        TArea running = 0;
        const int end = std::min(FHigh, width - 1);
        for (int i = FLow; i <= end; ++i) {
            running += FDeltas[static_cast<size_t>(i)];
            sink(i, running);
        }
        std::fill(FDeltas.begin() + FLow, FDeltas.begin() + FHigh + 1, 0);
        FLow = std::numeric_limits<int>::max();
        FHigh = std::numeric_limits<int>::min();
    }

private:
    // The integral from -infinity to u of clamp(v, 0, 1): how much of a cell lies right of an edge point,
    // integrated over the edge's horizontal travel.
    static TArea RampIntegral(double u)
    {
        if (u <= 0) return 0;
        if (u <= 1) return u * u / 2;
        return u - 0.5;
    }

    std::vector<TArea> FDeltas;
    int FLow = std::numeric_limits<int>::max();
    int FHigh = std::numeric_limits<int>::min();
};

bool Inside(TPolyFillMode mode, int winding)
{
    return mode == TPolyFillMode::pfWinding ? winding != 0 : (winding & 1) != 0;
}

// Collects one row's coverage and hands it out as spans, constant where coverage does not change.
class TSpanEmitter {
public:
    TSpanEmitter(int width, const TSpanCallback& onSpan)
        : FCoverage(static_cast<size_t>(width), 0), FLevels(static_cast<size_t>(width)), FOnSpan(onSpan)
    {
    }

    void Set(int x, TArea area)
    {
        FCoverage[static_cast<size_t>(x)] = area;
        FLow = std::min(FLow, x);
        FHigh = std::max(FHigh, x);
    }

    void EmitRow(int y)
    {
        if (FLow > FHigh) return;
        for (int x = FLow; x <= FHigh; ++x) {
            const TArea c = std::clamp(FCoverage[static_cast<size_t>(x)], TArea{0}, TArea{1});
            FLevels[static_cast<size_t>(x)] = static_cast<uint8_t>(c * 255 + 0.5);
            FCoverage[static_cast<size_t>(x)] = 0;
        }
        int pending = -1;  // start of a per-pixel span being gathered
        int x = FLow;
        while (x <= FHigh) {
            const uint8_t level = FLevels[static_cast<size_t>(x)];
            int end = x + 1;
            while (end <= FHigh && FLevels[static_cast<size_t>(end)] == level) ++end;
            if (level == 0 || end - x >= kMinConstantRun) {
                if (pending >= 0)
                    FOnSpan({y, pending, x - pending, &FLevels[static_cast<size_t>(pending)], 0});
                pending = -1;
                if (level != 0) FOnSpan({y, x, end - x, nullptr, level});
            } else if (pending < 0) {
                pending = x;
            }
            x = end;
        }
        if (pending >= 0)
            FOnSpan({y, pending, FHigh + 1 - pending, &FLevels[static_cast<size_t>(pending)], 0});
        FLow = std::numeric_limits<int>::max();
        FHigh = std::numeric_limits<int>::min();
    }

private:
    std::vector<TArea> FCoverage;
    std::vector<uint8_t> FLevels;
    const TSpanCallback& FOnSpan;
    int FLow = std::numeric_limits<int>::max();
    int FHigh = std::numeric_limits<int>::min();
};

class TScanConverter {
public:
    TScanConverter(std::vector<TEdge> edges, TPolyFillMode mode, int width, int height)
        : FEdges(std::move(edges)), FMode(mode), FWidth(width), FHeight(height), FRow(width)
    {
        std::sort(FEdges.begin(), FEdges.end(), [](const TEdge& a, const TEdge& b) { return a.Y0 < b.Y0; });
    }

    void Run(const TSpanCallback& onSpan)
    {
        if (FEdges.empty()) return;
        TSpanEmitter emitter(FWidth, onSpan);
        size_t next = 0;
        std::vector<const TEdge*> active;
        for (int y = static_cast<int>(std::floor(FEdges.front().Y0)); y < FHeight; ++y) {
            std::erase_if(active, [y](const TEdge* e) { return e->Y1 <= y; });
            while (next < FEdges.size() && FEdges[next].Y0 < y + 1) active.push_back(&FEdges[next++]);
            if (active.empty()) {
                if (next == FEdges.size()) break;
                continue;
            }
            if (BandCuts(active, y)) {
                for (size_t i = 0; i + 1 < FCuts.size(); ++i) AccumulateBand(active, FCuts[i], FCuts[i + 1]);
            } else {
                for (int i = 0; i < kSampledBandsPerRow; ++i)
                    SampleBand(active, y + double(i) / kSampledBandsPerRow, 1.0 / kSampledBandsPerRow);
            }
            if (FRow.Empty()) continue;
            FRow.Drain(FWidth, [&](int x, TArea coverage) { emitter.Set(x, coverage); });
            emitter.EmitRow(y);
        }
    }

private:
    struct TCrossing {
        double XMid, XTop, XBottom;
        int Direction;
    };

    // The bands of row y in FCuts; false when the row has too many vertices to cut at each.
    bool BandCuts(const std::vector<const TEdge*>& active, int y)
    {
        FCuts.clear();
        for (int i = 0; i <= kFixedBandsPerRow; ++i) FCuts.push_back(y + double(i) / kFixedBandsPerRow);
        for (const TEdge* e : active) {
            if (e->Y0 > y && e->Y0 < y + 1) FCuts.push_back(e->Y0);
            if (e->Y1 > y && e->Y1 < y + 1) FCuts.push_back(e->Y1);
            if (FCuts.size() > kMaxBandsPerRow) return false;
        }
        std::sort(FCuts.begin(), FCuts.end());
        FCuts.erase(std::unique(FCuts.begin(), FCuts.end()), FCuts.end());
        return true;
    }

    // One band of a sampled row: the edges crossing its middle line, as vertical steps of its height.
    void SampleBand(const std::vector<const TEdge*>& active, double top, double height)
    {
        FCrossings.clear();
        const double mid = top + height / 2;
        for (const TEdge* e : active) {
            if (mid < e->Y0 || mid >= e->Y1) continue;
            const double x = e->XAt(mid);
            FCrossings.push_back({x, x, x, static_cast<int>(e->Direction)});
        }
        WalkCrossings(height);
    }

    // Walks the edges of one band from left to right, counting the winding number; an edge where the fill
    // rule turns on adds the coverage right of it, one where it turns off takes it away again.
    void AccumulateBand(const std::vector<const TEdge*>& active, double top, double bottom)
    {
        FCrossings.clear();
        const double mid = (top + bottom) / 2;
        for (const TEdge* e : active) {
            const double y0 = std::max(e->Y0, top);
            const double y1 = std::min(e->Y1, bottom);
            if (y1 <= y0) continue;
            FCrossings.push_back({e->XAt(mid), e->XAt(y0), e->XAt(y1), static_cast<int>(e->Direction)});
        }
        WalkCrossings(bottom - top);
    }

    void WalkCrossings(double height)
    {
        // Insertion sort, as the list is small and mostly in the order of the band before.
        for (size_t i = 1; i < FCrossings.size(); ++i)
            for (size_t j = i; j > 0 && FCrossings[j].XMid < FCrossings[j - 1].XMid; --j)
                std::swap(FCrossings[j], FCrossings[j - 1]);
        int winding = 0;
        for (const TCrossing& c : FCrossings) {
            const bool wasInside = Inside(FMode, winding);
            winding += c.Direction;
            const bool isInside = Inside(FMode, winding);
            if (isInside != wasInside) FRow.AddLine(c.XTop, c.XBottom, isInside ? height : -height);
        }
    }

    std::vector<TEdge> FEdges;
    TPolyFillMode FMode;
    int FWidth;
    int FHeight;
    TRowAccumulator FRow;
    std::vector<double> FCuts;
    std::vector<TCrossing> FCrossings;
};

}  // namespace

void Rasterize(const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode, int width, int height,
               const TSpanCallback& onSpan)
{
    if (width <= 0 || height <= 0) return;
    TEdgeBuilder builder(width, height);
    for (const auto& contour : contours) builder.AddContour(contour);
    TScanConverter(builder.TakeEdges(), mode, width, height).Run(onSpan);
}

}  // namespace reference

namespace {

TByteMap ByRaster2D(const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode, int width, int height)
{
    TByteMap map(width, height);
    PolyPolygonCoverage(map, contours, mode);
    return map;
}

// Shapely's area of each pixel inside the polygon, row by row; empty when Shapely is missing.
std::vector<double> ExactAreas(const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode, int width,
                               int height)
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
    const auto output = peers::Run("polygon_coverage.py", json.str());
    std::vector<double> areas;
    if (!output) return areas;
    std::istringstream in(*output);
    for (double area; in >> area;) areas.push_back(area);
    EXPECT_EQ(areas.size(), static_cast<size_t>(width) * height);
    return areas;
}

TByteMap ByReference(const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode, int width, int height)
{
    TByteMap map(width, height);
    map.Clear(0);
    reference::Rasterize(contours, mode, width, height, [&](const TCoverageSpan& span) {
        for (int i = 0; i < span.Length; ++i) map.Value(span.X + i, span.Y) = span.At(i);
    });
    return map;
}

TArrayOfDoublePoint Ellipse(double cx, double cy, double rx, double ry, int n, bool reversed = false)
{
    TArrayOfDoublePoint points;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * (reversed ? n - i : i) / n;
        points.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return points;
}

TArrayOfDoublePoint Star(double cx, double cy, double outer, double inner, int tips)
{
    TArrayOfDoublePoint points;
    for (int i = 0; i < 2 * tips; ++i) {
        const double t = -std::numbers::pi / 2 + std::numbers::pi * i / tips;
        const double r = i % 2 ? inner : outer;
        points.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return points;
}

TArrayOfDoublePoint Scribble(int n, double size, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(0.05 * size, 0.95 * size);
    TArrayOfDoublePoint points;
    for (int i = 0; i < n; ++i) points.push_back({coordinate(random), coordinate(random)});
    return points;
}

// Wavy outer contours, most with a counter turning the other way, in lines: what flattened glyphs look like.
TArrayOfArrayOfDoublePoint Glyphs(int lines, int perLine, double advance, double height)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    TArrayOfArrayOfDoublePoint contours;
    for (int line = 0; line < lines; ++line)
        for (int i = 0; i < perLine; ++i) {
            const double cx = advance * (i + 0.8), cy = height * (line + 0.7) + 0.1 * height * std::sin(i);
            const double rx = advance * (0.3 + 0.1 * unit(random)), ry = height * (0.3 + 0.05 * unit(random));
            const int lobes = 2 + static_cast<int>(unit(random) * 4);
            const double phase = 2 * std::numbers::pi * unit(random);
            auto outline = [&](double scale, int n, bool reversed) {
                TArrayOfDoublePoint points;
                for (int k = 0; k < n; ++k) {
                    const double t = 2 * std::numbers::pi * (reversed ? n - k : k) / n;
                    const double wobble = 1 + 0.18 * std::sin(lobes * t + phase);
                    const double x = rx * scale * wobble * std::cos(t), y = ry * scale * wobble * std::sin(t);
                    points.push_back({cx + x + 0.2 * y, cy + y});
                }
                return points;
            };
            contours.push_back(outline(1, 140, false));
            if (unit(random) < 0.75) contours.push_back(outline(0.55, 80, true));
        }
    return contours;
}

// A staircase: horizontal sides at fractional heights, each separating a row's upper part from its lower.
TArrayOfDoublePoint Staircase()
{
    TArrayOfDoublePoint points = {{2.5, 30.7}};
    double x = 2.5, y = 30.7;
    for (int i = 0; i < 9; ++i) {
        y -= 2.35;
        points.push_back({x, y});
        x += 3.3;
        points.push_back({x, y});
    }
    points.push_back({x, 30.7});
    return points;
}

// Thin triangles fanning out from one point: near it many edges share each pixel.
TArrayOfArrayOfDoublePoint Fan()
{
    TArrayOfArrayOfDoublePoint contours;
    for (int i = 0; i < 24; ++i) {
        const double t0 = std::numbers::pi * i / 24, t1 = t0 + std::numbers::pi / 60;
        contours.push_back({{20.2, 20.6},
                            {20.2 + 19 * std::cos(t0), 20.6 + 19 * std::sin(t0)},
                            {20.2 + 19 * std::cos(t1), 20.6 + 19 * std::sin(t1)}});
    }
    return contours;
}

}  // namespace

// Where the reference sampled a row (more vertices in it than it would cut at), it is itself a few levels
// off; there the faster rasteriser, which samples no row that does not cross itself, is held to the exact
// area instead (Shapely's per-pixel intersection areas).
TEST(Raster2DAgreement, CoverageMatchesTheBandedReferenceWithinOneLevel)
{
    const auto evenOdd = TPolyFillMode::pfAlternate;
    const auto nonZero = TPolyFillMode::pfWinding;
    struct Case {
        const char* name;
        TArrayOfArrayOfDoublePoint contours;
        TPolyFillMode mode;
        int width, height;
    };
    const TArrayOfArrayOfDoublePoint discs = {Ellipse(30.3, 30.1, 22.4, 19.7, 90),
                                              Ellipse(44.8, 38.6, 20.1, 24.2, 90)};
    const TArrayOfDoublePoint square = {{4.25, 4.6}, {20.75, 4.6}, {20.75, 18.3}, {4.25, 18.3}};
    const TArrayOfDoublePoint shifted = {{7.55, 6.8}, {24.05, 6.8}, {24.05, 20.5}, {7.55, 20.5}};
    const Case cases[] = {
        {"ellipse of 1440 vertices", {Ellipse(150.4, 130.2, 141.3, 118.6, 1440)}, evenOdd, 300, 260},
        {"ten-point star", {Star(100.3, 99.8, 96, 42, 10)}, evenOdd, 200, 200},
        {"self-crossing path, even-odd", {Scribble(400, 300, 11)}, evenOdd, 300, 300},
        {"self-crossing path, non-zero", {Scribble(400, 300, 11)}, nonZero, 300, 300},
        {"short self-crossing path, even-odd", {Scribble(12, 60, 3)}, evenOdd, 60, 60},
        {"glyph outlines, non-zero", Glyphs(2, 10, 30, 45), nonZero, 330, 100},
        {"glyph outlines, even-odd", Glyphs(2, 10, 30, 45), evenOdd, 330, 100},
        {"staircase", {Staircase()}, evenOdd, 36, 34},
        {"overlapping discs turning alike, even-odd", discs, evenOdd, 70, 70},
        {"overlapping discs turning alike, non-zero", discs, nonZero, 70, 70},
        {"one square twice and once shifted, even-odd", {square, square, shifted}, evenOdd, 28, 28},
        {"one square twice and once shifted, non-zero", {square, square, shifted}, nonZero, 28, 28},
        {"fan of slivers", Fan(), nonZero, 42, 42},
        // Flat ellipses: at their ends each row's group is one path turning inside a pixel, both ways round.
        {"paths turning inside pixels",
         {Ellipse(20.3, 9.7, 17.2, 0.6, 24), Ellipse(20.6, 20.4, 17.1, 0.45, 30, true)},
         nonZero,
         42,
         30},
        // Its right part is projected onto the target's side, where the path runs up and back down.
        {"a path out past the side and back",
         {{{2.5, 3.5}, {40, 1.25}, {40, 20.5}, {5.5, 9.7}}},
         evenOdd,
         24,
         24},
        {"vertices on pixel corners", {{{10, 2}, {18, 10}, {10, 18}, {2, 10}}}, evenOdd, 20, 20},
        {"cut by the sides, far away",
         {{{-3e9, 12.5}, {40.3, -2e9}, {61.7, 30.2}, {25.1, 7e8}}, Star(20.5, 20.5, 30, 12, 5)},
         nonZero,
         48,
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TByteMap got = ByRaster2D(c.contours, c.mode, c.width, c.height);
        const TByteMap expected = ByReference(c.contours, c.mode, c.width, c.height);
        std::optional<std::vector<double>> exact;
        int covered = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                covered += expected.Value(x, y) != 0;
                if (std::abs(got.Value(x, y) - expected.Value(x, y)) <= 1) continue;
                if (!exact) exact = ExactAreas(c.contours, c.mode, c.width, c.height);
                if (exact->empty())
                    GTEST_SKIP() << "python3-shapely is missing (scripts/deps.sh installs it)";
                const double area = (*exact)[static_cast<size_t>(y) * c.width + x] * 255;
                EXPECT_NEAR(got.Value(x, y), area, 1)
                    << "pixel " << x << ", " << y << ", reference " << int(expected.Value(x, y));
                EXPECT_GT(std::abs(expected.Value(x, y) - area), 1) << "pixel " << x << ", " << y;
            }
        EXPECT_GT(covered, 0);
    }
}

// Random paths of few enough vertices that the reference never samples a row: crossing soups, points on a
// half-pixel grid (crossings and vertices on band borders, ties between crossings), runs of horizontal sides,
// and vertices far outside the target.
TEST(Raster2DAgreement, RandomPathsMatchTheBandedReferenceWithinOneLevel)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 400; ++trial) {
        const int width = 5 + static_cast<int>(random() % 50), height = 5 + static_cast<int>(random() % 50);
        const int kind = trial % 4;
        TArrayOfArrayOfDoublePoint contours;
        // At most 29 vertices: with the row's quarter cuts that stays within the reference's 64 band cuts.
        for (int budget = 29; budget >= 3;) {
            const int n = std::min(budget, 3 + static_cast<int>(random() % 10));
            budget -= n;
            TArrayOfDoublePoint points;
            for (int i = 0; i < n; ++i) {
                double x = unit(random) * 1.4 * width - 0.2 * width,
                       y = unit(random) * 1.4 * height - 0.2 * height;
                if (kind == 1) x = std::round(2 * x) / 2, y = std::round(2 * y) / 2;
                if (kind == 2 && i % 2) y = points.back().Y;
                if (kind == 3 && random() % 2) x = (unit(random) - 0.5) * 1e10;
                points.push_back({x, y});
            }
            contours.push_back(points);
        }
        for (const TPolyFillMode mode : {TPolyFillMode::pfAlternate, TPolyFillMode::pfWinding}) {
            const TByteMap got = ByRaster2D(contours, mode, width, height);
            const TByteMap expected = ByReference(contours, mode, width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_LE(std::abs(got.Value(x, y) - expected.Value(x, y)), 1)
                        << "trial " << trial << ", "
                        << (mode == TPolyFillMode::pfWinding ? "non-zero" : "even-odd") << ", pixel " << x
                        << ", " << y;
        }
    }
}
