#pragma once
// Fills glyph outlines the way font rasterisers do: every edge adds its signed area to the cells it passes,
// one running sum along each row gives each pixel the area inside the outlines, weighted by the winding
// number. Where the winding numbers of a pixel are all 0 or all of one sign (the outlines of a run of text
// neither overlap nor turn against each other), that area is the exact nonzero coverage, and the fill comes
// out as PolyPolygonFS's within rounding; it costs a few additions per cell instead of ordering the edges of
// every row.

#include "platform/Raster2D.h"

// Fills contours (each closed implicitly) with color under the nonzero rule, combined in the bitmap's
// combine mode, as PolyPolygonFS(bitmap, contours, color, TPolyFillMode::pfWinding) does. Outlines that
// reach outside the bitmap, or a row whose sums show overlapping outlines (a winding number of two) or
// outlines turning against each other (both signs), go to PolyPolygonFS instead; then nothing is combined
// twice.
void FillGlyphs(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, TColor32 color);
