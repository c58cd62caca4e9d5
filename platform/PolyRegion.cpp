/*
 * Tests pixels and rectangles against a polygon region under the even-odd or nonzero rule without
 * rasterising it. The constructor keeps contours of at least three points, clamped, with their
 * bounds. RowCrossings lists, for one row, the first pixel at or right of each edge's crossing and
 * the edge's direction. Contains and Intersects turn those into winding numbers and counts that
 * Inside judges by the fill mode.
 */
#include "platform/PolyRegion.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

// Clamping coordinates to this keeps the doubled products in RowCrossings below 2^59, inside
// int64.
constexpr int kMaxCoordinate = 1 << 27;

// Rounds up for either sign: a negated truncated quotient is a ceiling, e.g. a = -3, b = 2 gives
// -(3 / 2) = -1.
int64_t CeilDiv(int64_t a, int64_t b)  // b > 0
{
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

}  // namespace

TPolyRegion::TPolyRegion(std::vector<TPolygonContour> contours, TPolyFillMode mode) : FMode(mode)
{
    int left = std::numeric_limits<int>::max(), top = left;
    int right = std::numeric_limits<int>::min(), bottom = right;
    for (TPolygonContour& contour : contours) {
        if (contour.size() < 3) continue;
        for (TPoint& p : contour) {
            p.X = std::clamp(p.X, -kMaxCoordinate, kMaxCoordinate);
            p.Y = std::clamp(p.Y, -kMaxCoordinate, kMaxCoordinate);
            left = std::min(left, p.X);
            top = std::min(top, p.Y);
            right = std::max(right, p.X);
            bottom = std::max(bottom, p.Y);
        }
        FContours.push_back(std::move(contour));
    }
    // With no contour of three points the bounds keep their default.
    if (!FContours.empty()) FBounds = TRect{left, top, right, bottom};
}

void TPolyRegion::RowCrossings(int y, std::vector<std::pair<int64_t, int>>& crossings) const
{
    crossings.clear();
    // In doubled coordinates the pixel centre (x + 0.5, y + 0.5) is (2x + 1, 2y + 1): all whole numbers.
    const int64_t yc = 2 * int64_t{y} + 1;
    for (const TPolygonContour& contour : FContours) {
        const size_t n = contour.size();
        for (size_t i = 0; i < n; ++i) {
            const TPoint a = contour[i], b = contour[(i + 1) % n];
            const int64_t ay = 2 * int64_t{a.Y}, by = 2 * int64_t{b.Y};
            // Doubled vertex rows are even and yc is odd, so no vertex lies on the centre line:
            // each edge counts at most once, and horizontal edges never.
            if ((ay < yc) == (by < yc)) continue;
            // Crossing x (doubled) = num / den with den > 0.
            const int64_t dy = by - ay, dx = 2 * int64_t{b.X} - 2 * int64_t{a.X};
            // Example: edge (1,0) to (3,4) at y = 1 gives yc = 3, dy = 8, dx = 4, num = 28, den =
            // 8, a crossing at 1.75; CeilDiv(20, 16) = 2, whose centre 2.5 lies right of it.
            int64_t num = 2 * int64_t{a.X} * dy + (yc - ay) * dx;
            int64_t den = dy;
            if (den < 0) num = -num, den = -den;
            // The first pixel x with 2x + 1 >= num / den.
            crossings.emplace_back(CeilDiv(num - den, 2 * den), b.Y > a.Y ? 1 : -1);
        }
    }
}

bool TPolyRegion::Inside(int winding, int count) const
{
    return FMode == TPolyFillMode::pfAlternate ? (count & 1) != 0 : winding != 0;
}

bool TPolyRegion::Contains(TPoint pixel) const
{
    if (pixel.Y < FBounds.Top || pixel.Y >= FBounds.Bottom) return false;
    std::vector<std::pair<int64_t, int>> crossings;
    RowCrossings(pixel.Y, crossings);
    int winding = 0, count = 0;
    // A crossing counts when its first pixel is at or left of the pixel tested.
    for (const auto& [first, direction] : crossings)
        if (first <= pixel.X) winding += direction, ++count;
    return Inside(winding, count);
}

bool TPolyRegion::Intersects(const TRect& rect) const
{
    if (rect.IsEmpty() || IsEmpty()) return false;
    // Only rows both the rectangle and the bounds span are scanned, bottom exclusive.
    const int top = std::max(rect.Top, FBounds.Top), bottom = std::min(rect.Bottom, FBounds.Bottom);
    std::vector<std::pair<int64_t, int>> crossings;
    for (int y = top; y < bottom; ++y) {
        RowCrossings(y, crossings);
        // Sorted by pixel, the crossings are walked left to right, so winding and count hold for
        // the run after each group.
        std::sort(crossings.begin(), crossings.end());
        int winding = 0, count = 0;
        for (size_t i = 0; i < crossings.size();) {
            const int64_t from = crossings[i].first;
            // Crossings at the same pixel take effect together.
            for (; i < crossings.size() && crossings[i].first == from; ++i)
                winding += crossings[i].second, ++count;
            // An outside run up to the next crossing can never meet the rectangle, so it is
            // skipped.
            if (!Inside(winding, count)) continue;
            const int64_t to =
                i < crossings.size() ? crossings[i].first : std::numeric_limits<int64_t>::max();
            // Pixels from..to-1 are inside on this row.
            if (from < rect.Right && to > rect.Left) return true;
        }
    }
    return false;
}
