#include "platform/Raster2D.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>

#include "platform/CombineSpan.h"

// How a row is converted. The edges crossing a row are cut into pieces, one per edge, and the pieces are
// gathered into groups: pieces that share a pixel, directly or through others. A pixel between two groups
// sees no boundary, so the winding number just left of a group is the same from the row's top to its
// bottom, and so is the one just right of it; that makes the groups independent of each other. (Horizontal
// edges change no winding number along a row, but they do separate the part of a row above them from the
// part below, so they join the groups they pass through.)
//  - A lone piece that is not cut by a vertex crosses the whole row; it turns the fill rule on or off for
//    the row's full height or not at all, and adds the exact area right of it in one step.
//  - A group that is one path, edges drawn one after another, and cannot cross itself there (a curve
//    turning in the row, a corner) parts its pixels into two sides; the areas its pieces add, weighted by
//    their directions, give the far side's area in every pixel in one step each.
//  - Other groups are cut into bands at their own vertices. In each band the pieces run from its top to its
//    bottom, and unless two of them cross, their left-to-right order is fixed, so the fill rule picks the
//    boundaries exactly.
//  - A group whose pieces cross inside the row is cut at fixed quarter rows and at every vertex of the row,
//  as
//    the whole row once was; the fixed steps keep the error of a crossing to a small triangle of its band. A
//    row that would need more bands (thousands of vertices in one row, e.g. a scribble or a dense curve) is
//    sampled instead: each piece that crosses the middle of one of kSampledBandsPerRow bands counts there as
//    a vertical step. That bounds the work per row and keeps every winding number exact; only the coverage
//    near the crossings is approximate.
// Only the pixels of the groups are worked one by one; between groups the coverage is 0 or full, and goes
// out as one constant span.

namespace {

// Coverage is accumulated as area in pixel units. Doubles keep a prefix sum across the widest bitmap
// (2^28 pixels) exact to far below one coverage level, and need no overflow care after clipping.
using TArea = double;

constexpr int kFixedBandsPerRow = 4;
constexpr size_t kMaxBandsPerRow = 64;
constexpr int kSampledBandsPerRow = 16;

// Vertices beyond this many pixels are pulled in before clipping, so that differences of coordinates stay
// finite. At that distance the pull moves an edge inside any target by far less than a coverage level.
constexpr double kCoordinateLimit = 1e12;

// Pieces closer than this are taken to share a pixel, so that rounding in the position of a shared vertex
// never splits what the vertex joins; it also lets an order within a band differ by rounding only.
constexpr double kTouch = 1e-6;

// Runs of equal coverage at least this long go out as constant spans; shorter ones join a per-pixel span.
constexpr int kMinConstantRun = 4;

// One conversion stops after this long, leaving the rows below uncovered. A few hundred kilobytes of outline
// whose edges each cross the whole target meet tens of thousands of pieces in every row and would hold a
// paint for minutes. The clock is read only once this many pieces have been handled, so real shapes are
// never cut short by a slow machine, and then every kClockPieces more.
constexpr std::chrono::milliseconds kMaxConversionTime{2000};
constexpr size_t kUntimedPieces = size_t{1} << 22;
constexpr size_t kClockPieces = size_t{1} << 16;

// Coordinates here lie within a pixel of the target, far inside int's range.
int FloorToInt(double v)
{
    const int i = static_cast<int>(v);
    return i - (v < i);
}

constexpr uint8_t kRunsDown = 1, kRunsUp = 2, kRunsRight = 4, kRunsLeft = 8;
constexpr uint32_t kNoEdge = UINT32_MAX;

struct TEdge {
    double X0, Y0, X1, Y1;  // Y0 < Y1 (equal for a horizontal edge), every X inside the target's columns
    double Slope;           // dx / dy
    int Direction;          // +1 for an edge running down the screen, -1 for one running up, 0 horizontal
    // Which ways the edge runs as it is drawn: kRunsDown, kRunsUp, kRunsRight, kRunsLeft.
    uint8_t Runs = 0;
    // Its place in the order the edges are drawn, and the place of the edge drawn just before it when that
    // one ends where this one starts (else kNoEdge): the two are then one path.
    uint32_t Index = 0;
    uint32_t Previous = kNoEdge;

    // Where the edge starts and ends as it is drawn.
    TDoublePoint Start() const
    {
        return Direction < 0 || (Direction == 0 && (Runs & kRunsLeft)) ? TDoublePoint{X1, Y1}
                                                                       : TDoublePoint{X0, Y0};
    }
    TDoublePoint End() const
    {
        return Direction < 0 || (Direction == 0 && (Runs & kRunsLeft)) ? TDoublePoint{X0, Y0}
                                                                       : TDoublePoint{X1, Y1};
    }

    double XAt(double y) const
    {
        if (y <= Y0) return X0;
        if (y >= Y1) return X1;
        return X0 + (y - Y0) * Slope;
    }
    // The same point by the banded reference's arithmetic, where crossings are ordered by it: crossings that
    // tie in the middle of a band (common with points on a grid) then come in the same order.
    double XByDivision(double y) const { return X0 + (y - Y0) / (Y1 - Y0) * (X1 - X0); }
};

double ClampCoordinate(double v)
{
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// The vectors of a conversion are kept by each thread for its next one: a page of text makes hundreds of
// kilobytes of them, which fresh vectors would fault in again on every call. Beyond this a thread lets them
// go.
constexpr size_t kMaxKeptScratchBytes = size_t{4} << 20;

template <class T>
size_t CapacityBytes(const std::vector<T>& v)
{
    return v.capacity() * sizeof(T);
}

// Edges and the points they are made from, kept between conversions.
struct TEdgeScratch {
    TArrayOfDoublePoint Points;
    std::vector<TEdge> Edges;
    std::vector<TEdge> Horizontals;
};

TEdgeScratch& ThreadEdgeScratch()
{
    thread_local TEdgeScratch scratch;
    return scratch;
}

// A conversion that starts inside another one's callback finds the kept vectors taken, and works with fresh
// ones.
template <class T>
void Borrow(std::vector<T>& mine, std::vector<T>& kept)
{
    mine.swap(kept);
    mine.clear();
}

// Turns contours into edges clipped to the target: parts above or below it are dropped, parts left or right
// of it are projected onto its side. Projection keeps the winding number of every point inside the target,
// which is all a scan line needs, and leaves no coordinate that could wrap in later arithmetic.
class TEdgeBuilder {
public:
    TEdgeBuilder(double width, double height) : FWidth(width), FHeight(height)
    {
        TEdgeScratch& kept = ThreadEdgeScratch();
        Borrow(FPoints, kept.Points);
        Borrow(FEdges, kept.Edges);
        Borrow(FHorizontals, kept.Horizontals);
    }
    ~TEdgeBuilder()
    {
        if (CapacityBytes(FPoints) <= kMaxKeptScratchBytes) ThreadEdgeScratch().Points.swap(FPoints);
    }
    TEdgeBuilder(const TEdgeBuilder&) = delete;
    TEdgeBuilder& operator=(const TEdgeBuilder&) = delete;

    void AddContour(const TArrayOfDoublePoint& contour)
    {
        FPoints.clear();
        for (const TDoublePoint& p : contour)
            if (std::isfinite(p.X) && std::isfinite(p.Y))
                FPoints.push_back({ClampCoordinate(p.X), ClampCoordinate(p.Y)});
        if (FPoints.size() < 3) return;
        FFirst = nullptr;
        FLast = nullptr;
        for (size_t i = 0; i < FPoints.size(); ++i) AddSegment(FPoints[i], FPoints[(i + 1) % FPoints.size()]);
        // The contour closes: its last edge goes on into its first.
        if (FFirst && FLast && FFirst->Index != FLast->Index) {
            TEdge& first = FFirst->Horizontal ? FHorizontals[FFirst->Position] : FEdges[FFirst->Position];
            if (FLast->End == first.Start()) first.Previous = FLast->Index;
        }
    }

    std::vector<TEdge> TakeEdges() { return std::move(FEdges); }
    std::vector<TEdge> TakeHorizontals() { return std::move(FHorizontals); }

private:
    void AddSegment(TDoublePoint a, TDoublePoint b)
    {
        if (a.Y == b.Y) {
            AddHorizontal(a, b);
            return;
        }
        const int direction = a.Y < b.Y ? 1 : -1;
        const uint8_t runs = (direction > 0 ? kRunsDown : kRunsUp) | (b.X > a.X   ? kRunsRight
                                                                      : b.X < a.X ? kRunsLeft
                                                                                  : 0);
        if (b.Y < a.Y) std::swap(a, b);
        if (b.Y <= 0 || a.Y >= FHeight) return;
        // The vertices themselves exactly, so that an edge ends where the next one starts.
        auto xAt = [&](double y) {
            if (y == a.Y) return a.X;
            if (y == b.Y) return b.X;
            return a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X);
        };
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
        if (count == 4 && cuts[2] < cuts[1]) std::swap(cuts[1], cuts[2]);
        // The pieces in the order they are drawn.
        for (int k = 0; k + 1 < count; ++k) {
            const int i = direction > 0 ? k : count - 2 - k;
            const double y0 = cuts[i], y1 = cuts[i + 1];
            if (y1 <= y0) continue;
            const double x0 = std::clamp(xAt(y0), 0.0, FWidth), x1 = std::clamp(xAt(y1), 0.0, FWidth);
            const double slope = (x1 - x0) / (y1 - y0);
            TEdge e{x0, y0, x1, y1, std::isfinite(slope) ? slope : 0.0, direction};
            e.Runs = runs;
            Push(FEdges, e, false);
        }
    }

    // Only a horizontal edge inside a row matters; one on a row's border separates no part of a row.
    void AddHorizontal(TDoublePoint a, TDoublePoint b)
    {
        if (a.Y <= 0 || a.Y >= FHeight || a.Y == std::floor(a.Y)) return;
        const double x0 = std::clamp(std::min(a.X, b.X), 0.0, FWidth);
        const double x1 = std::clamp(std::max(a.X, b.X), 0.0, FWidth);
        TEdge e{x0, a.Y, x1, a.Y, 0.0, 0};
        e.Runs = b.X > a.X ? kRunsRight : b.X < a.X ? kRunsLeft : 0;
        Push(FHorizontals, e, true);
    }

    // Adds e to edges, numbered in the order the edges are drawn, joined to the edge before it in its
    // contour when that one ends where it starts.
    void Push(std::vector<TEdge>& edges, TEdge& e, bool horizontal)
    {
        e.Index = FNextIndex++;
        if (FLast && FLast->End == e.Start()) e.Previous = FLast->Index;
        FLastEdge = {e.Index, e.End(), horizontal, edges.size()};
        FLast = &FLastEdge;
        if (!FFirst) {
            FFirstEdge = FLastEdge;
            FFirst = &FFirstEdge;
        }
        edges.push_back(e);
    }

    double FWidth;
    double FHeight;
    TArrayOfDoublePoint FPoints;
    std::vector<TEdge> FEdges;
    std::vector<TEdge> FHorizontals;
    // The first and the latest edge of the contour being added.
    struct TPlaced {
        uint32_t Index;
        TDoublePoint End;
        bool Horizontal;
        size_t Position;
    };
    TPlaced FFirstEdge{}, FLastEdge{};
    const TPlaced* FFirst = nullptr;
    const TPlaced* FLast = nullptr;
    uint32_t FNextIndex = 0;
};

// Sorts heights: a row's cuts are a few dozen, often nearly in order already (tops come sorted, each bottom
// just after its top), where an insertion sort beats std::sort's set-up by far. Longer lists go to std::sort.
void SortHeights(double* begin, double* end)
{
    constexpr ptrdiff_t kInsertionLimit = 64;
    if (end - begin > kInsertionLimit) {
        std::sort(begin, end);
        return;
    }
    for (double* i = begin + (begin < end ? 1 : 0); i < end; ++i) {
        const double v = *i;
        double* j = i;
        for (; j > begin && v < *(j - 1); --j) *j = *(j - 1);
        *j = v;
    }
}

bool Inside(TPolyFillMode mode, int winding)
{
    return mode == TPolyFillMode::pfWinding ? winding != 0 : (winding & 1) != 0;
}

uint8_t Level(TArea coverage)
{
    return static_cast<uint8_t>(std::clamp(coverage, TArea{0}, TArea{1}) * 255 + 0.5);
}

// Hands a row's coverage out as spans, joining neighbours that fit together: runs of one level into a
// constant span, short runs of different levels into one per-pixel span.
class TSpanWriter {
public:
    explicit TSpanWriter(const TSpanCallback& onSpan) : FOnSpan(onSpan) {}

    void Constant(int y, int x, int length, uint8_t level)
    {
        if (FPending.Length > 0 && !FPending.Coverage && FPending.Constant == level &&
            FPending.X + FPending.Length == x) {
            FPending.Length += length;
            return;
        }
        Flush();
        FPending = {y, x, length, nullptr, level};
    }

    // levels stays valid until the row is flushed.
    void Levels(int y, int x, int length, const uint8_t* levels)
    {
        int i = 0;
        while (i < length) {
            const uint8_t level = levels[i];
            int end = i + 1;
            while (end < length && levels[end] == level) ++end;
            if (level == 0)
                Flush();
            else if (end - i >= kMinConstantRun)
                Constant(y, x + i, end - i, level);
            else
                PerPixel(y, x + i, end - i, levels + i);
            i = end;
        }
    }

    void Flush()
    {
        if (FPending.Length > 0) FOnSpan(FPending);
        FPending.Length = 0;
    }

private:
    void PerPixel(int y, int x, int length, const uint8_t* levels)
    {
        if (FPending.Length > 0 && FPending.Coverage && FPending.X + FPending.Length == x) {
            FPending.Length += length;
            return;
        }
        Flush();
        FPending = {y, x, length, levels, 0};
    }

    const TSpanCallback& FOnSpan;
    TCoverageSpan FPending;
};

class TScanConverter {
public:
    TScanConverter(std::vector<TEdge> edges, std::vector<TEdge> horizontals, TPolyFillMode mode, int width,
                   int height)
        : FEdges(std::move(edges)),
          FHorizontals(std::move(horizontals)),
          FMode(mode),
          FWidth(width),
          FHeight(height),
          FScratch(ThreadScratch())
    {
        Borrow(FDeltas, FScratch.Deltas);
        Borrow(FLevels, FScratch.Levels);
        Borrow(FPieces, FScratch.Pieces);
        Borrow(FMerged, FScratch.Merged);
        Borrow(FOwnCuts, FScratch.OwnCuts);
        Borrow(FByTop, FScratch.ByTop);
        Borrow(FInBand, FScratch.InBand);
        Borrow(FEdgeOrder, FScratch.EdgeOrder);
        Borrow(FRowCuts, FScratch.RowCuts);
        Borrow(FCrossings, FScratch.Crossings);
        Borrow(FPreviousOrder, FScratch.PreviousOrder);
        Borrow(FVisited, FScratch.Visited);
        FDeltas.assign(static_cast<size_t>(width) + 1, 0);
        FLevels.resize(static_cast<size_t>(width));
        Borrow(FSorted, FScratch.Sorted);
        Borrow(FRowStarts, FScratch.RowStarts);
        SortByRow(FEdges);
        SortByRow(FHorizontals);
    }

    // The vectors go back to the thread for its next conversion, unless they have grown too large to keep.
    ~TScanConverter()
    {
        const size_t bytes = CapacityBytes(FEdges) + CapacityBytes(FHorizontals) + CapacityBytes(FDeltas) +
                             CapacityBytes(FLevels) + CapacityBytes(FPieces) + CapacityBytes(FMerged) +
                             CapacityBytes(FOwnCuts) + CapacityBytes(FByTop) + CapacityBytes(FInBand) +
                             CapacityBytes(FEdgeOrder) + CapacityBytes(FRowCuts) + CapacityBytes(FCrossings) +
                             CapacityBytes(FPreviousOrder) + CapacityBytes(FVisited) +
                             CapacityBytes(FSorted) + CapacityBytes(FRowStarts);
        if (bytes > kMaxKeptScratchBytes) return;
        TEdgeScratch& edges = ThreadEdgeScratch();
        edges.Edges.swap(FEdges);
        edges.Horizontals.swap(FHorizontals);
        FScratch.Deltas.swap(FDeltas);
        FScratch.Levels.swap(FLevels);
        FScratch.Pieces.swap(FPieces);
        FScratch.Merged.swap(FMerged);
        FScratch.OwnCuts.swap(FOwnCuts);
        FScratch.ByTop.swap(FByTop);
        FScratch.InBand.swap(FInBand);
        FScratch.EdgeOrder.swap(FEdgeOrder);
        FScratch.RowCuts.swap(FRowCuts);
        FScratch.Crossings.swap(FCrossings);
        FScratch.PreviousOrder.swap(FPreviousOrder);
        FScratch.Visited.swap(FVisited);
        FScratch.Sorted.swap(FSorted);
        FScratch.RowStarts.swap(FRowStarts);
    }
    TScanConverter(const TScanConverter&) = delete;
    TScanConverter& operator=(const TScanConverter&) = delete;

    // Orders edges by the row they start in, the order the rows take them up in: a counting sort over the
    // rows they start in, stable, so edges of one row stay in the order they were drawn. (A comparison sort
    // of the edges themselves was a tenth of the time of a page of text.)
    void SortByRow(std::vector<TEdge>& edges)
    {
        if (edges.size() < 2) return;
        int lowest = FloorToInt(edges.front().Y0), highest = lowest;
        for (const TEdge& e : edges) {
            const int row = FloorToInt(e.Y0);
            lowest = std::min(lowest, row);
            highest = std::max(highest, row);
        }
        FRowStarts.assign(static_cast<size_t>(highest - lowest) + 2, 0);
        for (const TEdge& e : edges) ++FRowStarts[static_cast<size_t>(FloorToInt(e.Y0) - lowest) + 1];
        for (size_t i = 1; i < FRowStarts.size(); ++i) FRowStarts[i] += FRowStarts[i - 1];
        FSorted.resize(edges.size());
        for (const TEdge& e : edges)
            FSorted[FRowStarts[static_cast<size_t>(FloorToInt(e.Y0) - lowest)]++] = e;
        edges.swap(FSorted);
    }

    // Converts the rows y whose wanted[y] is set, or every row when wanted is null.
    void Run(const TSpanCallback& onSpan, const std::vector<uint8_t>* wanted = nullptr)
    {
        if (FEdges.empty()) return;
        TSpanWriter writer(onSpan);
        size_t nextEdge = 0, nextHorizontal = 0;
        int y = FloorToInt(FEdges.front().Y0);
        const auto started = std::chrono::steady_clock::now();
        size_t work = 0, nextClock = kUntimedPieces;
        while (y < FHeight) {
            if (wanted) {
                // Rows not wanted are passed over at once: the pieces are found again in the next wanted row.
                while (y < FHeight && !(*wanted)[static_cast<size_t>(y)]) ++y;
                if (y >= FHeight) break;
            }
            // Pieces of the row above that go on, then the edges and horizontal edges that start in this row
            // (or, after rows passed over, in one of them, when they reach this row).
            size_t kept = 0;
            for (const TPiece& p : FPieces)
                if (p.Edge->Direction != 0 && p.Edge->Y1 > y) FPieces[kept++] = Piece(*p.Edge, y);
            FPieces.resize(kept);
            for (; nextEdge < FEdges.size() && FEdges[nextEdge].Y0 < y + 1; ++nextEdge)
                if (FEdges[nextEdge].Y1 > y) FPieces.push_back(Piece(FEdges[nextEdge], y));
            for (; nextHorizontal < FHorizontals.size() && FHorizontals[nextHorizontal].Y0 < y + 1;
                 ++nextHorizontal)
                if (FHorizontals[nextHorizontal].Y0 > y)
                    FPieces.push_back(Piece(FHorizontals[nextHorizontal], y));
            if (FPieces.empty()) {
                if (nextEdge == FEdges.size()) break;
                y = std::max(y + 1, FloorToInt(FEdges[nextEdge].Y0));
                continue;
            }
            if ((work += FPieces.size()) > nextClock) {
                nextClock = work + kClockPieces;
                if (std::chrono::steady_clock::now() - started > kMaxConversionTime) {
                    TellCutShort(y);
                    return;
                }
            }
            SortPieces(kept);
            ConvertRow(y, writer);
            writer.Flush();
            ++y;
        }
    }

private:
    void TellCutShort(int y) const
    {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            std::cerr << "warning: a polygon of " << FEdges.size()
                      << " edges took too long to fill and was cut "
                      << "short at row " << y << " of " << FHeight << "\n";
    }

    struct TPiece {
        const TEdge* Edge;
        double XTop, XBottom;  // where the edge enters and leaves the row
        double YTop, YBottom;
        int Lo, Hi;  // the pixels it touches; Hi may be the column just right of the target
    };

    struct TCrossing {
        double XMid, XTop, XBottom;
        int Direction;
        size_t Order;  // breaks ties in XMid: the place of the crossing's edge in the group's list
    };

    TPiece Piece(const TEdge& e, int y) const
    {
        TPiece p;
        p.Edge = &e;
        p.YTop = std::max(e.Y0, double(y));
        p.YBottom = std::min(e.Y1, double(y + 1));
        // A horizontal edge's piece is all of it.
        p.XTop = e.Direction == 0 ? e.X0 : std::clamp(e.XAt(p.YTop), 0.0, double(FWidth));
        p.XBottom = e.Direction == 0 ? e.X1 : std::clamp(e.XAt(p.YBottom), 0.0, double(FWidth));
        const auto [low, high] = std::minmax(p.XTop, p.XBottom);
        p.Lo = std::max(FloorToInt(low - kTouch), 0);
        p.Hi = std::min(FloorToInt(high + kTouch), FWidth);
        return p;
    }

    // Orders the row's pieces by their first pixel. Those carried over from the row above are nearly in
    // order already; the new ones are sorted apart and merged in.
    void SortPieces(size_t carried)
    {
        auto byLo = [](const TPiece& a, const TPiece& b) { return a.Lo < b.Lo; };
        StableSort(FPieces.begin(), FPieces.begin() + carried, byLo);
        if (carried == FPieces.size()) return;
        std::sort(FPieces.begin() + carried, FPieces.end(), byLo);
        if (carried == 0) return;
        FMerged.resize(FPieces.size());
        std::merge(FPieces.begin(), FPieces.begin() + carried, FPieces.begin() + carried, FPieces.end(),
                   FMerged.begin(), byLo);
        FPieces.swap(FMerged);
    }

    void ConvertRow(int y, TSpanWriter& writer)
    {
        FRowCutsKnown = false;
        int winding = 0;  // left of the next group
        int cursor = 0;   // the first pixel not yet handed out
        const size_t count = FPieces.size();
        for (size_t first = 0; first < count;) {
            const int lo = FPieces[first].Lo;
            int hi = FPieces[first].Hi;
            size_t last = first + 1;
            while (last < count && FPieces[last].Lo <= hi) hi = std::max(hi, FPieces[last++].Hi);

            if (lo > cursor && Inside(FMode, winding)) writer.Constant(y, cursor, lo - cursor, 255);
            const int after = winding + NetWinding(first, last);
            AccumulateGroup(y, first, last, winding, lo, hi);
            const int end = std::min(hi, FWidth - 1);
            TArea running = Inside(FMode, winding) ? 1 : 0;
            for (int x = lo; x <= end; ++x) {
                running += FDeltas[static_cast<size_t>(x)];
                FLevels[static_cast<size_t>(x)] = Level(running);
            }
            std::fill(FDeltas.begin() + lo, FDeltas.begin() + hi + 1, 0);
            if (end >= lo) writer.Levels(y, lo, end - lo + 1, &FLevels[static_cast<size_t>(lo)]);

            cursor = hi + 1;
            winding = after;
            first = last;
        }
        if (cursor < FWidth && Inside(FMode, winding)) writer.Constant(y, cursor, FWidth - cursor, 255);
    }

    // How much the winding number changes across a group: the same at every height of the row, so the
    // height-weighted sum of its pieces' directions is a whole number.
    int NetWinding(size_t first, size_t last) const
    {
        double net = 0;
        for (size_t i = first; i < last; ++i)
            net += FPieces[i].Edge->Direction * (FPieces[i].YBottom - FPieces[i].YTop);
        return FloorToInt(net + 0.5);
    }

    // The coverage of the group's pixels relative to the winding number left of it, as deltas in
    // FDeltas[lo..hi].
    void AccumulateGroup(int y, size_t first, size_t last, int winding, int lo, int hi)
    {
        const TPiece& p = FPieces[first];
        if (last == first + 1 && p.YTop == y && p.YBottom == y + 1) {
            const bool was = Inside(FMode, winding), is = Inside(FMode, winding + p.Edge->Direction);
            if (was != is) AddLine(p.XTop, p.XBottom, is ? 1 : -1, lo, hi);
            return;
        }
        if (AccumulateOnePath(first, last, winding, lo, hi)) return;
        if (AccumulateOwnBands(first, last, winding, lo, hi)) return;
        std::fill(FDeltas.begin() + lo, FDeltas.begin() + hi + 1, 0);
        // Where crossings tie in a band, the edge that starts higher goes first (then the one drawn first).
        FEdgeOrder.clear();
        for (size_t i = first; i < last; ++i)
            if (FPieces[i].Edge->Direction != 0) FEdgeOrder.push_back(FPieces[i].Edge);
        std::sort(FEdgeOrder.begin(), FEdgeOrder.end(),
                  [](const TEdge* a, const TEdge* b) { return a->Y0 < b->Y0 || (a->Y0 == b->Y0 && a < b); });
        if (RowCuts(y))
            AccumulateRowBands(winding, lo, hi);
        else
            AccumulateSampledBands(y, winding, lo, hi);
    }

    // A group that is one path, drawn edge after edge, which cannot cross itself there (it runs one way up
    // or down, or one way left or right, or is two straight edges): it parts the group's pixels into two
    // sides, the winding number w left of it and w + s right of where a row first crosses it, so the area
    // each piece adds right of it, weighted by its direction, sums to s times the area of the far side in
    // every pixel, whatever the pieces' order. That is the common group of outlines: a curve turning in
    // the row, a corner, a step along a flat side. False, with nothing written, for any other group.
    bool AccumulateOnePath(size_t first, size_t last, int winding, int lo, int hi)
    {
        constexpr size_t kMaxPieces = 12;
        const size_t count = last - first;
        if (count < 2 || count > kMaxPieces) return false;
        auto find = [&](uint32_t index) -> const TPiece* {
            for (size_t i = first; i < last; ++i)
                if (FPieces[i].Edge->Index == index) return &FPieces[i];
            return nullptr;
        };
        auto after = [&](uint32_t index) -> const TPiece* {
            for (size_t i = first; i < last; ++i)
                if (FPieces[i].Edge->Previous == index) return &FPieces[i];
            return nullptr;
        };
        // One head, whose edge before is not in the group, and every other piece reached from it.
        const TPiece* head = nullptr;
        uint8_t runs = 0;
        for (size_t i = first; i < last; ++i) {
            const TEdge& e = *FPieces[i].Edge;
            runs |= e.Runs;
            if (e.Previous != kNoEdge && find(e.Previous)) continue;
            if (head) return false;
            head = &FPieces[i];
        }
        if (!head) return false;
        size_t reached = 1;
        for (const TPiece* p = after(head->Edge->Index); p && reached < count; p = after(p->Edge->Index))
            ++reached;
        if (reached != count) return false;
        constexpr uint8_t kUpDown = kRunsUp | kRunsDown, kLeftRight = kRunsLeft | kRunsRight;
        if (count > 2 && (runs & kUpDown) == kUpDown && (runs & kLeftRight) == kLeftRight) return false;

        // s: the direction of the first crossing at a height where no piece starts or ends (the middle of the
        // tallest gap between such heights), so that every piece either crosses it or keeps clear of it.
        double heights[2 * kMaxPieces];
        size_t heightCount = 0;
        for (size_t i = first; i < last; ++i) {
            heights[heightCount++] = FPieces[i].YTop;
            heights[heightCount++] = FPieces[i].YBottom;
        }
        SortHeights(heights, heights + heightCount);
        double middle = 0, gap = 0;
        for (size_t i = 1; i < heightCount; ++i)
            if (heights[i] - heights[i - 1] > gap) {
                gap = heights[i] - heights[i - 1];
                middle = (heights[i] + heights[i - 1]) / 2;
            }
        if (!(gap > 0)) return false;
        double leftmost = 0;
        int s = 0;
        for (size_t i = first; i < last; ++i) {
            const TPiece& p = FPieces[i];
            if (p.Edge->Direction == 0 || !(p.YTop < middle && middle < p.YBottom)) continue;
            const double x = p.Edge->XAt(middle);
            if (s == 0 || x < leftmost - kTouch) {
                leftmost = x;
                s = p.Edge->Direction;
            } else if (x <= leftmost + kTouch && p.Edge->Direction != s) {
                return false;  // too close to tell which comes first
            }
        }
        if (s == 0) return false;
        const int weight = (int{Inside(FMode, winding + s)} - int{Inside(FMode, winding)}) * s;
        if (weight == 0) return true;
        for (size_t i = first; i < last; ++i) {
            const TPiece& p = FPieces[i];
            if (p.Edge->Direction != 0)
                AddLine(p.XTop, p.XBottom, weight * p.Edge->Direction * (p.YBottom - p.YTop), lo, hi);
        }
        return true;
    }

    // Cuts the group at its own vertices; false (with FDeltas partly written) when two of its pieces cross.
    bool AccumulateOwnBands(size_t first, size_t last, int winding, int lo, int hi)
    {
        FByTop.clear();
        for (size_t i = first; i < last; ++i)
            if (FPieces[i].Edge->Direction != 0) FByTop.push_back(&FPieces[i]);
        std::sort(FByTop.begin(), FByTop.end(),
                  [](const TPiece* a, const TPiece* b) { return a->YTop < b->YTop; });
        if (AccumulateChain(winding, lo, hi)) return true;
        FOwnCuts.clear();
        for (const TPiece* p : FByTop) {
            FOwnCuts.push_back(p->YTop);
            FOwnCuts.push_back(p->YBottom);
        }
        SortHeights(FOwnCuts.data(), FOwnCuts.data() + FOwnCuts.size());
        FOwnCuts.erase(std::unique(FOwnCuts.begin(), FOwnCuts.end()), FOwnCuts.end());

        FInBand.clear();
        size_t next = 0;
        // Each band costs the pieces it holds. Many long pieces cut by many short ones would make that
        // quadratic in the group's size; beyond this budget the group takes the row's bounded bands instead.
        size_t work = 0;
        const size_t budget = 16 * FByTop.size() + 1024;
        for (size_t c = 0; c + 1 < FOwnCuts.size(); ++c) {
            const double top = FOwnCuts[c], bottom = FOwnCuts[c + 1];
            std::erase_if(FInBand, [top](const TPiece* p) { return p->YBottom <= top; });
            if ((work += FInBand.size()) > budget) return false;
            while (next < FByTop.size() && FByTop[next]->YTop <= top) FInBand.push_back(FByTop[next++]);
            const double mid = (top + bottom) / 2;
            FCrossings.clear();
            for (const TPiece* p : FInBand)
                FCrossings.push_back({p->Edge->XAt(mid), p->Edge->XAt(top), p->Edge->XAt(bottom),
                                      p->Edge->Direction, FCrossings.size()});
            SortCrossings();
            for (size_t i = 1; i < FCrossings.size(); ++i)
                if (FCrossings[i].XTop < FCrossings[i - 1].XTop - kTouch ||
                    FCrossings[i].XBottom < FCrossings[i - 1].XBottom - kTouch)
                    return false;
            WalkCrossings(winding, bottom - top, lo, hi);
        }
        return true;
    }

    // A group whose pieces (FByTop, sorted by their tops) follow one another down the row, none beside
    // another, as a finely divided curve crosses a row in short steps: its own bands are the pieces' own
    // heights with one piece in each, so each piece adds its area over its height, from the top down, the
    // same sums in the same order as the bands would add them. False, with nothing written, for any other
    // group.
    bool AccumulateChain(int winding, int lo, int hi)
    {
        for (size_t k = 1; k < FByTop.size(); ++k)
            if (FByTop[k]->YTop < FByTop[k - 1]->YBottom) return false;
        const bool wasInside = Inside(FMode, winding);
        for (const TPiece* p : FByTop) {
            const TEdge& e = *p->Edge;
            const bool isInside = Inside(FMode, winding + e.Direction);
            if (isInside == wasInside) continue;
            const double height = p->YBottom - p->YTop;
            AddLine(e.XAt(p->YTop), e.XAt(p->YBottom), isInside ? height : -height, lo, hi);
        }
        return true;
    }

    // The cuts every crossing group of row y uses: fixed quarter rows and every vertex in the row. False
    // when the row holds too many vertices to cut at each.
    bool RowCuts(int y)
    {
        if (FRowCutsKnown) return FRowCutsFit;
        FRowCutsKnown = true;
        FRowCutsFit = false;
        FRowCuts.clear();
        for (int i = 0; i <= kFixedBandsPerRow; ++i) FRowCuts.push_back(y + double(i) / kFixedBandsPerRow);
        // A row of more cuts is sampled instead and never reads them, so counting stops once they are too
        // many.
        for (const TPiece& p : FPieces) {
            const TEdge& e = *p.Edge;
            if (e.Direction == 0) continue;
            if (e.Y0 > y && e.Y0 < y + 1) FRowCuts.push_back(e.Y0);
            if (e.Y1 > y && e.Y1 < y + 1) FRowCuts.push_back(e.Y1);
            if (FRowCuts.size() > kMaxBandsPerRow) return false;
        }
        FRowCutsFit = true;
        SortHeights(FRowCuts.data(), FRowCuts.data() + FRowCuts.size());
        FRowCuts.erase(std::unique(FRowCuts.begin(), FRowCuts.end()), FRowCuts.end());
        return true;
    }

    void AccumulateRowBands(int winding, int lo, int hi)
    {
        FPreviousOrder.clear();
        for (size_t c = 0; c + 1 < FRowCuts.size(); ++c) {
            const double top = FRowCuts[c], bottom = FRowCuts[c + 1];
            const double mid = (top + bottom) / 2;
            CollectCrossings([&](size_t i) {
                const TEdge* e = FEdgeOrder[i];
                const double y0 = std::max(e->Y0, top), y1 = std::min(e->Y1, bottom);
                if (y1 > y0)
                    FCrossings.push_back(
                        {e->XByDivision(mid), e->XByDivision(y0), e->XByDivision(y1), e->Direction, i});
            });
            WalkCrossings(winding, bottom - top, lo, hi);
        }
    }

    void AccumulateSampledBands(int y, int winding, int lo, int hi)
    {
        const double height = 1.0 / kSampledBandsPerRow;
        FPreviousOrder.clear();
        for (int band = 0; band < kSampledBandsPerRow; ++band) {
            const double mid = y + double(band) / kSampledBandsPerRow + height / 2;
            CollectCrossings([&](size_t i) {
                const TEdge* e = FEdgeOrder[i];
                if (mid < e->Y0 || mid >= e->Y1) return;
                const double x = e->XByDivision(mid);
                FCrossings.push_back({x, x, x, e->Direction, i});
            });
            WalkCrossings(winding, height, lo, hi);
        }
    }

    // Fills FCrossings with the band's crossings (add(i) adds edge i of FEdgeOrder when the band meets it)
    // and sorts them. Edges are visited in the order the band before sorted them into, so the sort has
    // little to move; its result does not depend on that order, as (XMid, Order) orders crossings fully.
    template <class Add>
    void CollectCrossings(Add add)
    {
        FCrossings.clear();
        FVisited.assign(FEdgeOrder.size(), 0);
        for (const size_t i : FPreviousOrder) {
            FVisited[i] = 1;
            add(i);
        }
        for (size_t i = 0; i < FEdgeOrder.size(); ++i)
            if (!FVisited[i]) add(i);
        SortCrossings();
        FPreviousOrder.clear();
        for (const TCrossing& c : FCrossings) FPreviousOrder.push_back(c.Order);
    }

    void SortCrossings()
    {
        StableSort(FCrossings.begin(), FCrossings.end(), [](const TCrossing& a, const TCrossing& b) {
            return a.XMid < b.XMid || (a.XMid == b.XMid && a.Order < b.Order);
        });
    }

    // A stable sort: tied crossings keep their order, so the sums of coverage come out bit for bit the same
    // however the list was sorted. Insertion sort serves the short and nearly sorted lists of most rows; a
    // list it would take long over (many crossings far from their places) goes to a merge sort, so a row
    // with k crossings costs O(k log k) at worst.
    template <class Iterator, class Less>
    static void StableSort(Iterator begin, Iterator end, Less less)
    {
        const auto count = end - begin;
        auto moves = 8 * count + 64;
        for (Iterator i = begin + (count > 0 ? 1 : 0); i < end; ++i)
            for (Iterator j = i; j > begin && less(*j, *(j - 1)); --j) {
                if (--moves < 0) {
                    std::stable_sort(begin, end, less);
                    return;
                }
                std::iter_swap(j, j - 1);
            }
    }

    // Walks the crossings of one band from left to right, counting the winding number; a crossing where the
    // fill rule turns on adds the coverage right of it, one where it turns off takes it away again.
    void WalkCrossings(int winding, double height, int lo, int hi)
    {
        for (const TCrossing& c : FCrossings) {
            const bool wasInside = Inside(FMode, winding);
            winding += c.Direction;
            const bool isInside = Inside(FMode, winding);
            if (isInside != wasInside) AddLine(c.XTop, c.XBottom, isInside ? height : -height, lo, hi);
        }
    }

    // A boundary crossing a band between xa and xb (in either order): the area right of it, over the band's
    // height d, is added (d > 0) or taken away (d < 0), as the change of coverage from cell to cell. Cells
    // outside lo..hi are left alone: the group's pixels are all that is read, and the sums over them do not
    // depend on what lies beyond.
    void AddLine(double xa, double xb, TArea d, int lo, int hi)
    {
        if (xa > xb) std::swap(xa, xb);
        const int first = std::max(FloorToInt(xa), lo);
        const int last = std::min(FloorToInt(xb) + 1, hi);
        const double span = xb - xa;
        TArea previous = 0;
        TArea* deltas = FDeltas.data();
        if (span < 1e-12) {
            for (int i = first; i <= last; ++i) {
                const TArea current = std::clamp(i + 1 - xa, 0.0, 1.0);
                deltas[i] += d * (current - previous);
                previous = current;
            }
            return;
        }
        const double scale = d / span;
        for (int i = first; i <= last; ++i) {
            const TArea current = RampIntegral(i + 1 - xa) - RampIntegral(i + 1 - xb);
            deltas[i] += scale * (current - previous);
            previous = current;
        }
    }

    // The integral from -infinity to u of clamp(v, 0, 1): how much of a cell lies right of an edge point,
    // integrated over the edge's horizontal travel.
    static TArea RampIntegral(double u)
    {
        if (u <= 0) return 0;
        if (u <= 1) return u * u / 2;
        return u - 0.5;
    }

    std::vector<TEdge> FEdges;
    std::vector<TEdge> FHorizontals;
    TPolyFillMode FMode;
    int FWidth;
    int FHeight;
    std::vector<TArea> FDeltas;
    std::vector<uint8_t> FLevels;
    std::vector<TPiece> FPieces;
    std::vector<TPiece> FMerged;
    std::vector<double> FOwnCuts;
    std::vector<const TPiece*> FByTop;
    std::vector<const TPiece*> FInBand;
    std::vector<const TEdge*> FEdgeOrder;
    bool FRowCutsKnown = false;
    bool FRowCutsFit = false;
    std::vector<double> FRowCuts;
    std::vector<TCrossing> FCrossings;
    std::vector<size_t> FPreviousOrder;
    std::vector<uint8_t> FVisited;
    std::vector<TEdge> FSorted;
    std::vector<uint32_t> FRowStarts;

    struct TScratch {
        std::vector<TArea> Deltas;
        std::vector<uint8_t> Levels;
        std::vector<TPiece> Pieces;
        std::vector<TPiece> Merged;
        std::vector<double> OwnCuts;
        std::vector<const TPiece*> ByTop;
        std::vector<const TPiece*> InBand;
        std::vector<const TEdge*> EdgeOrder;
        std::vector<double> RowCuts;
        std::vector<TCrossing> Crossings;
        std::vector<size_t> PreviousOrder;
        std::vector<uint8_t> Visited;
        std::vector<TEdge> Sorted;
        std::vector<uint32_t> RowStarts;
    };
    static TScratch& ThreadScratch()
    {
        thread_local TScratch scratch;
        return scratch;
    }
    TScratch& FScratch;
};

}  // namespace

void RasterizePolyPolygon(const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode, int width,
                          int height, const TSpanCallback& onSpan)
{
    if (width <= 0 || height <= 0) return;
    TEdgeBuilder builder(width, height);
    for (const auto& contour : contours) builder.AddContour(contour);
    TScanConverter(builder.TakeEdges(), builder.TakeHorizontals(), mode, width, height).Run(onSpan);
}

void RasterizePolyPolygonRows(const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode, int width,
                              int height, const std::vector<uint8_t>& rows, const TSpanCallback& onSpan)
{
    if (width <= 0 || height <= 0 || rows.size() < static_cast<size_t>(height)) return;
    TEdgeBuilder builder(width, height);
    for (const auto& contour : contours) builder.AddContour(contour);
    TScanConverter(builder.TakeEdges(), builder.TakeHorizontals(), mode, width, height).Run(onSpan, &rows);
}

namespace {

// Combines each span handed to it into the bitmap, in the bitmap's combine mode.
TSpanCallback Combiner(TBitmap32& bitmap, TColor32 color)
{
    return [&bitmap, color, combine = bitmap.CombineMode()](const TCoverageSpan& span) {
        TColor32* row = bitmap.ScanLine(span.Y) + span.X;
        const size_t count = static_cast<size_t>(span.Length);
        if (span.Coverage)
            CombineSpan(combine, row, count, color, span.Coverage);
        else
            CombineSpan(combine, row, count, color, span.Constant);
    };
}

}  // namespace

void PolyPolygonFS(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, TColor32 color,
                   TPolyFillMode mode)
{
    // A transparent colour leaves every pixel as it is, in either combine mode.
    if (AlphaComponent(color) == 0) return;
    RasterizePolyPolygon(contours, mode, bitmap.Width(), bitmap.Height(), Combiner(bitmap, color));
}

void PolyPolygonRowsFS(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, TColor32 color,
                       TPolyFillMode mode, const std::vector<uint8_t>& rows)
{
    if (AlphaComponent(color) == 0) return;
    RasterizePolyPolygonRows(contours, mode, bitmap.Width(), bitmap.Height(), rows, Combiner(bitmap, color));
}

void PolyPolygonCoverage(TByteMap& map, const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode)
{
    map.Clear(0);
    RasterizePolyPolygon(contours, mode, map.Width(), map.Height(), [&](const TCoverageSpan& span) {
        uint8_t* row = map.ScanLine(span.Y) + span.X;
        if (span.Coverage)
            std::memcpy(row, span.Coverage, static_cast<size_t>(span.Length));
        else
            std::memset(row, span.Constant, static_cast<size_t>(span.Length));
    });
}
