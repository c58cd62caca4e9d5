// Projective text: corners, their handles, the box that follows them and the bilinear mapping.

#include "engine/shapes/dtpProjectiveText.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/dtpHandles.h"
#include "platform/Rounding.h"
#include "platform/XmlHelper.h"

namespace {

// Corner coordinates beyond 100 m come only from damaged or hostile files.
constexpr double kMaxCoordinate = 100000.0;

float ReadCoordinate(pugi::xml_node node, std::string_view name)
{
    const double v = xml::ReadFloat(node, name, 0);
    return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate ? static_cast<float>(v) : 0.0f;
}

int32_t Saturate32(double v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(RoundHalfEven(v), std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Starts with a 40 x 30 box whose corners sit at top-left, top-right, bottom-left and
// bottom-right, in that order. TransformPolygons, the handles and the saved Point list all rely on
// that order.
TdtpProjectiveText::TdtpProjectiveText()
{
    SetNormalize(false);
    SetAutoSize(false);
    SetDocBounds(DocLeft(), DocTop(), 40, 30);
    FCorners = {{0, 0}, {DocWidth(), 0}, {0, DocHeight()}, {DocWidth(), DocHeight()}};
}

TdtpProjectiveText::~TdtpProjectiveText() = default;

// The mean height of the left and right edges. For corners (0,0), (40,0), (0,30), (40,20) that is
// (30 + 20) / 2 = 25. It is 0 unless there are exactly four corners.
float TdtpProjectiveText::GetFontHeight() const
{
    if (FCorners.size() != 4) return 0;
    return ((FCorners[2].Y - FCorners[0].Y) + (FCorners[3].Y - FCorners[1].Y)) * 0.5f;
}

void TdtpProjectiveText::SetFontHeight(float value)
{
    // While NormalizeCorners holds the relayout flag, the height goes straight to the text base,
    // so the new box it sets does not scale the corners again.
    if (Relayout()) {
        TdtpTextBaseShape::SetFontHeight(value);
        return;
    }
    // Corners turned upside down give no height to scale from; nor does a height that is no size.
    const float current = GetFontHeight();
    if (!(current > 0) || !(value > 0) || !std::isfinite(value) || value == current) return;
    // Scales the box by the ratio of heights. From 25 to 50 the ratio is 2, so a 40 x 30 box
    // becomes 80 x 60.
    const float ratio = value / current;
    SetDocBounds(DocLeft(), DocTop(), DocWidth() * ratio, DocHeight() * ratio);
}

void TdtpProjectiveText::SetDocSize(float width, float height)
{
    if (Relayout()) {
        TdtpTextBaseShape::SetDocSize(width, height);
        return;
    }
    // With a box of no area there is nothing to divide by, so the factors stay at 1 and only the
    // box is resized.
    float sx = 1, sy = 1;
    if (DocWidth() * DocHeight() > 0) {
        sx = width / DocWidth();
        sy = height / DocHeight();
    }
    // A size that is no size would fold every corner onto one line for good.
    if (!(sx > 0 && sy > 0 && std::isfinite(sx) && std::isfinite(sy))) return;
    // The box is sized here rather than through the text base's font scaling, which would ask SetFontHeight
    // for a new box again.
    TdtpEffectShape::SetDocSize(width, height);
    AlignSpans();
    // Corners are scaled only when the size actually changes. Going from width 40 to 80 with the
    // height kept gives sx = 2, sy = 1, and corner (40,30) moves to (80,30).
    if (FCorners.size() != 4 || (sx == 1 && sy == 1)) return;
    Repaint();
    for (TFloatPoint& c : FCorners) c = {c.X * sx, c.Y * sy};
    NormalizeCorners();
    Changed();
}

void TdtpProjectiveText::MoveCorner(int index, TFloatPoint point)
{
    // Rejects an index outside 0..3 and any non-finite point before anything changes.
    // NormalizeCorners then fits the box to the moved corner.
    if (index < 0 || index > 3 || FCorners.size() != 4) return;
    if (!std::isfinite(point.X) || !std::isfinite(point.Y)) return;
    FCorners[static_cast<size_t>(index)] = point;
    Repaint();
    NormalizeCorners();
    RecalculateTree();
    Changed();
}

void TdtpProjectiveText::NormalizeCorners()
{
    if (Relayout()) return;
    // The flag and undo recording come back however the resize ends.
    struct TScope {
        TdtpProjectiveText& Shape;
        explicit TScope(TdtpProjectiveText& shape) : Shape(shape)
        {
            Shape.SetRelayout(true);
            Shape.DisableUndo();
        }
        ~TScope()
        {
            Shape.EnableUndo();
            Shape.SetRelayout(false);
        }
    } scope(*this);
    // The scope has already set the flag and disabled undo, so these early returns still restore
    // both.
    if (!(DocWidth() * DocHeight() > 0) || FCorners.size() != 4) return;
    // Finds the corners' bounding box. Moving corner 0 from (0,0) to (0,-10) in a 30 mm tall box
    // gives top = -10 and height = 40. The corners then shift down by 10, and the font height
    // scales by 40/30.
    float left = FCorners[0].X, top = FCorners[0].Y, right = left, bottom = top;
    for (const TFloatPoint c : FCorners) {
        left = std::min(left, c.X);
        top = std::min(top, c.Y);
        right = std::max(right, c.X);
        bottom = std::max(bottom, c.Y);
    }
    // Taken before the corners shift, so the box's new top-left lands on the old position of the
    // lowest corner coordinates.
    const TFloatPoint topLeft = ShapeToDoc({left, top});
    const float width = right - left, height = bottom - top;
    // A zero height would divide the font height by nothing useful, so the corners are left as
    // they are.
    if (height == 0) return;
    for (TFloatPoint& c : FCorners) c = {c.X - left, c.Y - top};
    if (height != DocHeight())
        TdtpTextBaseShape::SetFontHeight(GetFontHeight() * height / DocHeight());
    else
        LayoutText();
    SetDocBounds(topLeft.X, topLeft.Y, width, height);
}

void TdtpProjectiveText::TransformPolygons(int64_t w, int64_t h)
{
    // An empty text or one without height spans nothing to map from.
    if (FCorners.size() != 4 || w == 0 || h == 0) return;
    // The corners are converted to 16.16 fixed point so that they share the units of the glyph
    // points.
    double cx[4], cy[4];
    for (int i = 0; i < 4; ++i) {
        cx[i] = RoundHalfEven(FCorners[static_cast<size_t>(i)].X * 65536.0);
        cy[i] = RoundHalfEven(FCorners[static_cast<size_t>(i)].Y * 65536.0);
    }
    const double wd = static_cast<double>(w), hd = static_cast<double>(h);
    for (auto& line : GlyphPolygonForUpdate().Lines)
        for (TFixedPoint& p : line) {
            // u and v are the point's fractions of the text width and height, interpolated
            // bilinearly between the four corners. With u = 0.5 and v = 0, a point lands midway
            // between corners 0 and 1.
            const double u = p.X / wd, v = p.Y / hd;
            const double topX = cx[0] * (1 - u) + cx[1] * u, topY = cy[0] * (1 - u) + cy[1] * u;
            const double bottomX = cx[2] * (1 - u) + cx[3] * u, bottomY = cy[2] * (1 - u) + cy[3] * u;
            p = {Saturate32(topX * (1 - v) + bottomX * v), Saturate32(topY * (1 - v) + bottomY * v)};
        }
}

void TdtpProjectiveText::UpdateHandles()
{
    TdtpPolygonText::UpdateHandles();
    if (FCorners.size() != 4) return;
    TdtpHandlePainter& painter = *HandlePainter();
    // Handles 0–3 are the corners. Handle 4 rotates, placed at the middle of the right edge and
    // pushed outward by 3% of the width.
    painter.SetHandleCount(5);
    for (int i = 0; i < 4; ++i) {
        TdtpHandle& handle = *painter.GetHandle(i);
        handle = {kHitSinglePoint, FCorners[static_cast<size_t>(i)].X, FCorners[static_cast<size_t>(i)].Y,
                  FCorners[static_cast<size_t>(i)].X, FCorners[static_cast<size_t>(i)].Y};
    }
    const float rx = (FCorners[1].X + FCorners[3].X) * 0.5f + 0.03f * DocWidth();
    const float ry = (FCorners[1].Y + FCorners[3].Y) * 0.5f;
    *painter.GetHandle(4) = {kHitRotate, rx, ry, rx, ry};
    painter.SetDragLineCount(4);
    // The drag lines trace the quad's edges 0-1, 1-3, 3-2 and 2-0. The third value of each row is
    // passed through as the line's kind.
    const int lines[4][3] = {{0, 1, 9}, {1, 3, 7}, {3, 2, 5}, {2, 0, 3}};
    for (int i = 0; i < 4; ++i) {
        TdtpDragLine& line = *painter.GetDragLine(i);
        line = TdtpDragLine{};
        line.First = lines[i][0];
        line.Second = lines[i][1];
        line.Kind = static_cast<uint8_t>(lines[i][2]);
    }
}

void TdtpProjectiveText::ApplyDrag()
{
    const int index = DragHandle();
    const TdtpHandle* handle = HandlePainter() ? HandlePainter()->GetHandle(index) : nullptr;
    // Only a corner handle's drag moves a corner. The rotate handle and everything else go to the
    // polygon text.
    if (index >= 0 && index <= 3 && handle && handle->Kind == kHitSinglePoint) {
        MoveCorner(index, {handle->DragX, handle->DragY});
        return;
    }
    TdtpPolygonText::ApplyDrag();
}

void TdtpProjectiveText::SaveToXml(pugi::xml_node node) const
{
    // The corners first, then everything a polygon text writes.
    for (const TFloatPoint c : FCorners) {
        // One Point per corner in corner order, which LoadFromXml reads back by position.
        pugi::xml_node point = node.append_child("Point");
        xml::WriteFloat(point, "X", c.X, 0);
        xml::WriteFloat(point, "Y", c.Y, 0);
    }
    TdtpPolygonText::SaveToXml(node);
}

void TdtpProjectiveText::LoadFromXml(pugi::xml_node node)
{
    // The base loads first. Up to four Point children then refill the corners in order: extra
    // children are ignored, and missing ones leave the existing corners.
    TdtpPolygonText::LoadFromXml(node);
    size_t i = 0;
    for (const pugi::xml_node point : xml::FindChildren(node, "Point")) {
        if (i >= FCorners.size()) break;
        FCorners[i++] = {ReadCoordinate(point, "X"), ReadCoordinate(point, "Y")};
    }
    InvalidateRender();
}
