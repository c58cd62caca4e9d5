#include "platform/Raster2D.h"

#include <algorithm>
#include <cmath>

#include "platform/Blend.h"

namespace {

// Coverage is accumulated as area in pixel units. Doubles keep a prefix sum across the widest bitmap
// (2^28 pixels) exact to far below one coverage level, and need no overflow care after clipping.
using TArea = double;

// Each row is cut into bands at every vertex inside it and at these fixed steps. Within a band every edge
// runs from its top to its bottom and, unless two edges cross there, their left-to-right order is fixed, so
// the fill rule picks the boundaries exactly; the fixed steps keep the error of a crossing to a small
// triangle of its band.
constexpr int kFixedBandsPerRow = 4;
// A row that would need more bands (thousands of vertices in one row, e.g. a scribble) keeps only the fixed
// ones, which bounds the work per row; coverage near those vertices is then approximate.
constexpr size_t kMaxBandsPerRow = 64;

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
            const std::vector<double>& cuts = BandCuts(active, y);
            for (size_t i = 0; i + 1 < cuts.size(); ++i) AccumulateBand(active, cuts[i], cuts[i + 1]);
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

    const std::vector<double>& BandCuts(const std::vector<const TEdge*>& active, int y)
    {
        FCuts.clear();
        for (int i = 0; i <= kFixedBandsPerRow; ++i) FCuts.push_back(y + double(i) / kFixedBandsPerRow);
        for (const TEdge* e : active) {
            if (e->Y0 > y && e->Y0 < y + 1) FCuts.push_back(e->Y0);
            if (e->Y1 > y && e->Y1 < y + 1) FCuts.push_back(e->Y1);
            if (FCuts.size() > kMaxBandsPerRow) {
                FCuts.resize(kFixedBandsPerRow + 1);
                return FCuts;
            }
        }
        std::sort(FCuts.begin(), FCuts.end());
        FCuts.erase(std::unique(FCuts.begin(), FCuts.end()), FCuts.end());
        return FCuts;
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
        // Insertion sort, as the list is small and mostly in the order of the band before.
        for (size_t i = 1; i < FCrossings.size(); ++i)
            for (size_t j = i; j > 0 && FCrossings[j].XMid < FCrossings[j - 1].XMid; --j)
                std::swap(FCrossings[j], FCrossings[j - 1]);
        const double height = bottom - top;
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

void RasterizePolyPolygon(const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode, int width,
                          int height, const TSpanCallback& onSpan)
{
    if (width <= 0 || height <= 0) return;
    TEdgeBuilder builder(width, height);
    for (const auto& contour : contours) builder.AddContour(contour);
    TScanConverter(builder.TakeEdges(), mode, width, height).Run(onSpan);
}

void PolyPolygonFS(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, TColor32 color,
                   TPolyFillMode mode)
{
    const TCombineMode combine = bitmap.CombineMode();
    const bool opaque = AlphaComponent(color) == 255;
    RasterizePolyPolygon(contours, mode, bitmap.Width(), bitmap.Height(), [&](const TCoverageSpan& span) {
        TColor32* row = bitmap.ScanLine(span.Y) + span.X;
        if (opaque && !span.Coverage && span.Constant == 255) {
            std::fill(row, row + span.Length, color);
            return;
        }
        for (int i = 0; i < span.Length; ++i) row[i] = CombineColor(combine, color, row[i], span.At(i));
    });
}

void PolyPolygonCoverage(TByteMap& map, const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode)
{
    map.Clear(0);
    RasterizePolyPolygon(contours, mode, map.Width(), map.Height(), [&](const TCoverageSpan& span) {
        uint8_t* row = map.ScanLine(span.Y) + span.X;
        for (int i = 0; i < span.Length; ++i) row[i] = span.At(i);
    });
}
