#pragma once
// Fills outlines the way font rasterisers fill glyphs: every edge adds its signed area to the cells it
// passes, and one running sum along each row gives each pixel the area inside the outlines, weighted by the
// winding number. That is the exact nonzero coverage wherever no pixel holds both an uncovered part and a
// part covered twice or by outlines of both orientations: a run of text whose glyphs do not overlap, or one
// contour that does not cross itself, or a ring of two. The fill then comes out as PolyPolygonFS's within
// rounding, for a few additions per cell instead of ordering the edges of every row.

#include <cmath>

#include "platform/Raster2D.h"

// The bounds of the contours of at least three points, and whether all their coordinates are finite
// numbers; Left > Right when there is no such contour.
struct TOutlineBox {
    double Left = INFINITY, Top = INFINITY, Right = -INFINITY, Bottom = -INFINITY;
    bool Finite = true;
};
TOutlineBox OutlineBox(const TArrayOfArrayOfDoublePoint& contours);

// Fills contours (each closed implicitly) with color under the nonzero rule, combined in the bitmap's
// combine mode, as PolyPolygonFS(bitmap, contours, color, TPolyFillMode::pfWinding) does. Outlines that
// reach outside the bitmap go to PolyPolygonFS, and so does every row whose sums show outlines overlapping
// (a pixel covered more than once) or turning against each other (both signs). Within a row that shows
// neither, a pixel where two outlines overlap by less than they leave of it uncovered counts the overlap
// twice, as font rasterisers count it.
void FillOutlines(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, TColor32 color);

// The same, for outlines whose box is known (kept with them for the next fill).
void FillOutlines(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, const TOutlineBox& box,
                  TColor32 color);

// Whether the contour runs once around the mean of its vertices, every edge turning the same way about it.
// Such a contour (an ellipse, a star, any convex polygon) never crosses itself: its winding numbers are 0
// and one of 1 or -1, so it fills alike under either rule, and exactly by FillOutlines.
bool RunsOnceAroundItsCentre(const TArrayOfDoublePoint& contour);

// Whether the two contours bound a ring: both run once around the first's centre, the other way from each
// other, and the second lies within the first. Its winding numbers are 0 and one of 1 or -1 under either
// rule, so FillOutlines fills it exactly. The band of an outline is such a ring when its shape runs once
// around its centre and the band's inner side does not turn back on itself.
bool BoundsARing(const TArrayOfArrayOfDoublePoint& contours);

// Fills the polygon as PolyPolygonFS(bitmap, contours, color, mode) does: by FillOutlines when it is one
// contour that runs once around its centre, which most shapes are, or a ring, which their outlines are.
void FillPolyPolygon(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, TColor32 color,
                     TPolyFillMode mode);
