#pragma once
// Strokes as areas: a polygon's lines become an outline whose growth by half the stroke width is the band
// that the stroke covers. The band is filled with the non-zero rule (pfWinding), which also unites the
// overlaps that sharp corners and crossing lines leave.

#include "platform/Raster2D.h"

// The lines as closed contours ready to grow: a closed line gives itself and its reversal (growing both
// outwards makes the two sides of the band); an open line gives one contour that runs out and back, so its
// growth is a band with square-cut (butt) ends. Lines with fewer than two vertices are dropped.
TArrayOfArrayOfDoublePoint PolygonOutline(const TArrayOfArrayOfDoublePoint& lines, bool closed);

// Every contour moved by delta along its normals, to the outside of a contour of positive signed area
// (clockwise on screen, where y grows downwards). Convex corners are mitred while the turn satisfies
// cos(turn) >= -edgeSharpness (0.5: up to a 120 degree turn, so the mitre tip stays within 2 x delta) and
// bevelled beyond. A concave corner whose offset edges overlap by at most half of each edge's length (a
// gentle turn of a curve no tighter than delta) is mitred too, leaving the contour simple; sharper concave
// corners go through the original vertex so that the non-zero fill stays whole.
// edgeSharpness is clamped to 0..0.99.
TArrayOfArrayOfDoublePoint GrowPolygon(const TArrayOfArrayOfDoublePoint& contours, double delta,
                                       double edgeSharpness);
