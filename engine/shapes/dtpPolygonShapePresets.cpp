// The geometric presets: each builds one contour from the box size. The whole-millimetre rounding of the
// pentagon and the star, the triangle's base 1 mm inside the box and the star's centre below the middle are
// the look that existing designs were drawn with.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/dtpCommand.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "platform/TextValues.h"

namespace {

float ParseFloat(const std::string& value)
{
    return static_cast<float>(TextToFloat(value));
}

}  // namespace

TdtpEllipseShape::TdtpEllipseShape()
{
    FCursor = crDtpCrossEllipse;
}

void TdtpEllipseShape::BuildPoints()
{
    const float w = DocWidth(), h = DocHeight();
    // 2π times the larger side times the render scale: a 40 × 20 box at scale 1 gives about 251.3,
    // so the step count grows with both size and zoom.
    const auto circumference = static_cast<float>(std::max(w, h) * 2 * std::numbers::pi * RenderScale());
    const int steps = QuarterCircleSteps(circumference);
    // The contour is rebuilt only when the box, the step count or the point edits differ from the
    // last build; a zoom that leaves the steps unchanged reuses the points.
    if (FBuiltFrom.Width == w && FBuiltFrom.Height == h && FBuiltFrom.Steps == steps &&
        FBuiltFrom.Edits == PointsEdits())
        return;
    ClearPoints();
    ArrayOfFPoint q;
    int n = 0;
    // Far finer than the arc needs, which keeps large ellipses smooth at any zoom.
    BuildQuarterCircle(q, n, circumference);
    const float rx = w / 2, ry = h / 2;
    // Scales the unit quarter arc to the two radii; the loops below read q[0] to q[n].
    for (TFloatPoint& p : q) p = {p.X * rx, p.Y * ry};
    // Fills the contour that ClearPoints leaves last, so at least one contour must exist after
    // clearing.
    ArrayOfFPoint& c = Contours().back();
    c.reserve(4 * static_cast<size_t>(n));
    // Four copies of the quarter mirrored about the centre (rx, ry): forward loops stop before
    // q[n] and reversed loops stop at q[1], so each join is emitted once and the total is exactly
    // the 4n reserved.
    for (int i = 0; i < n; ++i) c.push_back({rx + q[i].X, ry + q[i].Y});
    for (int i = n; i >= 1; --i) c.push_back({rx - q[i].X, ry + q[i].Y});
    for (int i = 0; i < n; ++i) c.push_back({rx - q[i].X, ry - q[i].Y});
    for (int i = n; i >= 1; --i) c.push_back({rx + q[i].X, ry - q[i].Y});
    FBuiltFrom = {w, h, steps, PointsEdits()};
}

int64_t TdtpEllipseShape::LeastPaintWork(double scale) const
{
    // The fill's points, four quarter arcs, as BuildPoints makes them at that scale.
    if (!UseFill()) return 0;
    const float w = DocWidth(), h = DocHeight();
    // A 40 × 20 box at scale 2 asks QuarterCircleSteps for about 502.7, where the same box at
    // scale 1 asks for about 251.3.
    return int64_t{4} * QuarterCircleSteps(static_cast<float>(std::max(w, h) * 2 * std::numbers::pi * scale));
}

TdtpRectangleShape::TdtpRectangleShape()
{
    FCursor = crDtpCrossRectangle;
}

void TdtpRectangleShape::BuildPoints()
{
    // Rebuilt on every call, unlike the ellipse: from the top-left corner down the left side,
    // across the bottom and up the right.
    ClearPoints();
    const float w = DocWidth(), h = DocHeight();
    AddPointXY(0, 0);
    AddPointXY(0, h);
    AddPointXY(w, h);
    AddPointXY(w, 0);
}

// ---- Rounded rectangle ----

TdtpRoundRectShape::TdtpRoundRectShape()
{
    FCursor = crDtpCrossRectangle;
    FCornerWidth = 0.25f * DocWidth();
    FCornerHeight = 0.25f * DocHeight();
}

void TdtpRoundRectShape::BuildPoints()
{
    ClearPoints();
    const float w = DocWidth(), h = DocHeight();
    float rx = 0, ry = 0;
    // Percentage mode scales each value by its side and absolute mode uses it directly; both cap
    // the radius at half the side. With w = 80, a CornerWidth of 30 gives 24 as a percentage and
    // 30 as a length, and 70 gives 40 either way.
    if (FCornerPropertiesArePercentage) {
        rx = std::min(w / 2, w * FCornerWidth / 100);
        ry = std::min(h / 2, h * FCornerHeight / 100);
    } else {
        rx = std::min(w / 2, FCornerWidth);
        ry = std::min(h / 2, FCornerHeight);
    }
    AddRoundRectContour(Contours(), 0, 0, w, h, rx, ry, static_cast<float>(RenderScale()));
}

void TdtpRoundRectShape::SetCornerWidth(float value)
{
    if (value == FCornerWidth) return;
    // Equal values return early, so no undo entry or redraw is made; the old value is recorded
    // before it is overwritten, so undo restores it.
    RecordUndoFloat(ckProperty, "CornerWidth", FCornerWidth);
    FCornerWidth = value;
    InvalidateRender();
    Changed();
}

void TdtpRoundRectShape::SetCornerHeight(float value)
{
    if (value == FCornerHeight) return;
    RecordUndoFloat(ckProperty, "CornerHeight", FCornerHeight);
    FCornerHeight = value;
    InvalidateRender();
    Changed();
}

void TdtpRoundRectShape::SetPropertyByName(const std::string& name, const std::string& value)
{
    TdtpPolygonShape::SetPropertyByName(name, value);
    if (SameText(name, "CornerWidth"))
        SetCornerWidth(ParseFloat(value));
    else if (SameText(name, "CornerHeight"))
        SetCornerHeight(ParseFloat(value));
}

// ---- Triangle, pentagon ----

TdtpTriangleShape::TdtpTriangleShape()
{
    FCursor = crDtpCrossRectangle;
}

void TdtpTriangleShape::BuildPoints()
{
    ClearPoints();
    const float w = DocWidth(), h = DocHeight();
    // For a 30 × 20 box the points are (0, 19), (29, 19) and the apex (15, 0).
    AddPointXY(0, h - 1);
    AddPointXY(w - 1, h - 1);
    AddPointXY(w / 2, 0);
}

TdtpPentagonShape::TdtpPentagonShape()
{
    FCursor = crDtpCrossRectangle;
}

void TdtpPentagonShape::BuildPoints()
{
    ClearPoints();
    const double w = DocWidth(), h = DocHeight();
    // whole rounds half to even and mm only narrows: with w = 25, 0.22 × w = 5.5 becomes 6, and
    // with h = 30 the left point's 13.5 becomes 14 while the right point keeps 13.5.
    const auto whole = [](double v) { return static_cast<float>(RoundHalfEven(v)); };
    const auto mm = [](double v) { return static_cast<float>(v); };
    AddPointXY(whole(0.22 * w), mm(h - 1));
    AddPointXY(whole(0.78 * w), mm(h - 1));
    AddPointXY(mm(w - 1), mm(0.45 * h));
    AddPointXY(mm(w / 2), 0);
    AddPointXY(0, whole(0.45 * h));
}

// ---- Star ----

TdtpStarShape::TdtpStarShape()
{
    FCursor = crDtpCrossRectangle;
}

void TdtpStarShape::BuildPoints()
{
    ClearPoints();
    // Below the minimum the cleared contour stays empty and nothing is drawn.
    if (FCornerCount < kMinCornerCount) return;
    const double w = DocWidth(), h = DocHeight();
    const double r = std::min(0.48 * w, 0.5 * h);
    const double cx = w / 2, cy = 1.2 * h / 2.2;
    Contours().back().reserve(static_cast<size_t>(FCornerCount) + 1);
    // Runs FCornerCount + 1 times, ending at angle 2π, so the last point repeats the first and
    // closes the outline. Even steps use FCornerY and odd steps FCornerX, so 10 corners give 5
    // points at each factor. In a 100 × 100 box, r = 48 and cy ≈ 54.55, so step 0 with a CornerY
    // of 0.384 lands at (50, trunc(72.98)) = (50, 72).
    for (int i = 0; i <= FCornerCount; ++i) {
        const double f = i % 2 != 0 ? FCornerX : FCornerY;
        const double a = std::numbers::pi / FCornerCount * (2.0 * i);
        AddPointXY(static_cast<float>(Trunc(std::sin(a) * r * f + cx)),
                   static_cast<float>(Trunc(std::cos(a) * r * f + cy)));
    }
}

void TdtpStarShape::SetCornerCount(int value)
{
    // Out-of-range counts are dropped silently, keeping the old count and making no undo entry.
    if (value == FCornerCount || value < kMinCornerCount || value > kMaxCornerCount) return;
    RecordUndoInteger(ckProperty, "CornerCount", FCornerCount);
    FCornerCount = value;
    InvalidateRender();
    Changed();
}

void TdtpStarShape::SetCornerX(float value)
{
    if (value == FCornerX) return;
    RecordUndoFloat(ckProperty, "CornerX", FCornerX);
    FCornerX = value;
    InvalidateRender();
    Changed();
}

void TdtpStarShape::SetCornerY(float value)
{
    if (value == FCornerY) return;
    RecordUndoFloat(ckProperty, "CornerY", FCornerY);
    FCornerY = value;
    InvalidateRender();
    Changed();
}

void TdtpStarShape::SetPropertyByName(const std::string& name, const std::string& value)
{
    TdtpPolygonShape::SetPropertyByName(name, value);
    if (SameText(name, "CornerCount"))
        SetCornerCount(TextToInteger(value));
    else if (SameText(name, "CornerX"))
        SetCornerX(ParseFloat(value));
    else if (SameText(name, "CornerY"))
        SetCornerY(ParseFloat(value));
}

// ---- Trapezoid, rhombus, hourglass ----

TdtpTrapezoidShape::TdtpTrapezoidShape()
{
    FCursor = crDtpCrossRectangle;
}

void TdtpTrapezoidShape::BuildPoints()
{
    ClearPoints();
    const float w = DocWidth(), h = DocHeight();
    // The first point is repeated at the end; the top edge spans the middle half of the width, the
    // bottom the full width.
    AddPointXY(0.25f * w, 0);
    AddPointXY(0.75f * w, 0);
    AddPointXY(w, h);
    AddPointXY(0, h);
    AddPointXY(0.25f * w, 0);
}

void TdtpRhombusShape::BuildPoints()
{
    ClearPoints();
    const float w = DocWidth(), h = DocHeight();
    // The trapezoid's walk with the top edge running from a quarter to the full width and the
    // bottom from 0 to three quarters, giving a slanted four-sided outline.
    AddPointXY(0.25f * w, 0);
    AddPointXY(w, 0);
    AddPointXY(0.75f * w, h);
    AddPointXY(0, h);
    AddPointXY(0.25f * w, 0);
}

void TdtpSonyShape::BuildPoints()
{
    ClearPoints();
    const float w = DocWidth(), h = DocHeight();
    // The top edge, in to the centre, out to the bottom-left corner, along the bottom and back to
    // the centre: two triangles meeting at a point the contour passes twice.
    AddPointXY(0, 0);
    AddPointXY(w, 0);
    AddPointXY(w / 2, h / 2);
    AddPointXY(0, h);
    AddPointXY(w, h);
    AddPointXY(w / 2, h / 2);
}
