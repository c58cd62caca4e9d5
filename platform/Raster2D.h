#pragma once
// Anti-aliased scan conversion of polygons ("raster2d"): the fill of every polygon shape, outline band, glyph
// text and polygon mask.
//
// Geometry: pixel (x, y) is the unit square [x, x + 1) x [y, y + 1); integer coordinates are pixel corners.
// Coverage is the exact area of the pixel inside the polygon under the fill rule, quantised to 0..255.
// Where two edges cross inside a pixel the rule is applied per quarter-pixel band, so the coverage there is
// within a few levels of exact. Vertices are doubles and are clipped to the target before any pixel
// arithmetic, so shapes far larger than the target (high zoom) never wrap around.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Colors.h"

struct TDoublePoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TDoublePoint&, const TDoublePoint&) = default;
};
using TArrayOfDoublePoint = std::vector<TDoublePoint>;
using TArrayOfArrayOfDoublePoint = std::vector<TArrayOfDoublePoint>;

// One run of covered pixels on row Y from X. Coverage points at Length values (0..255, valid only during the
// callback); when it is null every pixel of the run has the coverage Constant. Pixels outside all spans have
// coverage 0.
struct TCoverageSpan {
    int Y = 0;
    int X = 0;
    int Length = 0;
    const uint8_t* Coverage = nullptr;
    uint8_t Constant = 0;
    uint8_t At(int i) const { return Coverage ? Coverage[i] : Constant; }
};
using TSpanCallback = std::function<void(const TCoverageSpan&)>;

// Scan-converts every contour of at least three vertices (each closed implicitly) over the target
// (0, 0)-(width, height) and hands the covered runs, row by row from the top and left to right within a row,
// to onSpan. Vertices that are not finite numbers are skipped.
void RasterizePolyPolygon(const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode, int width,
                          int height, const TSpanCallback& onSpan);

// As RasterizePolyPolygon, for the rows y whose rows[y] is set only (rows holds a flag for each row of the
// target, else nothing is converted); the other rows are passed over.
void RasterizePolyPolygonRows(const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode, int width,
                              int height, const std::vector<uint8_t>& rows, const TSpanCallback& onSpan);

// Fills the polygon with color: each covered pixel receives color weighted by its coverage, combined in the
// bitmap's combine mode (see Blend.h).
void PolyPolygonFS(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, TColor32 color,
                   TPolyFillMode mode);

// As PolyPolygonFS, for the rows y whose rows[y] is set only.
void PolyPolygonRowsFS(TBitmap32& bitmap, const TArrayOfArrayOfDoublePoint& contours, TColor32 color,
                       TPolyFillMode mode, const std::vector<uint8_t>& rows);

// The coverage of the polygon written into map (0 where it is not covered).
void PolyPolygonCoverage(TByteMap& map, const TArrayOfArrayOfDoublePoint& contours, TPolyFillMode mode);
