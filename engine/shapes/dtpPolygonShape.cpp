/*
 * Turns contours of millimetre vertices into anti-aliased pixel drawing. The free routines build
 * quarter-circle arcs and rectangle or rounded-rectangle contours. BuildContourPolygons maps
 * contours through an affine matrix into a fill polygon and, optionally, a grown outline band.
 * TdtpPolygonShape keeps the contours, counts every edit in FPointsEdits, and raises FRebuild
 * whenever the transform, the outline or closure changes. PaintContent then rebuilds the pixel
 * polygons, charges the paint's work budget, and fills, strokes and stipples them. Presets
 * (FStorePoints false) regenerate their contours with BuildPoints before anything measures or
 * draws them; stored points are scaled instead when the box is resized.
 */
#include "engine/shapes/dtpPolygonShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/dtpCommand.h"
#include "engine/dtpDocument.h"
#include "platform/AALines.h"
#include "platform/Bitmap32.h"
#include "platform/Exceptions.h"
#include "platform/OutlineFill.h"
#include "platform/PolygonOutline.h"
#include "platform/Rounding.h"
#include "platform/TextValues.h"

namespace {

// Quarter circles longer than this many chords gain nothing visible (a chord's sagitta stays far below a
// pixel for any radius a shape can have) and would only make huge shapes at high zoom cost gigabytes.
constexpr int kMaxQuarterCircleSteps = 100000;

// Row form of the affine map: x' = A x + C y + E, y' = B x + D y + F, computed in doubles.
TDoublePoint MapPoint(const TAffineMatrix& m, TFloatPoint p)
{
    return {m.A * p.X + m.C * p.Y + m.E, m.B * p.X + m.D * p.Y + m.F};
}

}  // namespace

// ---- Free contour routines ----

int QuarterCircleSteps(float radius)
{
    // Worked steps: radius 0.2 gives an arc of 0.31, so 1 step; radius 3 gives 4.71, so 3 steps;
    // radius 10 gives 15.71, so ceil(3.14) = 4 steps; radius 100 gives 157.1, so ceil(15.7) = 16
    // steps. Arcs of 1,000,000 or more stop at the cap.
    const double arcLength = std::numbers::pi / 2 * radius;
    // Written so that a radius that is no number falls to the coarsest arc instead of an undefined count.
    if (!(arcLength > 0.5)) return 1;
    if (arcLength < 3) return 2;
    if (arcLength < 7) return 3;
    if (arcLength < 100) return static_cast<int>(std::ceil(arcLength / 5));
    if (arcLength < 10.0 * kMaxQuarterCircleSteps) return static_cast<int>(std::ceil(arcLength / 10));
    return kMaxQuarterCircleSteps;
}

void BuildQuarterCircle(ArrayOfFPoint& points, int& n, float radius)
{
    n = QuarterCircleSteps(radius);
    // The two end points are set exactly rather than from cos and sin, because cos(pi/2) in
    // floating point is not exactly 0, and the quarters must meet edge to edge.
    points.resize(static_cast<size_t>(n) + 1);
    points[0] = {1, 0};
    for (int i = 1; i < n; ++i) {
        const double t = static_cast<double>(i) / n * (std::numbers::pi / 2);
        points[i] = {static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t))};
    }
    points[n] = {0, 1};
}

void AddRectContour(ArrayOfArrayOfFPoint& contours, float left, float top, float width, float height)
{
    // Without a NewContour call, repeated calls extend one contour.
    if (contours.empty()) contours.emplace_back();
    ArrayOfFPoint& c = contours.back();
    c.push_back({left, top});
    c.push_back({left + width, top});
    c.push_back({left + width, top + height});
    c.push_back({left, top + height});
}

void AddRoundRectContour(ArrayOfArrayOfFPoint& contours, float left, float top, float width, float height,
                         float rx, float ry, float scale)
{
    ArrayOfFPoint q;
    int n = 0;
    BuildQuarterCircle(q, n, std::max(rx, ry) * scale);
    // Unit points become offsets from a corner: (1, 0) maps to (0, ry) on the side edge and (0, 1)
    // maps to (rx, 0) on the top edge.
    for (TFloatPoint& p : q) p = {(1 - p.X) * rx, (1 - p.Y) * ry};

    if (contours.empty()) contours.emplace_back();
    ArrayOfFPoint& c = contours.back();
    c.reserve(c.size() + 4 * q.size());
    const float right = left + width;
    const float bottom = top + height;
    // The four corners run top-left, top-right, bottom-right, bottom-left. Every second corner
    // walks q backwards, so that the 4 (n + 1) points form one continuous loop.
    for (int i = 0; i <= n; ++i) c.push_back({left + q[i].X, top + q[i].Y});
    for (int i = n; i >= 0; --i) c.push_back({right - q[i].X, top + q[i].Y});
    for (int i = 0; i <= n; ++i) c.push_back({right - q[i].X, bottom - q[i].Y});
    for (int i = n; i >= 0; --i) c.push_back({left + q[i].X, bottom - q[i].Y});
}

void BuildContourPolygons(const ArrayOfArrayOfFPoint& contours, const TAffineMatrix& matrix,
                          std::unique_ptr<TPolygon32>& fillPolygon,
                          std::unique_ptr<TPolygon32>& outlinePolygon, bool withOutline, bool closed,
                          float outlineWidth)
{
    // Pixel coordinates stay doubles all the way into the rasteriser, which clips them to its target: a
    // large shape at high zoom reaches far beyond any fixed-point range without wrapping.
    fillPolygon = std::make_unique<TPolygon32>();
    fillPolygon->Closed = closed;
    fillPolygon->FillMode = TPolyFillMode::pfAlternate;
    // One pixel line per contour; with even-odd fill, nested contours cut holes.
    fillPolygon->Lines.reserve(contours.size());
    for (const ArrayOfFPoint& contour : contours) {
        TArrayOfDoublePoint& line = fillPolygon->Lines.emplace_back();
        line.reserve(contour.size());
        for (const TFloatPoint p : contour) line.push_back(MapPoint(matrix, p));
    }
    // The negated test also catches NaN widths. BuildPolygons resets the outline first, so in that
    // case it stays null.
    if (!withOutline || !(outlineWidth > 0)) return;
    outlinePolygon = std::make_unique<TPolygon32>();
    outlinePolygon->Closed = closed;
    outlinePolygon->FillMode = TPolyFillMode::pfWinding;
    // The band grows by half the stroke in pixels on each side: 0.5 mm at A = 4 pixels per mm
    // grows 1 pixel each way, a band 2 pixels wide.
    outlinePolygon->Lines = GrowPolygon(PolygonOutline(fillPolygon->Lines, closed),
                                        static_cast<double>(outlineWidth) * matrix.A * 0.5, 0.5);
}

// ---- The polygon shape ----

TdtpPolygonShape::TdtpPolygonShape()
{
    // A shape always starts with one empty contour, which is the state ClearPoints restores and
    // IsEmpty recognises.
    FContours.resize(1);
    // The qualified call bypasses this class's SetDocSize, so no points are built or scaled while
    // the object is still being constructed.
    TdtpShape::SetDocSize(40, 30);
    // A new shape is not a change: the outline width is stored directly, with the curbs it implies.
    FOutlineWidth = 0.5f;
    // 0.25 is half the outline width, the same curb SetOutlineWidth would set.
    SetUniformCurbs(0.25f);
    FRebuild = true;
    FFillPolygon = std::make_unique<TPolygon32>();
    FOutlinePolygon = std::make_unique<TPolygon32>();
}

TdtpPolygonShape::~TdtpPolygonShape() = default;

TFloatRect TdtpPolygonShape::GetPointBounds() const
{
    TFloatRect r;
    // The bounds are seeded from the first vertex, so min and max start from a real point.
    if (!FContours.empty() && !FContours[0].empty()) {
        const TFloatPoint first = FContours[0][0];
        r = {first.X, first.Y, first.X, first.Y};
    }
    for (const ArrayOfFPoint& contour : FContours)
        for (const TFloatPoint p : contour) {
            r.Left = std::min(r.Left, p.X);
            r.Top = std::min(r.Top, p.Y);
            r.Right = std::max(r.Right, p.X);
            r.Bottom = std::max(r.Bottom, p.Y);
        }
    return r;
}

void TdtpPolygonShape::FitPointsToRect(const TFloatRect& rect)
{
    const TFloatRect b = GetPointBounds();
    // Worked example: bounds (10, 10)-(20, 30) into rect (0, 0)-(40, 40). The offset gives (0,
    // 0)-(10, 20), the scale (4, 2) gives (0, 0)-(40, 40), and a final offset of 0 follows.
    OffsetPoints(-b.Left, -b.Top);
    if (b.Right > b.Left && b.Bottom > b.Top && rect.Right > rect.Left && rect.Bottom > rect.Top)
        ScalePoints((rect.Right - rect.Left) / (b.Right - b.Left),
                    (rect.Bottom - rect.Top) / (b.Bottom - b.Top));
    OffsetPoints(rect.Left, rect.Top);
}

void TdtpPolygonShape::OffsetPoints(float dx, float dy)
{
    // A zero move leaves FPointsEdits unchanged, so a preset does not see an edit.
    if (dx == 0 && dy == 0) return;
    ++FPointsEdits;
    for (ArrayOfFPoint& contour : FContours)
        for (TFloatPoint& p : contour) p = {p.X + dx, p.Y + dy};
}

void TdtpPolygonShape::ScalePoints(float sx, float sy)
{
    ++FPointsEdits;
    for (ArrayOfFPoint& contour : FContours)
        for (TFloatPoint& p : contour) p = {p.X * sx, p.Y * sy};
}

void TdtpPolygonShape::AddPoint(TFloatPoint point)
{
    ++FPointsEdits;
    if (FContours.empty()) FContours.emplace_back();
    FContours.back().push_back(point);
}

void TdtpPolygonShape::AddPointXY(float x, float y)
{
    AddPoint({x, y});
}

void TdtpPolygonShape::ClearPoints()
{
    ++FPointsEdits;
    // Leaves exactly one empty contour, so AddPoint and the contour routines always have a last
    // contour to append to.
    FContours.assign(1, ArrayOfFPoint{});
}

void TdtpPolygonShape::NewContour()
{
    ++FPointsEdits;
    FContours.emplace_back();
}

bool TdtpPolygonShape::IsEmpty() const
{
    // Only a single empty contour counts as empty; two empty contours do not.
    return FContours.empty() || (FContours.size() == 1 && FContours[0].empty());
}

void TdtpPolygonShape::Clear()
{
    ClearPoints();
    TdtpEffectShape::Clear();
}

// ---- Properties ----

void TdtpPolygonShape::SetFillAlpha(int value)
{
    if (value == FFillAlpha) return;
    // Each setter returns early on an equal value, so no undo step is recorded. Otherwise it
    // records the old value before assigning the new one.
    RecordUndoFloat(ckProperty, "FillAlpha", FFillAlpha);
    FFillAlpha = value;
    InvalidateRender();
    Changed();
}

void TdtpPolygonShape::SetFillColor(TColor value)
{
    if (value == FFillColor) return;
    RecordUndoInteger(ckProperty, "FillColor", static_cast<int>(FFillColor));
    FFillColor = value;
    InvalidateRender();
    Changed();
}

void TdtpPolygonShape::SetOutlineColor(TColor value)
{
    if (value == FOutlineColor) return;
    RecordUndoInteger(ckProperty, "OutlineColor", static_cast<int>(FOutlineColor));
    FOutlineColor = value;
    InvalidateRender();
    Changed();
}

void TdtpPolygonShape::SetIsClosed(bool value)
{
    if (value == FIsClosed) return;
    RecordUndoBoolean(ckProperty, "IsClosed", FIsClosed);
    FIsClosed = value;
    // The cached fill polygon is kept consistent until the rebuild.
    if (FFillPolygon) FFillPolygon->Closed = value;
    FRebuild = true;
    InvalidateRender();
    Changed();
}

void TdtpPolygonShape::SetOutlineWidth(float value)
{
    // The curbs keep room for half the stroke outside the box, at least a hairline's worth.
    SetUniformCurbs(std::max(value * 0.5f, 0.1f));
    if (value == FOutlineWidth) return;
    RecordUndoFloat(ckProperty, "OutlineWidth", FOutlineWidth);
    // Repaint runs while the old width is still set, so the area of the old stroke is redrawn too.
    Repaint();
    FOutlineWidth = value;
    SetUniformCurbs(std::max(value * 0.5f, 0.1f));
    FRebuild = true;
    InvalidateRender();
    Changed();
}

void TdtpPolygonShape::SetUseFill(bool value)
{
    if (value == FUseFill) return;
    RecordUndoBoolean(ckProperty, "UseFill", FUseFill);
    FUseFill = value;
    InvalidateRender();
    Changed();
}

void TdtpPolygonShape::SetUseOutline(bool value)
{
    if (value == FUseOutline) return;
    RecordUndoBoolean(ckProperty, "UseOutline", FUseOutline);
    // The area the stroke covered goes too.
    Repaint();
    FUseOutline = value;
    FRebuild = true;
    InvalidateRender();
    Changed();
}

void TdtpPolygonShape::SetUseStipple(bool value)
{
    if (value == FUseStipple) return;
    // Unlike the other setters, no undo step is recorded here.
    FUseStipple = value;
    InvalidateRender();
    Changed();
}

void TdtpPolygonShape::SetPropertyByName(const std::string& name, const std::string& value)
{
    // Every name goes to the base class first; colours are only parsed when a colour property
    // matches.
    TdtpEffectShape::SetPropertyByName(name, value);
    const auto color = [&] { return MakeTColor(static_cast<uint32_t>(TextToInteger(value))); };
    if (SameText(name, "IsClosed"))
        SetIsClosed(TextToBool(value));
    else if (SameText(name, "UseFill"))
        SetUseFill(TextToBool(value));
    else if (SameText(name, "UseOutline"))
        SetUseOutline(TextToBool(value));
    else if (SameText(name, "UseStipple"))
        SetUseStipple(TextToBool(value));
    else if (SameText(name, "OutlineWidth"))
        SetOutlineWidth(static_cast<float>(TextToFloat(value)));
    else if (SameText(name, "FillAlpha"))
        SetFillAlpha(TextToInteger(value));
    else if (SameText(name, "FillColor"))
        SetFillColor(color());
    else if (SameText(name, "OutlineColor"))
        SetOutlineColor(color());
}

void TdtpPolygonShape::SetDocSize(float width, float height)
{
    const float oldWidth = DocWidth();
    const float oldHeight = DocHeight();
    TdtpEffectShape::SetDocSize(width, height);
    // Both the old and the new size must be positive, which keeps oldWidth and oldHeight out of
    // the divisor when they are 0. Resizing 40 x 30 to 80 x 30 scales stored points by (2, 1).
    if (!(width > 0 && height > 0 && oldWidth > 0 && oldHeight > 0)) return;
    if (!FStorePoints)
        BuildPoints();
    else if (!(Document() && Document()->IsEditing(this)))
        ScalePoints(width / oldWidth, height / oldHeight);
}

// ---- Rendering ----

void TdtpPolygonShape::SetTransform(const TAffineMatrix& matrix)
{
    TdtpEffectShape::SetTransform(matrix);
    // The next paint rebuilds the pixel polygons under the new matrix.
    FRebuild = true;
}

double TdtpPolygonShape::RenderScale() const
{
    // A mirrored transform has a negative first coefficient; the pixel size of a millimetre is its magnitude.
    const double a = std::fabs(Transform().A);
    // A scale of 0 or a non-finite scale falls back to 1, so that divisions by the scale stay
    // finite.
    return a == 0 || !std::isfinite(a) ? 1.0 : a;
}

void TdtpPolygonShape::BuildPolygons()
{
    if (!FStorePoints) BuildPoints();
    // Both polygons are reset, so without an outline FOutlinePolygon ends up null. The fill mode
    // is then replaced by the shape's own rule.
    FFillPolygon.reset();
    FOutlinePolygon.reset();
    BuildContourPolygons(FContours, Transform(), FFillPolygon, FOutlinePolygon, FUseOutline, FIsClosed,
                         FOutlineWidth);
    FFillPolygon->FillMode = FFillRule;
    FRebuild = false;
}

void TdtpPolygonShape::PaintContent(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    if (FRebuild) BuildPolygons();
    // A curve of millions of points, or of edges that each cross the whole page (a freehand line from a
    // file), takes its share of the paint's work; beyond what is left it is not drawn.
    const int rows = bitmap.Height();
    // Fill and outline are charged separately. A hairline outline has no band, so it is charged on
    // the fill lines. Without info.Work, no budget is checked.
    int64_t units = FUseFill ? TdtpPaintWork::FillUnits(FFillPolygon->Lines, rows) : 0;
    if (FUseOutline)
        units +=
            TdtpPaintWork::FillUnits(FOutlinePolygon ? FOutlinePolygon->Lines : FFillPolygon->Lines, rows);
    if (info.Work && !info.Work->TryTake(units)) {
        if (Document()) Document()->NoteLeftOut("shapes cut", kPaintWorkCutMessage);
        return;
    }
    if (FUseFill)
        FillPolyPolygon(bitmap, FFillPolygon->Lines,
                        SetAlpha(Color32(FFillColor), static_cast<uint8_t>(std::clamp(FFillAlpha, 0, 255))),
                        FFillRule);
    const TColor32 outlineColor = Color32(FOutlineColor);
    if (FUseOutline) {
        // A nonzero width draws the band if one was built; a negative or NaN width built none and
        // draws nothing. A zero width draws hairlines unless stippling draws its own dashes.
        if (FOutlineWidth != 0) {
            if (FOutlinePolygon)
                FillPolyPolygon(bitmap, FOutlinePolygon->Lines, outlineColor, FOutlinePolygon->FillMode);
        } else if (!FUseStipple) {
            for (const TArrayOfDoublePoint& line : FFillPolygon->Lines)
                DrawAAPolyline(bitmap, line, outlineColor, FFillPolygon->Closed);
        }
    }
    if (!FUseStipple) return;
    // A dash size that is no positive number (from a damaged file) would make the pattern stand still or run
    // backwards without end; such a shape draws no dashes.
    const double step = 8.0 / (RenderScale() * FStippleSize);
    if (!(step > 0) || !std::isfinite(step)) return;
    TStipple stipple;
    stipple.SetPattern({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u,
                        0xFF000000u, 0xFF000000u});
    stipple.SetStep(step);
    // The counter resets once per paint, not per line, so the pattern continues from one contour
    // into the next.
    stipple.SetCounter(0);
    const bool closed = FFillPolygon->Closed;
    for (const TArrayOfDoublePoint& line : FFillPolygon->Lines) {
        // A closed single-vertex contour is drawn as one pixel; contours with fewer than two
        // vertices get no dashes.
        if (line.size() == 1 && closed) DrawAAPixel(bitmap, line[0].X, line[0].Y, outlineColor);
        if (line.size() < 2) continue;
        DrawAAStippledPolyline(bitmap, stipple, line, closed);
    }
}

int64_t TdtpPolygonShape::LeastPaintWork(double) const
{
    // A fill takes a unit for each point at least; points made from the box follow the scale and are
    // not counted here.
    if (!FUseFill || !FStorePoints) return 0;
    int64_t points = 0;
    for (const ArrayOfFPoint& contour : FContours) points += static_cast<int64_t>(contour.size());
    return points;
}

void TdtpPolygonShape::AdjustMargins(float& left, float& top, float& right, float& bottom) const
{
    // The generated contours are a cache of the box size, brought up to date before they are measured.
    if (!FStorePoints) const_cast<TdtpPolygonShape*>(this)->BuildPoints();
    TFloatRect b = GetPointBounds();
    if (FUseOutline) {
        // The outline widens the bounds by at least 0.5 mm on each side: a width of 0.2 grows them
        // by 0.5, a width of 2 grows them by 2.
        const float grow = std::max(FOutlineWidth, 0.5f);
        b = {b.Left - grow, b.Top - grow, b.Right + grow, b.Bottom + grow};
    }
    // Margins only grow: a larger value already passed in is kept. A vertex at x = -1 makes the
    // left margin at least 1.
    left = std::max(-b.Left, left);
    top = std::max(-b.Top, top);
    right = std::max(b.Right - DocWidth(), right);
    bottom = std::max(b.Bottom - DocHeight(), bottom);
    TdtpEffectShape::AdjustMargins(left, top, right, bottom);
}

// ---- Hit testing ----

std::optional<TPolyRegion> TdtpPolygonShape::CreateOutlineRegion() const
{
    std::vector<TPolygonContour> contours;
    contours.reserve(FContours.size());
    for (const ArrayOfFPoint& contour : FContours) {
        TPolygonContour& screen = contours.emplace_back();
        screen.reserve(contour.size());
        for (const TFloatPoint p : contour) {
            const TFloatPoint s = ShapeToScreen(p);
            // The screen region uses whole pixels and the same fill rule that painting uses.
            screen.push_back({RoundToInt(s.X), RoundToInt(s.Y)});
        }
    }
    return TPolyRegion(std::move(contours), FFillRule);
}
