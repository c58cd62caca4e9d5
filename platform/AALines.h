#pragma once
// Anti-aliased one-pixel lines drawn as a chain of points one pixel apart, each point spread over the
// (up to) four pixels its unit square overlaps, weighted by the overlap. A point at (x + 0.5, y + 0.5) lands
// on pixel (x, y) alone, consistent with the polygon fill where integer coordinates are pixel corners.
// Every point is combined in the bitmap's combine mode (see Blend.h).

#include <cstdint>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Raster2D.h"

// One anti-aliased point; parts outside the bitmap are dropped.
void DrawAAPixel(TBitmap32& bitmap, double x, double y, TColor32 color);

// From (x1, y1) towards (x2, y2): a point every pixel of length, then a last point for the remaining
// fraction with its alpha scaled by that fraction. The end point itself is drawn only with drawLast.
void DrawAALine(TBitmap32& bitmap, double x1, double y1, double x2, double y2, TColor32 color, bool drawLast);

// The hairline of a polyline: each segment without its end point, the final vertex drawn when the line is
// open, the closing segment added when it is closed.
void DrawAAPolyline(TBitmap32& bitmap, const TArrayOfDoublePoint& line, TColor32 color, bool closed);

// A colour pattern walked by a counter: each point drawn takes the colour at the counter, interpolated
// between the two neighbouring entries, and then the counter advances by Step. Long dashed lines therefore
// show pattern-size x (1 / Step) pixel periods that carry on across segments until the counter is reset.
class TStipple {
public:
    void SetPattern(std::vector<TColor32> pattern);
    const std::vector<TColor32>& Pattern() const { return FPattern; }
    double Step() const { return FStep; }
    void SetStep(double step) { FStep = step; }
    double Counter() const { return FCounter; }
    void SetCounter(double counter) { FCounter = counter; }

    // The colour for the next point, advancing the counter. Black with no pattern.
    TColor32 NextColor();

private:
    std::vector<TColor32> FPattern;
    double FStep = 1;
    double FCounter = 0;
};

// DrawAALine with each point coloured by the stipple.
void DrawAAStippledLine(TBitmap32& bitmap, TStipple& stipple, double x1, double y1, double x2, double y2,
                        bool drawLast);

// DrawAAPolyline with the stipple; the counter runs on from one segment to the next.
void DrawAAStippledPolyline(TBitmap32& bitmap, TStipple& stipple, const TArrayOfDoublePoint& line,
                            bool closed);
