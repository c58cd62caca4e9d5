#include "platform/PolygonOutline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct TVector {
    double X, Y;
};

TVector UnitDirection(TDoublePoint from, TDoublePoint to)
{
    const double dx = to.X - from.X, dy = to.Y - from.Y;
    const double length = std::hypot(dx, dy);
    return {dx / length, dy / length};
}

// The normal on the outside of a contour of positive signed area.
TVector Normal(TVector direction)
{
    return {direction.Y, -direction.X};
}

TDoublePoint Offset(TDoublePoint p, TVector n, double distance)
{
    return {p.X + n.X * distance, p.Y + n.Y * distance};
}

// Consecutive equal vertices (the closing one included) have no direction and would give no normal.
TArrayOfDoublePoint WithoutRepeats(const TArrayOfDoublePoint& contour)
{
    TArrayOfDoublePoint points;
    for (const TDoublePoint& p : contour) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
        if (points.empty() || !(points.back() == p)) points.push_back(p);
    }
    while (points.size() > 1 && points.back() == points.front()) points.pop_back();
    return points;
}

TArrayOfDoublePoint GrowContour(const TArrayOfDoublePoint& contour, double delta, double sharpness)
{
    const TArrayOfDoublePoint points = WithoutRepeats(contour);
    const size_t n = points.size();
    if (n < 2) return {};
    // Each edge's direction is worked out once; it is the way out of one vertex and the way into the next.
    std::vector<TVector> directions(n);
    for (size_t i = 0; i < n; ++i) directions[i] = UnitDirection(points[i], points[(i + 1) % n]);
    TArrayOfDoublePoint grown;
    grown.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const TDoublePoint p = points[i];
        const TDoublePoint before = points[(i + n - 1) % n], after = points[(i + 1) % n];
        const TVector in = directions[(i + n - 1) % n];
        const TVector out = directions[i];
        const TVector n1 = Normal(in), n2 = Normal(out);
        const double cross = in.X * out.Y - in.Y * out.X;
        const double cosTurn = n1.X * n2.X + n1.Y * n2.Y;
        const bool opensGap = cross * delta > 0 || (cross == 0 && cosTurn < 0);
        if (!opensGap) {
            // The offset edges overlap here. Where the overlap is short against both edges (the gentle turns
            // of a curve, and the inside of a star's long-sided point), the edges meet at their mitre, which
            // leaves the contour simple: its scan conversion then needs no crossing arithmetic, and a finely
            // divided curve's stroke costs little more than its fill. Elsewhere passing through the vertex
            // keeps the overlap's winding positive however short the edges are.
            const auto gentle = [&] {
                const double overlap = std::fabs(delta) * std::fabs(cross) / (1 + cosTurn);
                const auto squared = [](TDoublePoint a, TDoublePoint b) {
                    return (b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y);
                };
                return 4 * overlap * overlap <= std::min(squared(before, p), squared(p, after));
            };
            if (cosTurn > 1 - 1e-12) {
                grown.push_back(Offset(p, n1, delta));
            } else if (gentle()) {
                const double scale = delta / (1 + cosTurn);
                grown.push_back({p.X + (n1.X + n2.X) * scale, p.Y + (n1.Y + n2.Y) * scale});
            } else {
                grown.push_back(Offset(p, n1, delta));
                grown.push_back(p);
                grown.push_back(Offset(p, n2, delta));
            }
        } else if (cosTurn >= -sharpness - 1e-12) {  // a turn of exactly the limit is still mitred
            const double scale = delta / (1 + cosTurn);
            grown.push_back({p.X + (n1.X + n2.X) * scale, p.Y + (n1.Y + n2.Y) * scale});
        } else {
            grown.push_back(Offset(p, n1, delta));
            grown.push_back(Offset(p, n2, delta));
        }
    }
    return grown;
}

}  // namespace

TArrayOfArrayOfDoublePoint PolygonOutline(const TArrayOfArrayOfDoublePoint& lines, bool closed)
{
    TArrayOfArrayOfDoublePoint outline;
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        TArrayOfDoublePoint backwards(line.rbegin(), line.rend());
        if (closed) {
            outline.push_back(line);
            outline.push_back(std::move(backwards));
        } else {
            TArrayOfDoublePoint there_and_back = line;
            there_and_back.insert(there_and_back.end(), backwards.begin(), backwards.end());
            outline.push_back(std::move(there_and_back));
        }
    }
    return outline;
}

TArrayOfArrayOfDoublePoint GrowPolygon(const TArrayOfArrayOfDoublePoint& contours, double delta,
                                       double edgeSharpness)
{
    const double sharpness = std::clamp(edgeSharpness, 0.0, 0.99);
    TArrayOfArrayOfDoublePoint grown;
    for (const auto& contour : contours) {
        TArrayOfDoublePoint g = GrowContour(contour, delta, sharpness);
        if (!g.empty()) grown.push_back(std::move(g));
    }
    return grown;
}
