// The frames of a shape and the conversions between them, screen bounds and regions, hit testing and the
// arithmetic of a handle drag.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/dtpDocument.h"
#include "engine/dtpHandles.h"
#include "engine/dtpShape.h"
#include "platform/Bitmap32.h"
#include "platform/Rounding.h"

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
// A drag line is hit within this squared distance in pixels.
constexpr double kLineHitDistance2 = 10.0;

TPoint RoundPoint(TFloatPoint p)
{
    return {RoundToInt(p.X), RoundToInt(p.Y)};
}

bool PtInRect(const TRect& r, TPoint p)
{
    // Half-open test: a point on the right or bottom edge lies outside, so a 10-pixel-wide rect at
    // Left 0 holds X 0 to 9.
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// Neither rectangle is treated as empty; each one's coordinates always widen the result.
TRect UnionRect(const TRect& a, const TRect& b)
{
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

// Projects p onto the segment and clamps the parameter to 0..1, so points past an end measure to
// that endpoint. A zero-length segment gives t 0, the distance to a. Example: p (5,3), a (0,0), b
// (10,0) gives t 0.5 and 9, which is under kLineHitDistance2.
double SquaredDistanceToSegment(TFloatPoint p, TFloatPoint a, TFloatPoint b)
{
    const double vx = b.X - a.X, vy = b.Y - a.Y;
    const double wx = p.X - a.X, wy = p.Y - a.Y;
    const double length2 = vx * vx + vy * vy;
    double t = length2 > 0 ? (wx * vx + wy * vy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = wx - t * vx, dy = wy - t * vy;
    return dx * dx + dy * dy;
}

bool IsResizeKind(int kind)
{
    // Kinds 2 to 9 are the eight box handles that TrackHandleDrag resizes. A single point counts
    // here too, so FAllowResize also blocks point edits.
    return (kind >= 2 && kind <= 9) || kind == kHitSinglePoint;
}

TPolyRegion ScreenPolygon(const TdtpShape& shape, const std::array<TFloatPoint, 4>& corners)
{
    TPolygonContour contour;
    // Each corner is mapped to screen and rounded to whole pixels; the four points are taken in
    // the order given.
    for (const TFloatPoint& c : corners) contour.push_back(RoundPoint(shape.ShapeToScreen(c)));
    return TPolyRegion({contour}, TPolyFillMode::pfAlternate);
}

std::array<TFloatPoint, 4> RectCorners(const TFloatRect& r)
{
    // Corners run round the rectangle rather than across it, so the polygon does not cross itself.
    return {{{r.Left, r.Top}, {r.Left, r.Bottom}, {r.Right, r.Bottom}, {r.Right, r.Top}}};
}

}  // namespace

// ---- Frames -----------------------------------------------------------------------------------------------

TFloatPoint TdtpShape::ShapeToRoot(TFloatPoint p) const
{
    // Applies the shape's own ShapeToDoc first, then each ancestor's in turn up to the root.
    for (const TdtpShape* shape = this; shape; shape = shape->FParent) p = shape->ShapeToDoc(p);
    return p;
}

TFloatPoint TdtpShape::RootToShape(TFloatPoint p) const
{
    // Undoes ShapeToRoot in the opposite order: the ancestors' mappings first, down from the root,
    // then this shape's own DocToShape.
    if (FParent) p = FParent->RootToShape(p);
    return DocToShape(p);
}

TFloatPoint TdtpShape::RotateToShape(TFloatPoint v) const
{
    // Only the stored cos and sin of each frame are applied, with no offset, so a movement vector
    // maps to the shape frame independent of position.
    if (FParent) v = FParent->RotateToShape(v);
    const double c = FAngleCos, s = FAngleSin;
    return {static_cast<float>(c * v.X - s * v.Y), static_cast<float>(s * v.X + c * v.Y)};
}

TFloatPoint TdtpShape::ShapeToScreen(TFloatPoint p) const
{
    p = ShapeToRoot(p);
    // Without a document, root coordinates are returned as screen coordinates unchanged.
    return FDocument ? FDocument->DocToClient(p) : p;
}

TFloatPoint TdtpShape::ScreenToShape(TFloatPoint p) const
{
    if (FDocument) p = FDocument->ClientToDoc(p);
    return RootToShape(p);
}

std::array<TFloatPoint, 4> TdtpShape::GetCorners() const
{
    // The content box in the shape's own frame, without margins.
    return RectCorners({0, 0, FDocWidth, FDocHeight});
}

std::array<TFloatPoint, 4> TdtpShape::GetOuterCorners() const
{
    return RectCorners(GetOuterRect());
}

std::array<TFloatPoint, 4> TdtpShape::GetScreenCorners() const
{
    std::array<TFloatPoint, 4> corners = GetOuterCorners();
    for (TFloatPoint& c : corners) c = ShapeToScreen(c);
    return corners;
}

TFloatRect TdtpShape::GetOuterRect() const
{
    // The content's top-left is the origin, so margins reach into negative coordinates: width 100
    // and margins of 5 give -5 to 105.
    return {-FMarginLeft, -FMarginTop, FDocWidth + FMarginRight, FDocHeight + FMarginBottom};
}

// ---- Screen bounds and regions ----------------------------------------------------------------------------

TRect TdtpShape::GetScreenRect() const
{
    const std::array<TFloatPoint, 4> corners = GetScreenCorners();
    // Axis-aligned bounds of the rotated outer corners. Widening by half a pixel before rounding
    // keeps partly covered pixels, e.g. maxX 20.2 becomes 21.
    float minX = corners[0].X, maxX = minX, minY = corners[0].Y, maxY = minY;
    for (const TFloatPoint& c : corners) {
        minX = std::min(minX, c.X);
        maxX = std::max(maxX, c.X);
        minY = std::min(minY, c.Y);
        maxY = std::max(maxY, c.Y);
    }
    return {RoundToInt(minX - 0.5), RoundToInt(minY - 0.5), RoundToInt(maxX + 0.5), RoundToInt(maxY + 0.5)};
}

TRect TdtpShape::GetScreenRectWithHandles()
{
    // Handles are laid out first so their rects match the current geometry; they widen the bounds
    // only when the shape can be selected.
    UpdateHandles();
    TRect rect = GetScreenRect();
    if (FAllowSelect)
        for (int i = 0; i < FHandlePainter->HandleCount(); ++i)
            rect = UnionRect(rect, FHandlePainter->GetHandleRect(i));
    return rect;
}

TPolyRegion TdtpShape::CreateBoxRegion() const
{
    // The box region includes the margins; CreateOutlineRegion covers the content box only.
    return ScreenPolygon(*this, GetOuterCorners());
}

std::optional<TPolyRegion> TdtpShape::CreateOutlineRegion() const
{
    return ScreenPolygon(*this, GetCorners());
}

bool TdtpShape::IntersectsClientRect(const TRect& rect) const
{
    // Tests the rotated polygon, which is tighter than GetScreenRect for a rotated shape.
    return CreateBoxRegion().Intersects(rect);
}

// ---- Geometry setters -------------------------------------------------------------------------------------

void TdtpShape::SetDocRect(const TFloatRect& rect)
{
    // Accepts a rect with swapped edges: Left 50, Right 10 becomes left 10, width 40.
    SetBoundsConstrained(std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
                         std::fabs(rect.Right - rect.Left), std::fabs(rect.Bottom - rect.Top));
}

void TdtpShape::ApplyConstraints()
{
    // Re-runs the size constraints on the current size, keeping the top-left where it is.
    float width = FDocWidth, height = FDocHeight;
    ConstrainSize(width, height);
    SetDocBounds(FDocLeft, FDocTop, width, height);
}

void TdtpShape::CenterAt(float x, float y)
{
    const TFloatRect r = GetDocBoundingRect(false);
    const float w = r.Right - r.Left, h = r.Bottom - r.Top;
    // Centres the bounding rect on (x, y): a 40 by 20 box centred at (100, 100) gets left 80 and
    // top 90.
    SetBoundsLeft(x - w / 2);
    SetBoundsTop(y - h / 2);
}

void TdtpShape::Inflate(float dx, float dy)
{
    // Grows by dx on each side, so the width changes by 2·dx; negative values shrink the shape.
    SetDocBounds(FDocLeft - dx, FDocTop - dy, FDocWidth + 2 * dx, FDocHeight + 2 * dy);
}

// ---- Hit testing ------------------------------------------------------------------------------------------

bool TdtpShape::PtInShape(TPoint p)
{
    // The box region is a cheap first reject. With a render cache the pixels decide; otherwise the
    // outline is tried at each document hit offset, giving a tolerance around thin outlines.
    if (!CreateBoxRegion().Contains(p)) return false;
    if (FRenderCache) return HitTestPixels(p);
    if (!FDocument) return false;
    const std::optional<TPolyRegion> outline = CreateOutlineRegion();
    // An empty outline counts as no hit.
    if (!outline) return false;
    for (int i = 0; i < TdtpDocument::kHitOffsetCount; ++i) {
        const TPoint o = FDocument->GetHitOffset(i);
        if (outline->Contains({p.X + o.X, p.Y + o.Y})) return true;
    }
    return false;
}

bool TdtpShape::HitTestPixels(TPoint p) const
{
    // Maps the screen point into the shape and then onto a cache pixel.
    const TFloatPoint s = ScreenToShape({static_cast<float>(p.X), static_cast<float>(p.Y)});
    const TFloatPoint c = LocalToCachePixel(s);
    const TPoint pixel{RoundToInt(c.X), RoundToInt(c.Y)};
    // The alpha a pixel must exceed scales with master alpha: 255 gives 50, 102 gives 20.
    const int threshold = FMasterAlpha * 50 / 255;
    if (!FRenderCache) return true;
    const TBitmap32& cache = *FRenderCache;
    const auto inCache = [&](TPoint q) {
        return q.X >= 0 && q.Y >= 0 && q.X < cache.Width() && q.Y < cache.Height();
    };
    // A point outside the cache bitmap counts as a hit.
    if (!inCache(pixel)) return true;
    if (!FDocument) return false;
    // Any in-cache pixel at one of the hit offsets that is opaque enough makes a hit.
    for (int i = 0; i < TdtpDocument::kHitOffsetCount; ++i) {
        const TPoint o = FDocument->GetHitOffset(i);
        const TPoint q{pixel.X + o.X, pixel.Y + o.Y};
        if (inCache(q) && AlphaComponent(cache.Pixel(q.X, q.Y)) > threshold) return true;
    }
    return false;
}

bool TdtpShape::FindShapeAt(TPoint p, TdtpShape*& shape)
{
    shape = nullptr;
    if (!CreateBoxRegion().Contains(p)) return false;
    shape = this;
    // Children are tried from the last back to the first, and the first one that reports a hit is
    // returned.
    for (auto child = FChildren.rbegin(); child != FChildren.rend(); ++child) {
        TdtpShape* found = nullptr;
        if ((*child)->FindShapeAt(p, found)) {
            shape = found;
            return true;
        }
    }
    // A shape with children is hit only through one of them; a leaf without a cache is hit by its
    // box alone.
    if (!FChildren.empty()) return false;
    if (!FRenderCache) return true;
    const bool hit = HitTestPixels(p);
    if (!hit) shape = nullptr;
    return hit;
}

int TdtpShape::HitTestHandles(TPoint p)
{
    // Handles are tried before drag lines, and the first allowed match wins. When resizing is not
    // allowed, resize kinds turn into kHitNone so the search goes on.
    if (!FSelected || !PtInRect(GetScreenRectWithHandles(), p)) return kHitNone;
    const auto allowed = [this](int kind) { return IsResizeKind(kind) && !FAllowResize ? kHitNone : kind; };
    // Reset so a miss or a drag-line hit leaves no handle index from an earlier call.
    FDragHandle = -1;
    int kind = kHitNone;
    const TdtpHandlePainter& painter = *FHandlePainter;
    for (int i = 0; i < painter.HandleCount() && kind == kHitNone; ++i) {
        if (!PtInRect(painter.GetHandleRect(i), p)) continue;
        kind = allowed(painter.GetHandle(i)->Kind);
        if (kind != kHitNone) FDragHandle = i;
    }
    const TFloatPoint point{static_cast<float>(p.X), static_cast<float>(p.Y)};
    for (int i = 0; i < painter.DragLineCount() && kind == kHitNone; ++i) {
        const TdtpDragLine& line = *painter.GetDragLine(i);
        const TdtpHandle* first = painter.GetHandle(line.First);
        const TdtpHandle* second = painter.GetHandle(line.Second);
        // Lines that name a missing handle are skipped.
        if (!first || !second) continue;
        const TFloatPoint a = ShapeToScreen({first->X, first->Y}), b = ShapeToScreen({second->X, second->Y});
        // A squared limit of 10 means the point is within about 3.16 pixels of the line.
        if (SquaredDistanceToSegment(point, a, b) < kLineHitDistance2) kind = allowed(line.Kind);
    }
    // Rotation is refused last, after either search, and clears the handle index as well.
    if (kind == kHitRotate && !FAllowRotate) {
        kind = kHitNone;
        FDragHandle = -1;
    }
    return kind;
}

// ---- Handle drag ------------------------------------------------------------------------------------------

void TdtpShape::UpdateHandles()
{
    // A painter from the document is preferred and the default one is the fallback; either is made
    // once and then reused, but every call re-binds it and lays the handles out again.
    if (!FHandlePainter && FDocument) FHandlePainter = FDocument->CreateHandlePainter(this);
    if (!FHandlePainter) FHandlePainter = std::make_unique<TdtpHandlePainter>();
    FHandlePainter->SetShape(this);
    FHandlePainter->LayoutHandles();
}

void TdtpShape::TrackHandleDrag(TFloatPoint delta, bool toggleSnap, TdtpAffineTransform& transform, int kind)
{
    // Works out the drag result without changing the shape; ApplyDrag commits it. Each handle's
    // drag position starts at its rest position.
    if (!FHandlePainter) UpdateHandles();
    FDragKind = kind;
    TdtpHandlePainter& painter = *FHandlePainter;
    const float w = FDocWidth, h = FDocHeight;
    float tx = 0, ty = 0, sx = 1, sy = 1, angleDelta = 0;
    for (int i = 0; i < painter.HandleCount(); ++i) {
        TdtpHandle& handle = *painter.GetHandle(i);
        handle.DragX = handle.X;
        handle.DragY = handle.Y;
    }
    // The screen delta is turned into the shape's frame so that resizing works along the shape's
    // own axes.
    TFloatPoint local = RotateToShape(delta);
    const bool resize = kind >= 2 && kind <= 9;
    if (kind == kHitBody) {
        tx = local.X;
        ty = local.Y;
    } else if (resize) {
        // Corners: 2 top-left, 4 bottom-left, 6 bottom-right, 8 top-right. Edge middles: 3 left, 5
        // bottom, 7 right, 9 top.
        const bool left = kind >= 2 && kind <= 4, right = kind >= 6 && kind <= 8;
        const bool top = kind == 2 || kind == 8 || kind == 9, bottom = kind >= 4 && kind <= 6;
        const bool horizontalEdge = kind == 3 || kind == 7, verticalEdge = kind == 5 || kind == 9;
        // Left and top handles grow the box when dragged outward, toward negative coordinates:
        // kind 2 with w 100 and local.X 10 gives width 90.
        float width = left ? w - local.X : right ? w + local.X : w;
        float height = top ? h - local.Y : bottom ? h + local.Y : h;
        // Sizes rather than ratios, so that a box of zero width or height can still be dragged open.
        if (FPreserveAspect && horizontalEdge && w != 0) height = h * (width / w);
        if (FPreserveAspect && verticalEdge && h != 0) width = w * (height / h);
        // A floor of 1 keeps a drag past the opposite edge from inverting or collapsing the box;
        // ConstrainSize may change it further.
        FDragWidth = std::max(width, 1.0f);
        FDragHeight = std::max(height, 1.0f);
        ConstrainSize(FDragWidth, FDragHeight);
        // A zero width or height keeps a scale of 1 so the transform stays finite.
        sx = w != 0 ? FDragWidth / w : 1;
        sy = h != 0 ? FDragHeight / h : 1;
        // Moving the origin by the lost size keeps the opposite edge fixed: width 100 to 90 from
        // the left gives tx 10.
        if (left) tx = w - FDragWidth;
        if (top) ty = h - FDragHeight;
        // On an edge handle the other dimension, changed only by aspect, grows evenly: height 50
        // to 60 gives ty -5.
        if (horizontalEdge) ty = (h - FDragHeight) / 2;
        if (verticalEdge) tx = (w - FDragWidth) / 2;
    } else if (kind == kHitRotate) {
        if (const TdtpHandle* handle = painter.GetHandle(FDragHandle)) {
            // The angle between the handle's direction from the centre before and after the move,
            // in degrees.
            const double a0 = std::atan2(handle->Y - h / 2.0, handle->X - w / 2.0);
            const double a1 = std::atan2(handle->Y + local.Y - h / 2.0, handle->X + local.X - w / 2.0);
            angleDelta = static_cast<float>((a0 - a1) * 180.0 / std::numbers::pi);
        }
        if (FDocument) {
            const float stepAngle = FDocument->StepAngle();
            const bool stepSet = stepAngle > 0 && std::isfinite(stepAngle);
            // Snapping applies when exactly one of a document step and toggleSnap is set; 5
            // degrees is used when no step is set. Example: angle 30, delta 12.4, step 5 gives 8
            // steps, 40, so delta 10.
            if (stepSet != toggleSnap) {
                const double step = stepSet ? stepAngle : 5.0;
                angleDelta =
                    static_cast<float>(RoundHalfEven((FDocAngle + angleDelta) / step) * step - FDocAngle);
            }
        }
    } else if (kind == kHitSinglePoint) {
        if (TdtpHandle* handle = painter.GetHandle(FDragHandle)) {
            // Only this handle moves; the box transform stays the identity.
            handle->DragX = handle->X + local.X;
            handle->DragY = handle->Y + local.Y;
        }
    } else {
        AdjustHandleDrag(tx, ty, sx, sy, angleDelta, local, kind);
    }

    // The offset (tx, ty) in the shape's frame is rotated back into the document frame to move the
    // top-left.
    const double c = FAngleCos, s = FAngleSin;
    FDragLeft = static_cast<float>(FDocLeft + c * tx + s * ty);
    FDragTop = static_cast<float>(FDocTop - s * tx + c * ty);
    // A resize has already set the size; other kinds derive it from the scale factors.
    if (!resize) {
        FDragWidth = sx * w;
        FDragHeight = sy * h;
    }
    FDragAngle = FDocAngle + angleDelta;

    // Scale, then rotate about the new centre, then translate. For kinds from kHitBody to
    // kHitRotate it moves every handle to its drag position.
    transform = TdtpAffineTransform();
    transform.Scale(sx, sy);
    if (angleDelta != 0) transform.Rotate(-angleDelta, FDragWidth / 2.0, FDragHeight / 2.0);
    transform.Translate(tx, ty);
    if (kind >= kHitBody && kind <= kHitRotate) {
        for (int i = 0; i < painter.HandleCount(); ++i) {
            TdtpHandle& handle = *painter.GetHandle(i);
            TFloatPoint p;
            transform.Transform({handle.X, handle.Y}, p);
            handle.DragX = p.X;
            handle.DragY = p.Y;
        }
    }
}

void TdtpShape::ApplyDrag()
{
    // The new bounds are set first, and then the rotation is turned about their centre.
    SetBoundsConstrained(FDragLeft, FDragTop, FDragWidth, FDragHeight);
    RotateAroundCenter(FDragAngle);
}
