#include "platform/OutlineFill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/CombineSpan.h"

namespace {

// Cells of one fill beyond which its sums would hold more memory than ordering the edges costs time
// (16 MB of cells): such a fill goes to PolyPolygonFS.
constexpr size_t kMaxCells = size_t{1} << 21;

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
};

uint8_t Level(float coverage)
{
    return static_cast<uint8_t>(std::min(std::fabs(coverage), 1.0f) * 255 + 0.5f);
}

// The integral from -infinity to u of clamp(v, 0, 1): how much of a cell lies right of an edge point,
// integrated over the edge's horizontal travel.
double RampIntegral(double u)
{
    if (u <= 0) return 0;
    if (u <= 1) return u * u / 2;
    return u - 0.5;
}

class TOutlineSums {
public:
    TOutlineSums(TScratch& scratch, int left, int top, int columns, int rows, int width, int height)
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
        // Each row's levels are written where its runs stand before they are read.
        if (scratch.Levels.size() < cells) scratch.Levels.resize(cells);
        FSpanCount = 0;
        scratch.Exact.assign(static_cast<size_t>(height), 0);
    }

    // The edges of a closed contour, in pixels of the target.
    void AddContour(const TArrayOfDoublePoint& contour)
    {
        for (size_t i = 0; i + 1 < contour.size(); ++i) AddEdge(contour[i], contour[i + 1]);
        AddEdge(contour.back(), contour.front());
    }

    // The edge from a to b: called for every edge, so inlined into the loop above.
    __attribute__((always_inline)) void AddEdge(TDoublePoint a, TDoublePoint b)
    {
        if (a.Y == b.Y) return;
        const float direction = a.Y < b.Y ? 1.0f : -1.0f;
        if (b.Y < a.Y) std::swap(a, b);
        a.X -= FLeft;
        b.X -= FLeft;
        a.Y -= FTop;
        b.Y -= FTop;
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

    // A piece across several cells.
    void AddWidePiece(int row, TCell* cells, double xa, double xb, float d)
    {
        const int first = static_cast<int>(xa);
        const int last = static_cast<int>(xb);
        const double scale = d / (xb - xa);
        for (int i = first; i <= last; ++i)
            cells[i].Area +=
                static_cast<float>(scale * (RampIntegral(i + 1 - xa) - RampIntegral(i + 1 - xb)));
        cells[last].Cover += d;
        Touch(row, first, last);
    }

    // Marks the cells first..last of row as passed by an edge.
    void Touch(int row, int first, int last)
    {
        uint64_t* touched = FScratch.Touched.data() + static_cast<size_t>(row) * FWords;
        for (int cell = first; cell <= last; ++cell) touched[cell >> 6] |= uint64_t{1} << (cell & 63);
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
                        std::memset(levels + next, level, static_cast<size_t>(cell - next));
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
                         scratch.Exact.capacity();
    if (bytes > kMaxKeptBytes) scratch = TScratch{};
}

}  // namespace

TOutlineBox OutlineBox(const TArrayOfArrayOfDoublePoint& contours)
{
    TOutlineBox box;
    double zero = 0;  // stays zero while every coordinate is a finite number (times zero, others give NaN)
    for (const TArrayOfDoublePoint& contour : contours) {
        if (contour.size() < 3) continue;
        for (const TDoublePoint& p : contour) {
            zero += p.X * 0.0 + p.Y * 0.0;
            box.Left = p.X < box.Left ? p.X : box.Left;
            box.Top = p.Y < box.Top ? p.Y : box.Top;
            box.Right = p.X > box.Right ? p.X : box.Right;
            box.Bottom = p.Y > box.Bottom ? p.Y : box.Bottom;
        }
    }
    box.Finite = zero == 0;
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
    const bool inside =
        box.Finite && left >= 0 && top >= 0 && right <= bitmap.Width() && bottom <= bitmap.Height();
    const int boxLeft = inside ? static_cast<int>(left) : 0;
    const int columns = inside ? static_cast<int>(right) - boxLeft + 1 : 0;
    const int boxTop = inside ? static_cast<int>(top) : 0;
    const int rows = inside ? static_cast<int>(std::ceil(bottom)) - boxTop : 0;
    if (!inside || static_cast<size_t>(columns) * static_cast<size_t>(std::max(rows, 0)) > kMaxCells) {
        PolyPolygonFS(bitmap, contours, color, TPolyFillMode::pfWinding);
        return;
    }
    if (rows <= 0) return;

    TScratch& scratch = ThreadScratch();
    TOutlineSums sums(scratch, boxLeft, boxTop, columns, rows, bitmap.Width(), bitmap.Height());
    for (const TArrayOfDoublePoint& contour : contours)
        if (contour.size() >= 3) sums.AddContour(contour);
    const bool exactRows = sums.Sweep();
    sums.Combine(bitmap, color);
    if (exactRows) PolyPolygonRowsFS(bitmap, contours, color, TPolyFillMode::pfWinding, scratch.Exact);
    LetGoIfLarge(scratch);
}

bool RunsOnceAroundItsCentre(const TArrayOfDoublePoint& contour)
{
    const size_t n = contour.size();
    if (n < 3) return false;
    double cx = 0, cy = 0;
    for (const TDoublePoint& p : contour) {
        cx += p.X;
        cy += p.Y;
    }
    cx /= static_cast<double>(n);
    cy /= static_cast<double>(n);
    if (!std::isfinite(cx) || !std::isfinite(cy)) return false;
    // Every edge must see the centre on one side, and the contour must pass the ray from the centre to the
    // right once: the angle about the centre then grows (or falls) through one turn exactly.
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
    return edges >= 3 && (positive == edges || negative == edges) && crossings == 1;
}

void FillPolyPolygon(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, TColor32 color,
                     TPolyFillMode mode)
{
    if (contours.size() == 1 && RunsOnceAroundItsCentre(contours.front()))
        FillOutlines(bitmap, contours, color);
    else
        PolyPolygonFS(bitmap, contours, color, mode);
}
