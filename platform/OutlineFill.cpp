#include "platform/OutlineFill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/CombineSpan.h"

namespace {

// The cells summed at once (1 MB of them). A taller fill is summed in strips of rows, each strip taking the
// pieces of the edges that pass it: what a fill holds stays within what a thread keeps (kMaxKeptBytes)
// however large the outlines are drawn.
constexpr size_t kMaxCells = size_t{1} << 17;

// The float sums of a row round by far less than this; a pixel beyond it has a winding number beyond one.
constexpr float kSlack = 1e-3f;

// Runs of one level at least this long between the cells edges passed go out as constant spans. Shorter
// ones join the per-pixel span around them: one call combines a stem and its two edges faster than three.
constexpr int kMinConstantRun = 32;

struct TSpan {
    int Y, X, Length;
    uint32_t Offset;  // into the levels of per-pixel spans, or kConstant
    uint8_t Constant;
};
constexpr uint32_t kConstant = UINT32_MAX;

// Outlines whose box holds at most this many cells (256 kB of them) are summed together; beyond it, a few at
// a time (see FillOutlines).
constexpr size_t kMaxCellsTogether = size_t{1} << 15;
// A group of contours summed together takes further contours until it is this wide: each group costs a
// setup and a sweep.
constexpr double kMinGroupColumns = 8;

// Kept by each thread for its next fill: text is filled shape after shape, and fresh buffers would be
// faulted in every time. Beyond kMaxKeptBytes a thread lets them go.
constexpr size_t kMaxKeptBytes = size_t{4} << 20;

// What the edges that passed a cell add: to its own coverage, and to the winding of the cells after it.
struct TCell {
    float Area = 0;
    float Cover = 0;
};

struct TScratch {
    std::vector<TCell> Cells;
    std::vector<uint64_t> Touched;  // per row, a bit for each cell an edge passed
    std::vector<uint8_t> Levels;
    std::vector<TSpan> Spans;
    std::vector<uint8_t> Exact;  // per row of the bitmap: whether it goes to the scan converter
    std::vector<std::pair<TOutlineBox, const TArrayOfDoublePoint*>> Boxes;  // of each contour, by left side
    std::vector<const TArrayOfDoublePoint*> Group;
};

uint8_t Level(float coverage)
{
    return static_cast<uint8_t>(std::min(std::fabs(coverage), 1.0f) * 255 + 0.5f);
}

class TOutlineSums {
public:
    TOutlineSums(TScratch& scratch, int left, int top, int columns, int rows, int width)
        : FScratch(scratch),
          FLeft(left),
          FTop(top),
          FColumns(columns),
          FRows(rows),
          FWidth(width),
          FWords((static_cast<size_t>(columns) + 63) / 64)
    {
        const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
        // Every sweep leaves its cells at zero, so only growth needs clearing.
        if (scratch.Cells.size() < cells) scratch.Cells.resize(cells);
        if (scratch.Touched.size() < FWords * static_cast<size_t>(rows))
            scratch.Touched.resize(FWords * static_cast<size_t>(rows), 0);
        // Each row's levels are written where its runs stand before they are read; a short run is written
        // eight at a time, reaching up to seven beyond it.
        if (scratch.Levels.size() < cells + 8) scratch.Levels.resize(cells + 8);
        FSpanCount = 0;
    }

    // The edges of a closed contour, in pixels of the target.
    void AddContour(const TArrayOfDoublePoint& contour)
    {
        for (size_t i = 0; i + 1 < contour.size(); ++i) AddEdge(contour[i], contour[i + 1]);
        AddEdge(contour.back(), contour.front());
    }

    // The edge from a to b, within the rows summed: called for every edge, so inlined into the loop above.
    __attribute__((always_inline)) void AddEdge(TDoublePoint a, TDoublePoint b)
    {
        if (a.Y == b.Y) return;
        const float direction = a.Y < b.Y ? 1.0f : -1.0f;
        if (b.Y < a.Y) std::swap(a, b);
        a.X -= FLeft;
        b.X -= FLeft;
        a.Y -= FTop;
        b.Y -= FTop;
        if (b.Y <= 0 || a.Y >= FRows) return;
        if (a.Y < 0 || b.Y > FRows) ClipToRows(a, b);
        // Coordinates are not negative here: a cast rounds down. The last row is the one b lies in, or the
        // one above when b lies on its top.
        const int first = static_cast<int>(a.Y);
        int last = static_cast<int>(b.Y);
        last -= last == b.Y;
        if (first >= last) {
            AddPiece(first, a.X, b.X, direction * static_cast<float>(b.Y - a.Y));
            return;
        }
        const double slope = (b.X - a.X) / (b.Y - a.Y);
        double x = a.X + (first + 1 - a.Y) * slope;
        AddPiece(first, a.X, x, direction * static_cast<float>(first + 1 - a.Y));
        for (int row = first + 1; row < last; ++row) {
            const double next = x + slope;
            AddPiece(row, x, next, direction);
            x = next;
        }
        // The vertex itself at the edge's end, so that it meets the next edge exactly.
        AddPiece(last, x, b.X, direction * static_cast<float>(b.Y - last));
    }

    // Cuts the edge from a to b (a above) at the top and bottom of the rows summed.
    void ClipToRows(TDoublePoint& a, TDoublePoint& b) const
    {
        const double slope = (b.X - a.X) / (b.Y - a.Y);
        if (b.Y > FRows) b = {a.X + (FRows - a.Y) * slope, static_cast<double>(FRows)};
        if (a.Y < 0) a = {a.X - a.Y * slope, 0};
    }

    // Runs along every row, hands the covered pixels out as spans, and leaves every cell at zero. A row whose
    // sums show a winding number beyond one, or of both signs, hands out nothing and is marked for the scan
    // converter instead; true when any was.
    bool Sweep()
    {
        bool any = false;
        for (int row = 0; row < FRows; ++row) {
            // A row hands out at most a span for each two of its cells, and one more.
            if (FScratch.Spans.size() < FSpanCount + static_cast<size_t>(FColumns) / 2 + 2)
                FScratch.Spans.resize(FSpanCount + static_cast<size_t>(FColumns) / 2 + 2);
            const size_t spans = FSpanCount;
            if (!SweepRow(row)) {
                FScratch.Exact[static_cast<size_t>(FTop + row)] = 1;
                any = true;
                FSpanCount = spans;
            }
        }
        return any;
    }

    // Combines the swept spans into the bitmap.
    void Combine(TBitmap32& bitmap, TColor32 color) const
    {
        const TCombineMode mode = bitmap.CombineMode();
        for (size_t i = 0; i < FSpanCount; ++i) {
            const TSpan& span = FScratch.Spans[i];
            TColor32* pixels = bitmap.ScanLine(span.Y) + span.X;
            const size_t count = static_cast<size_t>(span.Length);
            if (span.Offset == kConstant)
                CombineSpan(mode, pixels, count, color, span.Constant);
            else
                CombineSpan(mode, pixels, count, color, FScratch.Levels.data() + span.Offset);
        }
    }

private:
    // A piece of an edge within one row, from xa to xb (box columns), over the row's height weighted by the
    // edge's direction (d): what lies right of it in each cell it passes goes to that cell's coverage, and
    // d to the winding of the cells after it.
    __attribute__((always_inline)) void AddPiece(int row, double xa, double xb, float d)
    {
        if (xa > xb) std::swap(xa, xb);
        TCell* cells = FScratch.Cells.data() + static_cast<size_t>(row) * FColumns;
        const int first = static_cast<int>(xa);
        if (first == static_cast<int>(xb) || xb - xa < 1e-12) {
            // Within one cell: the part of the cell right of the piece's middle.
            const float f = static_cast<float>((xa + xb) * 0.5 - first);
            cells[first].Area += d * (1 - f);
            cells[first].Cover += d;
            FScratch.Touched[static_cast<size_t>(row) * FWords + (first >> 6)] |= uint64_t{1} << (first & 63);
            return;
        }
        AddWidePiece(row, cells, xa, xb, d);
    }

    // A piece across several cells. What lies right of it in a cell, integrated over its horizontal travel
    // and scaled by d / (xb - xa): in the first cell the triangle it cuts off (u^2 / 2, u the part of the
    // cell right of xa); in each cell it crosses whole, the cell beyond every part of it left of the cell's
    // middle (i + 0.5 - xa); in the last, the same less the triangle left of it (v^2 / 2, v the part right of
    // xb).
    void AddWidePiece(int row, TCell* cells, double xa, double xb, float d)
    {
        const int first = static_cast<int>(xa);
        const int last = static_cast<int>(xb);
        const double scale = d / (xb - xa);
        const double u = first + 1 - xa, v = last + 1 - xb;
        cells[first].Area += static_cast<float>(scale * u * u * 0.5);
        double area = scale * (u + 0.5);  // the cell after first's
        for (int i = first + 1; i < last; ++i) {
            cells[i].Area += static_cast<float>(area);
            area += scale;
        }
        cells[last].Area += static_cast<float>(area - scale * v * v * 0.5);
        cells[last].Cover += d;
        Touch(row, first, last);
    }

    // Marks the cells first..last of row as passed by an edge.
    void Touch(int row, int first, int last)
    {
        uint64_t* touched = FScratch.Touched.data() + static_cast<size_t>(row) * FWords;
        for (int cell = first; cell <= last; ++cell) touched[cell >> 6] |= uint64_t{1} << (cell & 63);
    }

    // Sets count (< kMinConstantRun) levels, and up to seven after them, which are written again before
    // they are read: the cells of a run beyond it are this row's to come or the next row's.
    static void FillShortRun(uint8_t* levels, int count, uint8_t level)
    {
        const uint64_t eight = level * uint64_t{0x0101010101010101};
        for (int i = 0; i < count; i += 8) std::memcpy(levels + i, &eight, 8);
    }

    bool SweepRow(int row)
    {
        TCell* cells = FScratch.Cells.data() + static_cast<size_t>(row) * FColumns;
        uint64_t* touched = FScratch.Touched.data() + static_cast<size_t>(row) * FWords;
        uint8_t* levels = FScratch.Levels.data() + static_cast<size_t>(row) * FColumns;
        const int y = FTop + row;
        const int pixels = std::min(FColumns, FWidth - FLeft);  // the cells that are pixels of the bitmap
        float running = 0, lowest = 0, highest = 0;
        int next = 0;    // the first cell not yet handed out
        int start = -1;  // the first cell of the open run of covered cells, if one is open
        auto close = [&](int end) {
            end = std::min(end, pixels);
            if (start >= 0 && end > start)
                FScratch.Spans[FSpanCount++] =
                    TSpan{y, FLeft + start, end - start,
                          static_cast<uint32_t>(levels - FScratch.Levels.data() + start), 0};
            start = -1;
        };
        for (size_t word = 0; word < FWords; ++word) {
            uint64_t bits = touched[word];
            touched[word] = 0;
            while (bits) {
                const int cell = static_cast<int>(word * 64) + std::countr_zero(bits);
                bits &= bits - 1;
                if (cell > next) {
                    // Between two cells that edges passed the coverage stays as it was.
                    const uint8_t level = Level(running);
                    if (level == 0) {
                        close(next);
                    } else if (cell - next >= kMinConstantRun) {
                        close(next);
                        const int end = std::min(cell, pixels);
                        if (end > next)
                            FScratch.Spans[FSpanCount++] =
                                TSpan{y, FLeft + next, end - next, kConstant, level};
                    } else {
                        if (start < 0) start = next;
                        FillShortRun(levels + next, cell - next, level);
                    }
                }
                const float coverage = running + cells[cell].Area;
                running += cells[cell].Cover;
                cells[cell] = TCell{};
                lowest = std::min({lowest, coverage, running});
                highest = std::max({highest, coverage, running});
                const uint8_t level = Level(coverage);
                if (level == 0) {
                    close(cell);
                } else {
                    if (start < 0) start = cell;
                    levels[cell] = level;
                }
                next = cell + 1;
            }
        }
        close(next);
        return highest <= 1 + kSlack && lowest >= -1 - kSlack && !(lowest < -kSlack && highest > kSlack);
    }

    TScratch& FScratch;
    int FLeft, FTop, FColumns, FRows;
    int FWidth;  // the bitmap's: an outline on its right side leaves the winding of its inside to the column
                 // beyond, which is no pixel
    size_t FWords;
    size_t FSpanCount = 0;
};

TScratch& ThreadScratch()
{
    thread_local TScratch scratch;
    return scratch;
}

void LetGoIfLarge(TScratch& scratch)
{
    const size_t bytes = scratch.Cells.capacity() * sizeof(TCell) + scratch.Touched.capacity() * 8 +
                         scratch.Levels.capacity() + scratch.Spans.capacity() * sizeof(TSpan) +
                         scratch.Exact.capacity() + scratch.Boxes.capacity() * sizeof(scratch.Boxes[0]) +
                         scratch.Group.capacity() * sizeof(scratch.Group[0]);
    if (bytes > kMaxKeptBytes) scratch = TScratch{};
}

// The mean of the contour's vertices, when it is a finite point.
std::optional<TDoublePoint> Centre(const TArrayOfDoublePoint& contour)
{
    if (contour.empty()) return std::nullopt;
    double cx = 0, cy = 0;
    for (const TDoublePoint& p : contour) {
        cx += p.X;
        cy += p.Y;
    }
    cx /= static_cast<double>(contour.size());
    cy /= static_cast<double>(contour.size());
    if (!std::isfinite(cx) || !std::isfinite(cy)) return std::nullopt;
    return TDoublePoint{cx, cy};
}

// Twice the area the contour encloses, positive when it runs clockwise on screen.
double SignedArea(const TArrayOfDoublePoint& contour)
{
    double area = 0;
    for (size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++)
        area += contour[j].X * contour[i].Y - contour[i].X * contour[j].Y;
    return area;
}

double Cross(TDoublePoint a, TDoublePoint b, TDoublePoint c)
{
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

// 1 or -1 when every edge of the contour turns that way about centre and the contour passes the ray from
// centre to the right once, so that the angle about centre grows (or falls) through one turn exactly: the
// contour is then star-shaped about centre and cannot cross itself. 0 otherwise.
int TurnsOnceAround(const TArrayOfDoublePoint& contour, TDoublePoint centre)
{
    const size_t n = contour.size();
    if (n < 3) return 0;
    const double cx = centre.X, cy = centre.Y;
    // A point repeated (a contour closed by its first point again) makes an edge of no length, which turns
    // nothing.
    int positive = 0, negative = 0, crossings = 0, edges = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        if (contour[i] == contour[j]) continue;
        ++edges;
        const double ax = contour[j].X - cx, ay = contour[j].Y - cy;
        const double bx = contour[i].X - cx, by = contour[i].Y - cy;
        const double cross = ax * by - ay * bx;
        positive += cross > 0;
        negative += cross < 0;
        // An edge passes the ray where its ends lie on either side of the centre's row and the point where it
        // meets that row is right of the centre (cross has the sign of that point's side for such an edge).
        if ((ay < 0) != (by < 0)) crossings += (by > ay) == (cross > 0) ? 1 : 0;
    }
    if (edges < 3 || crossings != 1) return 0;
    return positive == edges ? 1 : negative == edges ? -1 : 0;
}

// A number that grows with the angle of p about centre through [0, 4), cheaper than the angle itself.
double PseudoAngle(TDoublePoint p, TDoublePoint centre)
{
    const double dx = p.X - centre.X, dy = p.Y - centre.Y;
    const double r = dy / (std::fabs(dx) + std::fabs(dy));
    return dx >= 0 ? (dy >= 0 ? r : 4 + r) : 2 - r;
}

// The vertices of a contour that runs once around centre (turning as turn says), in order of the angle
// they stand at about it: its vertices in order along it, from the one at the least angle, forwards when
// the angle grows along it and backwards otherwise. Empty when rounding put any two out of order.
struct TByAngle {
    std::vector<double> Angles;
    std::vector<TDoublePoint> Points;

    TByAngle(const TArrayOfDoublePoint& contour, TDoublePoint centre, int turn)
    {
        const size_t n = contour.size();
        std::vector<double> angles(n);
        size_t first = 0;
        for (size_t i = 0; i < n; ++i) {
            angles[i] = PseudoAngle(contour[i], centre);
            if (angles[i] < angles[first]) first = i;
        }
        Angles.reserve(n);
        Points.reserve(n);
        for (size_t k = 0; k < n; ++k) {
            const size_t i = turn > 0 ? (first + k) % n : (first + n - k) % n;
            if (!Angles.empty() && angles[i] < Angles.back()) {
                Angles.clear();
                Points.clear();
                return;
            }
            Angles.push_back(angles[i]);
            Points.push_back(contour[i]);
        }
    }
};

// Whether every vertex of one contour lies on centre's side of the other's edge at its angle (nearer), or
// every one beyond it (!nearer). Both are in order of angle, so the edge at each vertex's angle is found by
// walking the other contour along once.
bool OnOneSide(const TByAngle& vertices, const TByAngle& edges, TDoublePoint centre, bool nearer)
{
    const size_t n = edges.Points.size();
    size_t next = 0;  // the first vertex of edges beyond the angle reached
    for (size_t i = 0; i < vertices.Points.size(); ++i) {
        while (next < n && edges.Angles[next] <= vertices.Angles[i]) ++next;
        // The edge at an angle joins the vertices standing either side of it, past the least angle round to
        // the greatest.
        const TDoublePoint a = edges.Points[(next + n - 1) % n], b = edges.Points[next % n];
        const double side = Cross(a, b, vertices.Points[i]), own = Cross(a, b, centre);
        const double beyond = own > 0 ? -side : side;  // negative on centre's side, 0 on the edge
        if (nearer ? beyond > 0 : beyond < 0) return false;
    }
    return true;
}

// Whether inner lies within outer, both running once around centre: whether along every ray from centre,
// inner's edge comes no later than outer's. Between two rays through neighbouring vertices of either contour
// each contour is one straight piece, so it is enough that every vertex of inner lies on centre's side of
// outer's edge at its angle and every vertex of outer beyond inner's.
bool LiesWithin(const TArrayOfDoublePoint& inner, int innerTurn, const TArrayOfDoublePoint& outer,
                int outerTurn, TDoublePoint centre)
{
    const TByAngle innerByAngle(inner, centre, innerTurn), outerByAngle(outer, centre, outerTurn);
    return !innerByAngle.Points.empty() && !outerByAngle.Points.empty() &&
           OnOneSide(innerByAngle, outerByAngle, centre, true) &&
           OnOneSide(outerByAngle, innerByAngle, centre, false);
}

// Extends box by the contour, when it has at least three points.
void Extend(TOutlineBox& box, const TArrayOfDoublePoint& contour)
{
    if (contour.size() < 3) return;
    double zero = 0;  // stays zero while every coordinate is a finite number (times zero, others give NaN)
    for (const TDoublePoint& p : contour) {
        zero += p.X * 0.0 + p.Y * 0.0;
        box.Left = p.X < box.Left ? p.X : box.Left;
        box.Top = p.Y < box.Top ? p.Y : box.Top;
        box.Right = p.X > box.Right ? p.X : box.Right;
        box.Bottom = p.Y > box.Bottom ? p.Y : box.Bottom;
    }
    box.Finite = box.Finite && zero == 0;
}

// Fills the contours of group, which lie inside the bitmap within box, by their sums a strip of rows at a
// time, and the rows whose sums show overlapping outlines by the scan converter.
void FillGroup(TBitmap32& bitmap, TScratch& scratch, const std::vector<const TArrayOfDoublePoint*>& group,
               const TOutlineBox& box, TColor32 color, const TArrayOfArrayOfDoublePoint& all)
{
    const int boxLeft = static_cast<int>(box.Left);
    const int columns = static_cast<int>(box.Right) - boxLeft + 1;
    const int boxTop = static_cast<int>(box.Top);
    const int rows = static_cast<int>(std::ceil(box.Bottom)) - boxTop;
    if (rows <= 0) return;
    const int stripRows = static_cast<int>(std::max<size_t>(1, kMaxCells / static_cast<size_t>(columns)));
    bool exactRows = false;
    for (int strip = 0; strip < rows; strip += stripRows) {
        TOutlineSums sums(scratch, boxLeft, boxTop + strip, columns, std::min(stripRows, rows - strip),
                          bitmap.Width());
        for (const TArrayOfDoublePoint* contour : group) sums.AddContour(*contour);
        exactRows |= sums.Sweep();
        sums.Combine(bitmap, color);
    }
    if (!exactRows) return;
    if (group.size() == all.size()) {
        PolyPolygonRowsFS(bitmap, all, color, TPolyFillMode::pfWinding, scratch.Exact);
    } else {
        TArrayOfArrayOfDoublePoint contours;
        for (const TArrayOfDoublePoint* contour : group) contours.push_back(*contour);
        PolyPolygonRowsFS(bitmap, contours, color, TPolyFillMode::pfWinding, scratch.Exact);
    }
    std::fill(scratch.Exact.begin(), scratch.Exact.end(), 0);
}

}  // namespace

TOutlineBox OutlineBox(const TArrayOfArrayOfDoublePoint& contours)
{
    TOutlineBox box;
    for (const TArrayOfDoublePoint& contour : contours) Extend(box, contour);
    return box;
}

void FillOutlines(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, TColor32 color)
{
    FillOutlines(bitmap, contours, OutlineBox(contours), color);
}

void FillOutlines(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, const TOutlineBox& box,
                  TColor32 color)
{
    if (AlphaComponent(color) == 0) return;
    const double left = box.Left, top = box.Top, right = box.Right, bottom = box.Bottom;
    if (!(left <= right)) return;  // no contour to fill
    // The sums are taken without clipping: the outlines must lie inside the bitmap.
    if (!(box.Finite && left >= 0 && top >= 0 && right <= bitmap.Width() && bottom <= bitmap.Height())) {
        PolyPolygonFS(bitmap, contours, color, TPolyFillMode::pfWinding);
        return;
    }

    TScratch& scratch = ThreadScratch();
    scratch.Exact.assign(static_cast<size_t>(bitmap.Height()), 0);
    std::vector<const TArrayOfDoublePoint*>& group = scratch.Group;
    group.clear();
    const double cells = (std::floor(right) - std::floor(left) + 1) * (std::ceil(bottom) - std::floor(top));
    if (cells <= static_cast<double>(kMaxCellsTogether)) {
        for (const TArrayOfDoublePoint& contour : contours)
            if (contour.size() >= 3) group.push_back(&contour);
        FillGroup(bitmap, scratch, group, box, color, contours);
        LetGoIfLarge(scratch);
        return;
    }
    // A run of text is summed a few glyphs at a time: contours whose columns overlap go together, each
    // group's cells are few and lie near each other in memory, where one box across the whole run would set
    // the cells an edge passes a run's width apart. Groups share no column, so no pixel takes coverage from
    // two of them.
    scratch.Boxes.clear();
    for (const TArrayOfDoublePoint& contour : contours) {
        TOutlineBox own;
        Extend(own, contour);
        if (own.Left <= own.Right) scratch.Boxes.push_back({own, &contour});
    }
    std::sort(scratch.Boxes.begin(), scratch.Boxes.end(),
              [](const auto& a, const auto& b) { return a.first.Left < b.first.Left; });
    TOutlineBox groupBox;
    for (const auto& [own, contour] : scratch.Boxes) {
        if (!group.empty() && static_cast<int>(own.Left) > static_cast<int>(groupBox.Right) &&
            groupBox.Right - groupBox.Left >= kMinGroupColumns) {
            FillGroup(bitmap, scratch, group, groupBox, color, contours);
            group.clear();
            groupBox = TOutlineBox{};
        }
        group.push_back(contour);
        groupBox.Left = std::min(groupBox.Left, own.Left);
        groupBox.Top = std::min(groupBox.Top, own.Top);
        groupBox.Right = std::max(groupBox.Right, own.Right);
        groupBox.Bottom = std::max(groupBox.Bottom, own.Bottom);
    }
    if (!group.empty()) FillGroup(bitmap, scratch, group, groupBox, color, contours);
    group.clear();
    LetGoIfLarge(scratch);
}

bool RunsOnceAroundItsCentre(const TArrayOfDoublePoint& contour)
{
    const std::optional<TDoublePoint> centre = Centre(contour);
    return centre && TurnsOnceAround(contour, *centre) != 0;
}

bool BoundsARing(const TArrayOfArrayOfDoublePoint& contours)
{
    if (contours.size() != 2) return false;
    // An outline's band comes first or second, as the shape runs one way or the other.
    const bool firstIsOuter = std::fabs(SignedArea(contours[0])) >= std::fabs(SignedArea(contours[1]));
    const TArrayOfDoublePoint& outer = contours[firstIsOuter ? 0 : 1];
    const TArrayOfDoublePoint& inner = contours[firstIsOuter ? 1 : 0];
    const std::optional<TDoublePoint> centre = Centre(outer);
    if (!centre) return false;
    const int outerTurn = TurnsOnceAround(outer, *centre);
    return outerTurn != 0 && TurnsOnceAround(inner, *centre) == -outerTurn &&
           LiesWithin(inner, -outerTurn, outer, outerTurn, *centre);
}

void FillPolyPolygon(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, TColor32 color,
                     TPolyFillMode mode)
{
    if ((contours.size() == 1 && RunsOnceAroundItsCentre(contours.front())) || BoundsARing(contours))
        FillOutlines(bitmap, contours, color);
    else
        PolyPolygonFS(bitmap, contours, color, mode);
}
