#include "platform/AALines.h"

#include <algorithm>
#include <cmath>

#include "platform/Blend.h"

namespace {

// Parts of lines are clipped to the bitmap grown by this margin before points are placed, so that lines
// running far outside (high zoom) cost nothing; the margin keeps the splats of points just outside.
constexpr double kClipMargin = 2;

void CombinePixel(TBitmap32& bitmap, int x, int y, TColor32 color, uint32_t weight)
{
    if (weight == 0 || x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) return;
    TColor32& p = bitmap.Pixel(x, y);
    p = CombineColor(bitmap.CombineMode(), color, p, static_cast<uint8_t>(weight));
}

// Clips the segment to the rectangle (Liang-Barsky); false when nothing of it is left. t0 and t1 give the
// part kept as fractions of the whole segment.
bool ClipSegment(double x1, double y1, double x2, double y2, double left, double top, double right,
                 double bottom, double& t0, double& t1)
{
    t0 = 0;
    t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// Where the points of a line take their colours from: one colour, or a stipple that must advance for the
// points clipped away as well, so that dashes stay in place whatever part of a line is visible.
class TPointColors {
public:
    virtual ~TPointColors() = default;
    virtual TColor32 Next() = 0;
    virtual void Skip(double points) = 0;
};

class TSolidColors final : public TPointColors {
public:
    explicit TSolidColors(TColor32 color) : FColor(color) {}
    TColor32 Next() override { return FColor; }
    void Skip(double) override {}

private:
    TColor32 FColor;
};

class TStippleColors final : public TPointColors {
public:
    explicit TStippleColors(TStipple& stipple) : FStipple(stipple) {}
    TColor32 Next() override { return FStipple.NextColor(); }
    void Skip(double points) override { FStipple.SetCounter(FStipple.Counter() + points * FStipple.Step()); }

private:
    TStipple& FStipple;
};

void PointLine(TBitmap32& bitmap, double x1, double y1, double x2, double y2, TPointColors& colors,
               bool drawLast)
{
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    const double length = std::hypot(x2 - x1, y2 - y1);
    if (length > 0 && std::isfinite(length)) {
        const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
        const double count = std::floor(length);  // whole points, at 0, 1, ..., count - 1 along the line
        double t0 = 0, t1 = 1;
        if (ClipSegment(x1, y1, x2, y2, -kClipMargin, -kClipMargin, bitmap.Width() + kClipMargin,
                        bitmap.Height() + kClipMargin, t0, t1)) {
            // The visible range holds at most the bitmap's diagonal plus the margins in points.
            const double first = std::min(std::ceil(t0 * length), count);
            const double last = std::min(count - 1, std::floor(t1 * length));
            colors.Skip(first);
            for (double i = first; i <= last; ++i)
                DrawAAPixel(bitmap, x1 + ux * i, y1 + uy * i, colors.Next());
            colors.Skip(count - std::max(first, last + 1));
        } else {
            colors.Skip(count);
        }
        const double rest = length - count;
        if (rest > 0) {
            const TColor32 c = colors.Next();
            const auto alpha = static_cast<uint8_t>(AlphaComponent(c) * rest + 0.5);
            const double mid = count + rest / 2;
            DrawAAPixel(bitmap, x1 + ux * mid, y1 + uy * mid, SetAlpha(c, alpha));
        }
    }
    if (drawLast) DrawAAPixel(bitmap, x2, y2, colors.Next());
}

void PointPolyline(TBitmap32& bitmap, const TArrayOfDoublePoint& line, TPointColors& colors, bool closed)
{
    if (line.empty()) return;
    for (size_t i = 0; i + 1 < line.size(); ++i)
        PointLine(bitmap, line[i].X, line[i].Y, line[i + 1].X, line[i + 1].Y, colors, false);
    if (closed)
        PointLine(bitmap, line.back().X, line.back().Y, line.front().X, line.front().Y, colors, false);
    else
        DrawAAPixel(bitmap, line.back().X, line.back().Y, colors.Next());
}

}  // namespace

void DrawAAPixel(TBitmap32& bitmap, double x, double y, TColor32 color)
{
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // The point's unit square runs from (x - 0.5, y - 0.5); it overlaps the pixel there and its neighbours.
    const double left = x - 0.5, top = y - 0.5;
    const double fx = std::floor(left), fy = std::floor(top);
    if (fx < -1 || fy < -1 || fx >= bitmap.Width() || fy >= bitmap.Height()) return;
    const int px = static_cast<int>(fx), py = static_cast<int>(fy);
    // Weights in 1/255 so that the four of them add up to 255 for any position.
    const auto wx = static_cast<uint32_t>((left - fx) * 255 + 0.5);
    const auto wy = static_cast<uint32_t>((top - fy) * 255 + 0.5);
    const uint32_t w11 = (wx * wy + 127) / 255;
    const uint32_t w10 = wx - w11;        // right, same row
    const uint32_t w01 = wy - w11;        // left, next row
    const uint32_t w00 = 255 - wx - w01;  // the pixel the square starts in
    CombinePixel(bitmap, px, py, color, w00);
    CombinePixel(bitmap, px + 1, py, color, w10);
    CombinePixel(bitmap, px, py + 1, color, w01);
    CombinePixel(bitmap, px + 1, py + 1, color, w11);
}

void DrawAALine(TBitmap32& bitmap, double x1, double y1, double x2, double y2, TColor32 color, bool drawLast)
{
    TSolidColors colors(color);
    PointLine(bitmap, x1, y1, x2, y2, colors, drawLast);
}

void DrawAAPolyline(TBitmap32& bitmap, const TArrayOfDoublePoint& line, TColor32 color, bool closed)
{
    TSolidColors colors(color);
    PointPolyline(bitmap, line, colors, closed);
}

void TStipple::SetPattern(std::vector<TColor32> pattern)
{
    FPattern = std::move(pattern);
    FCounter = 0;
}

TColor32 TStipple::NextColor()
{
    const auto size = static_cast<double>(FPattern.size());
    if (FPattern.empty()) return 0xFF000000u;
    if (!std::isfinite(FCounter)) FCounter = 0;
    FCounter = std::fmod(FCounter, size);
    if (FCounter < 0) FCounter += size;
    const auto index = static_cast<size_t>(FCounter);
    const double fraction = FCounter - static_cast<double>(index);
    const TColor32 a = FPattern[index];
    const TColor32 b = FPattern[(index + 1) % FPattern.size()];
    const auto wb = static_cast<uint32_t>(fraction * 255 + 0.5);
    TColor32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        result |= ((ca * (255 - wb) + cb * wb + 127) / 255) << shift;
    }
    FCounter += FStep;
    return result;
}

void DrawAAStippledLine(TBitmap32& bitmap, TStipple& stipple, double x1, double y1, double x2, double y2,
                        bool drawLast)
{
    TStippleColors colors(stipple);
    PointLine(bitmap, x1, y1, x2, y2, colors, drawLast);
}

void DrawAAStippledPolyline(TBitmap32& bitmap, TStipple& stipple, const TArrayOfDoublePoint& line,
                            bool closed)
{
    TStippleColors colors(stipple);
    PointPolyline(bitmap, line, colors, closed);
}
