/*
 * A straight line with an arrow head at each end, drawn as one filled, closed polygon. The ends
 * are kept as fractions of the shape's box in FLinePoints, so moving or scaling the box carries
 * them along. Setting an end, turning the line or flipping its rectangle maps the ends to document
 * coordinates, changes them and refits the box with FitBoxToPoints. BuildPoints then traces the
 * outline in the shape's millimetres: BuildArrowHead for end 0 goes from one side of the body
 * around that head, and the call for end 1 continues back, closing the contour. Arrow setters
 * record undo and trigger rebuilds through their owning line.
 */
#include "engine/shapes/dtpLineShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/dtpHandles.h"
#include "platform/Exceptions.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

// Index i names TdtpArrowStyle value i: SaveToXml writes by index and StyleFromName reads back by
// position, so the order must match the enum.
const char* const ArrowStyleNames[6] = {"NoArrow", "Arrow", "OpenArrow", "StealthArrow", "Diamond", "Oval"};

namespace {

// Longer than any page: lengths beyond come only from damaged files and would only make huge polygons.
constexpr float kMaxLength = 100000.0f;
// End points read from a file beyond the two a line uses are kept, up to this many.
constexpr int kMaxLinePoints = 1000;
// End points closer than this on one axis (mm, far below a pixel at any usable zoom) lie on one line.
constexpr float kSameCoordinate = 1e-3f;

// Head sizes and the line's width: a negative value or no finite number is 0 (OpenArrow and StealthArrow
// divide by the head's length and width).
float SizeValue(double value)
{
    // Examples: -2 gives 0, NaN gives 0, 250000 gives 100000.
    return std::isfinite(value) && value > 0 ? static_cast<float>(std::min<double>(value, kMaxLength)) : 0.0f;
}

float ReadCoordinate(pugi::xml_node node, std::string_view name)
{
    const double v = xml::ReadFloat(node, name, 0);
    // Unlike SizeValue, an out-of-range coordinate becomes 0 rather than the limit.
    return std::isfinite(v) && std::fabs(v) <= kMaxLength ? static_cast<float>(v) : 0.0f;
}

// Matching is exact and case-sensitive. On no match, style is left as it was and false is
// returned, so callers keep their current style.
bool StyleFromName(std::string_view name, TdtpArrowStyle& style)
{
    for (int i = 0; i < 6; ++i)
        if (name == ArrowStyleNames[i]) {
            style = static_cast<TdtpArrowStyle>(i);
            return true;
        }
    return false;
}

// The head is worked out in doubles; values become floats only as they are added as points.
struct TVec {
    double X, Y;
};
TVec operator+(TVec a, TVec b)
{
    return {a.X + b.X, a.Y + b.Y};
}
TVec operator-(TVec a, TVec b)
{
    return {a.X - b.X, a.Y - b.Y};
}
TVec operator*(TVec a, double f)
{
    return {a.X * f, a.Y * f};
}
double Cross(TVec a, TVec b)
{
    return a.X * b.Y - a.Y * b.X;
}

// Cosine and sine of an angle in degrees, exact for the right angles, so that a line turned by 90 degrees
// stays exactly upright.
void CosSin(double degrees, double& c, double& s)
{
    const double turns = degrees / 90.0;
    if (turns == std::floor(turns)) {
        // Example: -90 degrees gives turns -1; fmod(-1, 4) is -1, plus 4 is 3, so quarter 3 gives
        // cosine 0 and sine -1.
        const int quarter = static_cast<int>(std::fmod(std::fmod(turns, 4.0) + 4.0, 4.0));
        const double cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        c = cs[quarter][0];
        s = cs[quarter][1];
        return;
    }
    const double r = degrees * std::numbers::pi / 180.0;
    c = std::cos(r);
    s = std::sin(r);
}

}  // namespace

// ---- The arrow head ---------------------------------------------------------------------------------------

TdtpArrow::TdtpArrow(TdtpLineShape* line) : FLine(line) {}

// Gives "Arrow1" plus value only when this is the line's second arrow; the first arrow, and an
// arrow with no line, get "Arrow0". SetPropertyByName matches these names.
std::string TdtpArrow::PropertyName(const char* value) const
{
    return std::string(FLine && FLine->GetArrow(1) == this ? "Arrow1" : "Arrow0") + value;
}

// Runs after the undo record and before the new value is stored; ChangedValue runs afterwards and
// rebuilds the contour through RecalculateTree.
void TdtpArrow::Changing()
{
    if (FLine) FLine->Repaint();
}

void TdtpArrow::ChangedValue()
{
    if (!FLine) return;
    FLine->RecalculateTree();
    FLine->Changed();
}

void TdtpArrow::SetStyle(TdtpArrowStyle value)
{
    // Values past asOval are refused, so ArrowStyleNames[FStyle] stays within the six names. The
    // old style is recorded by name, and StyleFromName parses it back on undo.
    if (value > asOval || value == FStyle) return;
    if (FLine) FLine->RecordUndo(0, PropertyName("Style"), ArrowStyleNames[FStyle]);
    Changing();
    FStyle = value;
    ChangedValue();
}

void TdtpArrow::SetWidth(float value)
{
    // Sanitised before the comparison, so setting -5 on a head of width 0 changes nothing and
    // records nothing.
    value = SizeValue(value);
    if (value == FWidth) return;
    if (FLine) FLine->RecordUndoFloat(0, PropertyName("Width"), FWidth);
    Changing();
    FWidth = value;
    ChangedValue();
}

void TdtpArrow::SetLength(float value)
{
    value = SizeValue(value);
    if (value == FLength) return;
    if (FLine) FLine->RecordUndoFloat(0, PropertyName("Length"), FLength);
    Changing();
    FLength = value;
    ChangedValue();
}

void TdtpArrow::SaveToXml(pugi::xml_node node) const
{
    // Always written: a reader of a missing width or length gets 0, a head of no size.
    xml::AddString(node, "Style", ArrowStyleNames[FStyle]);
    xml::AddFloat(node, "Width", FWidth);
    xml::AddFloat(node, "Length", FLength);
}

void TdtpArrow::LoadFromXml(pugi::xml_node node)
{
    // A missing or unknown style keeps the current one; a missing width or length reads as 0.
    TdtpArrowStyle style = FStyle;
    if (xml::FindChild(node, "Style") && StyleFromName(xml::ReadString(node, "Style", ""), style))
        FStyle = style;
    FWidth = SizeValue(xml::ReadFloat(node, "Width", 0));
    FLength = SizeValue(xml::ReadFloat(node, "Length", 0));
}

// ---- The line ---------------------------------------------------------------------------------------------

TdtpLineShape::TdtpLineShape()
    : FArrow0(std::make_unique<TdtpArrow>(this)), FArrow1(std::make_unique<TdtpArrow>(this))
{
    // End 0 at the box's top-left corner, end 1 at its bottom-right.
    FLinePoints = {{0, 0}, {1, 1}};
    SetFillColor(MakeTColor(0));
    SetIsClosed(true);
    SetStorePoints(false);
    SetUseOutline(false);
    // No outline: body and heads are one polygon filled in FillColor.
    SetUseFill(true);
    // Overlapping heads of a short line must not punch a hole where they overlap.
    SetFillRule(TPolyFillMode::pfWinding);
    FLineWidth = 1.0f;
    FCursor = crDtpCrossLine;
}

TdtpLineShape::~TdtpLineShape() = default;

TdtpArrow* TdtpLineShape::GetArrow(int index) const
{
    // Any other index gives null.
    return index == 0 ? FArrow0.get() : index == 1 ? FArrow1.get() : nullptr;
}

TFloatPoint TdtpLineShape::GetLinePoint(int index) const
{
    // Out of range gives (0,0). Example: fraction (0.5, 1) in a box with left 10, top 20, width 40
    // and height 6 gives (30, 26).
    if (index < 0 || index >= GetLinePointCount()) return {0, 0};
    const TFloatPoint f = FLinePoints[static_cast<size_t>(index)];
    return {f.X * DocWidth() + DocLeft(), f.Y * DocHeight() + DocTop()};
}

void TdtpLineShape::RecordLinePoints()
{
    RecordUndo(0, "LinePoints", FloatPointsToText(FLinePoints));
}

void TdtpLineShape::SetLinePoint(int index, TFloatPoint point)
{
    // Only ends 0 and 1 can be set, and only if they exist.
    if ((index != 0 && index != 1) || index >= GetLinePointCount()) return;
    // The fractions and the box they refer to change together and are undone together.
    BeginUndo();
    try {
        RecordLinePoints();
        // With a box of zero width or height, the end lands on the box's left or top edge.
        // UpdateBoundsFromLinePoints then maps every end through the still-old box and refits the
        // box around them.
        const float w = DocWidth(), h = DocHeight();
        FLinePoints[static_cast<size_t>(index)] = {w > 0 ? (point.X - DocLeft()) / w : 0.0f,
                                                   h > 0 ? (point.Y - DocTop()) / h : 0.0f};
        UpdateBoundsFromLinePoints();
    } catch (...) {
        EndUndo();
        throw;
    }
    EndUndo();
    RecalculateTree();
    Changed();
}

void TdtpLineShape::AddLinePoint(TFloatPoint point)
{
    // The new point starts at fraction (0,0). SetLinePoint places it only when it becomes end 0 or
    // 1; otherwise it stays at the box's top-left corner.
    FLinePoints.push_back({0, 0});
    SetLinePoint(GetLinePointCount() - 1, point);
}

void TdtpLineShape::FitBoxToPoints(const std::vector<TFloatPoint>& points)
{
    if (points.empty()) return;
    TFloatRect r{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const TFloatPoint p : points) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    // A box of no width or height would lose the fractions of the other points. Points mapped through the old
    // box differ in the last bits of a float, so an extent that small counts as none.
    const bool flatX = r.Right - r.Left < kSameCoordinate, flatY = r.Bottom - r.Top < kSameCoordinate;
    if (flatX) r.Right = r.Left + 1;
    if (flatY) r.Bottom = r.Top + 1;
    const float w = r.Right - r.Left, h = r.Bottom - r.Top;
    // The fractions are computed against the new box before SetDocBounds applies it.
    FLinePoints.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        FLinePoints[i] = {flatX ? 0.0f : (points[i].X - r.Left) / w,
                          flatY ? 0.0f : (points[i].Y - r.Top) / h};
    SetDocBounds(r.Left, r.Top, w, h);
}

void TdtpLineShape::UpdateBoundsFromLinePoints()
{
    // Absolute positions, taken through the current box before it changes.
    std::vector<TFloatPoint> points(FLinePoints.size());
    for (int i = 0; i < GetLinePointCount(); ++i) points[static_cast<size_t>(i)] = GetLinePoint(i);
    FitBoxToPoints(points);
}

void TdtpLineShape::SetLineWidth(float value)
{
    // Sanitised the same way as head sizes, so the body's width is never negative.
    value = SizeValue(value);
    if (value == FLineWidth) return;
    RecordUndoFloat(0, "LineWidth", FLineWidth);
    FLineWidth = value;
    RecalculateTree();
    Changed();
}

// ---- Geometry ---------------------------------------------------------------------------------------------

void TdtpLineShape::SetDocAngle(float angle)
{
    // NaN and 0 are ignored. The line keeps no angle: each end is turned about the box's top-left
    // corner and the box is refitted. Example at 90 degrees (c 0, s 1): an end 10 mm right of the
    // corner moves to 10 mm above it.
    if (!std::isfinite(angle) || angle == 0) return;
    double c = 1, s = 0;
    CosSin(angle, c, s);
    const double left = DocLeft(), top = DocTop();
    std::vector<TFloatPoint> points(FLinePoints.size());
    for (int i = 0; i < GetLinePointCount(); ++i) {
        const TFloatPoint p = GetLinePoint(i);
        const double dx = p.X - left, dy = p.Y - top;
        points[static_cast<size_t>(i)] = {static_cast<float>(left + c * dx + s * dy),
                                          static_cast<float>(top - s * dx + c * dy)};
    }
    // The fractions record and whatever the box change records are undone as one step.
    BeginUndo();
    try {
        RecordLinePoints();
        FitBoxToPoints(points);
    } catch (...) {
        EndUndo();
        throw;
    }
    EndUndo();
    RecalculateTree();
    Changed();
}

void TdtpLineShape::SetDocRect(const TFloatRect& rect)
{
    const std::vector<TFloatPoint> old = FLinePoints;
    if (FLinePoints.size() >= 2) {
        // A rectangle with right left of left sets end 0's X fraction to 1 and end 1's to 0, so
        // the ends swap sides; the same applies to Y.
        if (rect.Right < rect.Left) {
            FLinePoints[0].X = 1;
            FLinePoints[1].X = 0;
        }
        if (rect.Bottom < rect.Top) {
            FLinePoints[0].Y = 1;
            FLinePoints[1].Y = 0;
        }
    }
    BeginUndo();
    try {
        if (FLinePoints != old) RecordUndo(0, "LinePoints", FloatPointsToText(old));
        TdtpPolygonShape::SetDocRect(rect);
    } catch (...) {
        EndUndo();
        throw;
    }
    EndUndo();
    // Unchanged fractions need no rebuild here beyond what the base class does for the rectangle.
    if (FLinePoints != old) RecalculateTree();
}

void TdtpLineShape::UpdateHandles()
{
    // One single-point handle per end, placed in the box's millimetres. Drag lines join
    // consecutive ends and hit as the body, so n ends give n-1 lines.
    TdtpPolygonShape::UpdateHandles();
    TdtpHandlePainter& painter = *HandlePainter();
    const int n = GetLinePointCount();
    painter.SetHandleCount(n);
    for (int i = 0; i < n; ++i) {
        const TFloatPoint f = FLinePoints[static_cast<size_t>(i)];
        const float x = f.X * DocWidth(), y = f.Y * DocHeight();
        *painter.GetHandle(i) = TdtpHandle{kHitSinglePoint, x, y, x, y};
    }
    painter.SetDragLineCount(std::max(n - 1, 0));
    for (int i = 0; i + 1 < n; ++i) *painter.GetDragLine(i) = TdtpDragLine{i, i + 1, kHitBody};
}

void TdtpLineShape::ApplyDrag()
{
    // Dragging an end handle moves that end: the handle's drag position is an offset in the box,
    // so the box's corner is added. Any other drag goes to the polygon.
    const TdtpHandle* handle = HandlePainter() ? HandlePainter()->GetHandle(DragHandle()) : nullptr;
    if (DragKind() == kHitSinglePoint && handle && handle->Kind == kHitSinglePoint) {
        SetLinePoint(DragHandle(), {handle->DragX + DocLeft(), handle->DragY + DocTop()});
        return;
    }
    TdtpPolygonShape::ApplyDrag();
}

void TdtpLineShape::DrawDragFrame(TdtpOverlayCanvas& canvas, const TRect& clientRect)
{
    // The frame is a dotted, inverted diagonal from the mapped rectangle's top-left corner to its
    // bottom-right, not a box.
    const TRect r = canvas.MapRect(clientRect);
    InvertDottedLine(canvas.Bitmap, {r.Left, r.Top}, {r.Right, r.Bottom});
}

// ---- Contour ----------------------------------------------------------------------------------------------

void TdtpLineShape::BuildPoints()
{
    // Cleared first: a line whose ends meet draws nothing rather than its last outline.
    ClearPoints();
    // Only ends 0 and 1 form the contour; further ends are kept but not drawn.
    if (GetLinePointCount() < 2) return;
    const float w = DocWidth(), h = DocHeight();
    const TFloatPoint a{FLinePoints[0].X * w, FLinePoints[0].Y * h};
    const TFloatPoint b{FLinePoints[1].X * w, FLinePoints[1].Y * h};
    if (a == b) return;
    // Built in the shape's own millimetres: cap 0, then cap 1, the body between them.
    BuildArrowHead(*FArrow0, a, b);
    BuildArrowHead(*FArrow1, b, a);
}

void TdtpLineShape::BuildArrowHead(const TdtpArrow& arrow, TFloatPoint a, TFloatPoint b)
{
    // Adds the outline at end a, seen from b. Example, no head: a=(0,0), b=(10,0), line width 1
    // give u=(-1,0) and n=(0,-1), so Q=(0,0.5) and P=(0,-0.5). The call for b then adds (10,-0.5)
    // and (10,0.5), closing a rectangle.
    if (arrow.Line() != this || a == b) return;
    const TVec A{a.X, a.Y}, B{b.X, b.Y};
    const double len = std::hypot(A.X - B.X, A.Y - B.Y);
    if (!(len > 0)) return;
    const TVec u = (A - B) * (1.0 / len);
    const TVec n{-u.Y, u.X};
    const double lineWidth = FLineWidth, width = arrow.Width();
    // A head no wider than the line is drawn as a plain square end.
    const TdtpArrowStyle style = width > lineWidth ? arrow.Style() : asNoArrow;
    const double h = style == asNoArrow ? 0.0 : std::min<double>(arrow.Length(), 0.7 * len);
    // C is the head's base on the line, h back from tip A; Q and P are the body's corners there,
    // and H is half the head's width across.
    const TVec C = A - u * h;
    const TVec Q = C - n * (lineWidth / 2), P = C + n * (lineWidth / 2);
    const TVec H = n * (width / 2);
    const auto add = [this](TVec v) { AddPoint({static_cast<float>(v.X), static_cast<float>(v.Y)}); };
    const double scale = RenderScale();

    switch (style) {
        case asNoArrow:
            add(Q);
            add(P);
            break;
        case asArrow:
            add(Q);
            add(C - H);
            add(A);
            add(C + H);
            add(P);
            break;
        case asOpenArrow:
        case asStealthArrow: {
            // t is the head's length over its half-width. k is how far the body runs on past Q and
            // P before meeting the head's inner edges. Example: h 4, width 4, line width 1 give t
            // 2, k = 4 - 3.236 = 0.764 and kt 0.382. With k 0, only Q, C-H, A, C+H and P are
            // added, as for a plain arrow.
            const double t = 2 * h / width;
            const double k = std::max(0.0, h - (std::sqrt(t * t + 1) + t / 2) * lineWidth);
            // k > 0 implies h > 0 and so t > 0.
            const double kt = k > 0 ? k / t : 0;
            ArrayOfFPoint q;
            int steps = 0;
            double m = 0;
            if (style == asStealthArrow && k > 0) {
                // For a stealth head, the inner edges bend along a quarter circle whose radius, k,
                // is scaled by RenderScale. Point i sets how far along (k*cx) and across (m*cy +
                // (1-cx)*kt) each edge point lies.
                m = width / 2 - 0.75 * lineWidth - kt;
                BuildQuarterCircle(q, steps, static_cast<float>(scale * k));
            }
            add(Q);
            if (k > 0) {
                if (style == asOpenArrow) {
                    add(Q + u * k);
                    add(Q - n * kt);
                } else {
                    for (int i = 0; i <= steps; ++i) {
                        const double cx = q[i].X, cy = q[i].Y;
                        add(Q + u * (k * cx) - n * (m * cy + (1 - cx) * kt));
                    }
                }
            }
            add(C - H);
            add(A);
            add(C + H);
            if (k > 0) {
                if (style == asOpenArrow) {
                    add(P + n * kt);
                    add(P + u * k);
                } else {
                    for (int i = steps; i >= 0; --i) {
                        const double cx = q[i].X, cy = q[i].Y;
                        add(P + u * (k * cx) + n * (m * cy + (1 - cx) * kt));
                    }
                }
            }
            add(P);
            break;
        }
        // The diamond's widest points lie halfway from C to the tip.
        case asDiamond:
            add(Q);
            add(C + u * (h / 2) - H);
            add(A);
            add(C + u * (h / 2) + H);
            add(P);
            break;
        // The ellipse is centred h/2 ahead of C, with half-axes r along the line and w across. The
        // signs given to at() pick the quadrant.
        case asOval: {
            const double r = h / 2, w = width / 2;
            ArrayOfFPoint q;
            int steps = 0;
            BuildQuarterCircle(q, steps, static_cast<float>(scale * std::max(w, r)));
            const auto at = [&](int i, double along, double across) {
                return C + u * (r * (1 + along * q[i].X)) + n * (across * w * q[i].Y);
            };
            add(Q);
            // The back of the ellipse only where it shows beside the body.
            for (int i = 1; i <= steps - 1; ++i) {
                const TVec v = at(i, -1, -1);
                // The sign of the cross product with u tells which side of the body's edge through
                // Q the point lies on; points on the body's side are left out.
                if (Cross(v - Q, u) > 0) add(v);
            }
            for (int i = steps; i >= 1; --i) add(at(i, 1, -1));
            for (int i = 0; i <= steps - 1; ++i) add(at(i, 1, 1));
            for (int i = steps; i >= 1; --i) {
                const TVec v = at(i, -1, 1);
                if (Cross(v - P, u) < 0) add(v);
            }
            add(P);
            break;
        }
    }
}

// ---- Undo -------------------------------------------------------------------------------------------------

void TdtpLineShape::SetPropertyByName(const std::string& name, const std::string& value)
{
    // Properties are matched case-insensitively. The base class handles its own properties first.
    TdtpPolygonShape::SetPropertyByName(name, value);
    if (SameText(name, "LinePoints")) {
        std::vector<TFloatPoint> points = TextToFloatPoints(value);
        RecordLinePoints();
        // The box comes back through its own records; only the fractions change here.
        FLinePoints = std::move(points);
        RecalculateTree();
        Changed();
    } else if (SameText(name, "LineWidth")) {
        SetLineWidth(static_cast<float>(TextToFloat(value)));
    } else {
        for (int index = 0; index < 2; ++index) {
            // Never null: the constructor makes both arrows.
            TdtpArrow& arrow = *GetArrow(index);
            const std::string prefix = index == 0 ? "Arrow0" : "Arrow1";
            if (SameText(name, prefix + "Style")) {
                TdtpArrowStyle style = arrow.Style();
                if (StyleFromName(value, style)) arrow.SetStyle(style);
            } else if (SameText(name, prefix + "Width")) {
                arrow.SetWidth(static_cast<float>(TextToFloat(value)));
            } else if (SameText(name, prefix + "Length")) {
                arrow.SetLength(static_cast<float>(TextToFloat(value)));
            }
        }
    }
}

// ---- XML --------------------------------------------------------------------------------------------------

void TdtpLineShape::SaveToXml(pugi::xml_node node) const
{
    // The line's elements come before the polygon's.
    TdtpEffectShape::SaveToXml(node);
    // Ends are written as document coordinates, not fractions, so a reader can rebuild the
    // fractions from the box it has already read.
    FArrow0->SaveToXml(node.append_child("Arrow0"));
    FArrow1->SaveToXml(node.append_child("Arrow1"));
    pugi::xml_node points = node.append_child("Points");
    for (int i = 0; i < GetLinePointCount(); ++i) {
        const TFloatPoint p = GetLinePoint(i);
        pugi::xml_node point = points.append_child("Point");
        xml::AddFloat(point, "X", p.X);
        xml::AddFloat(point, "Y", p.Y);
    }
    // Always written: a reader of a missing width gets 0, a line with no body.
    xml::AddFloat(node, "LineWidth", FLineWidth);
    // The polygon's own elements go last, after the line's.
    SavePolygonElements(node);
}

void TdtpLineShape::LoadFromXml(pugi::xml_node node)
{
    // The box is read first; each point's fraction is worked out against it, and the box is
    // refitted after every point.
    TdtpPolygonShape::LoadFromXml(node);
    if (const pugi::xml_node arrow = xml::FindChild(node, "Arrow0")) FArrow0->LoadFromXml(arrow);
    if (const pugi::xml_node arrow = xml::FindChild(node, "Arrow1")) FArrow1->LoadFromXml(arrow);
    FLinePoints.clear();
    int count = 0;
    for (const pugi::xml_node point : xml::FindChildren(xml::FindChild(node, "Points"), "Point")) {
        // At most kMaxLinePoints points are read; ends past the second stay at fraction (0,0).
        if (++count > kMaxLinePoints) break;
        const TFloatPoint p{ReadCoordinate(point, "X"), ReadCoordinate(point, "Y")};
        // As AddLinePoint, without an undo record: the whole shape is being read.
        FLinePoints.push_back({0, 0});
        const size_t index = FLinePoints.size() - 1;
        if (index <= 1) {
            const float w = DocWidth(), h = DocHeight();
            FLinePoints[index] = {w > 0 ? (p.X - DocLeft()) / w : 0.0f, h > 0 ? (p.Y - DocTop()) / h : 0.0f};
        }
        UpdateBoundsFromLinePoints();
    }
    // A missing LineWidth reads as 0.
    FLineWidth = SizeValue(xml::ReadFloat(node, "LineWidth", 0));
    // The file's fill rule is the line's own.
    SetFillRule(TPolyFillMode::pfWinding);
    RecalculateTree();
}
