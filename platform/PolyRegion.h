#pragma once
// Polygon regions with whole-pixel vertices, the hit-testing form of a shape on screen. A pixel (x, y)
// belongs to the region when its centre (x + 0.5, y + 0.5) lies inside the polygon under the fill rule; a
// centre exactly on an edge counts as inside on left edges and outside on right edges, so two regions that
// share an edge never both claim its pixels. The arithmetic is exact integer arithmetic.

#include <vector>

#include "platform/Geometry.h"

using TPolygonContour = std::vector<TPoint>;

class TPolyRegion {
public:
    TPolyRegion() = default;
    // Contours close implicitly; contours of fewer than three vertices cover nothing. Vertices are clamped
    // to +-2^27, far beyond any client area.
    TPolyRegion(std::vector<TPolygonContour> contours, TPolyFillMode mode);

    bool Contains(TPoint pixel) const;
    // Whether any pixel of rect belongs to the region.
    bool Intersects(const TRect& rect) const;
    // The smallest rectangle holding every vertex; empty for an empty region.
    TRect Bounds() const { return FBounds; }
    bool IsEmpty() const { return FContours.empty(); }

private:
    // The crossings of the edges with the centre line of row y: for each, the first pixel whose centre lies
    // at or right of the crossing, and +1 or -1 for the edge's direction.
    void RowCrossings(int y, std::vector<std::pair<int64_t, int>>& crossings) const;
    bool Inside(int winding, int count) const;

    std::vector<TPolygonContour> FContours;
    TPolyFillMode FMode = TPolyFillMode::pfAlternate;
    TRect FBounds;
};
