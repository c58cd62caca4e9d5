/*
 * Lays out a shape's selection handles and the edges joining them, maps them to screen and
 * overlay-bitmap coordinates, and paints them. It also draws inverted dotted lines for drag
 * outlines and frames. TdtpHandlePainter holds the handles and drag lines: LayoutHandles fills
 * them from the shape's size, GetHandleRect turns a handle into a screen square, and Paint draws
 * the edges and then the handles. TdtpOverlayCanvas scales client coordinates by Ratio and shifts
 * them by Origin. The shape's painting methods prepare the painter before delegating to it.
 */
#include "engine/dtpHandles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/dtpDocument.h"
#include "engine/dtpShape.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

TdtpShape& TdtpHandlePainter::RequireShape() const
{
    // Throws when no shape is attached, so every layout and painting method fails before touching
    // anything.
    if (!FShape) throw Exception("Shape object must be assigned");
    return *FShape;
}

TdtpHandle* TdtpHandlePainter::GetHandle(int index)
{
    return index >= 0 && index < HandleCount() ? &FHandles[static_cast<size_t>(index)] : nullptr;
}

const TdtpHandle* TdtpHandlePainter::GetHandle(int index) const
{
    return index >= 0 && index < HandleCount() ? &FHandles[static_cast<size_t>(index)] : nullptr;
}

void TdtpHandlePainter::SetHandleCount(int count)
{
    // A negative count clamps to an empty list.
    FHandles.resize(static_cast<size_t>(std::max(count, 0)));
}

TdtpDragLine* TdtpHandlePainter::GetDragLine(int index)
{
    return index >= 0 && index < DragLineCount() ? &FDragLines[static_cast<size_t>(index)] : nullptr;
}

const TdtpDragLine* TdtpHandlePainter::GetDragLine(int index) const
{
    return index >= 0 && index < DragLineCount() ? &FDragLines[static_cast<size_t>(index)] : nullptr;
}

void TdtpHandlePainter::SetDragLineCount(int count)
{
    FDragLines.resize(static_cast<size_t>(std::max(count, 0)));
}

void TdtpHandlePainter::LayoutHandles()
{
    const TdtpShape& shape = RequireShape();
    const float w = shape.DocWidth(), h = shape.DocHeight();
    struct {
        float x, y;
        uint8_t kind;
    } const layout[] = {{0, 0, 2}, {0, h, 4}, {w, h, 6}, {w, 0, 8}, {1.03f * w, h / 2, 10}};
    SetHandleCount(shape.AllowRotate() ? 5 : 4);
    for (int i = 0; i < HandleCount(); ++i) {
        const auto& l = layout[i];
        // Each drag position starts at the handle's own position.
        FHandles[static_cast<size_t>(i)] = TdtpHandle{l.kind, l.x, l.y, l.x, l.y};
    }
    SetDragLineCount(4);
    const uint8_t edgeKinds[4] = {3, 5, 7, 9};
    for (int i = 0; i < 4; ++i)
        FDragLines[static_cast<size_t>(i)] = TdtpDragLine{i, (i + 1) % 4, edgeKinds[i]};
}

TRect TdtpHandlePainter::GetHandleRect(int index) const
{
    const TdtpShape& shape = RequireShape();
    const TdtpHandle* handle = GetHandle(index);
    if (!handle) return {};
    const TFloatPoint p = shape.ShapeToScreen({handle->X, handle->Y});
    const int s = GetHandleSize();
    // A square of side 2s+1 around the rounded point: p=(10.4,20) with s=3 gives (7,17,14,24). An
    // index out of range gives an empty rect.
    return TRect{RoundToInt(p.X - s), RoundToInt(p.Y - s), RoundToInt(p.X + s + 1), RoundToInt(p.Y + s + 1)};
}

// ---- Overlay drawing --------------------------------------------------------------------------------------

TPoint TdtpOverlayCanvas::Map(TFloatPoint client) const
{
    // Scales, rounds, then shifts: Ratio 2, Origin (5,5) and client (3.2,1) give (6-5, 2-5) =
    // (1,-3).
    return {RoundToInt(client.X * Ratio) - Origin.X, RoundToInt(client.Y * Ratio) - Origin.Y};
}

TRect TdtpOverlayCanvas::MapRect(const TRect& client) const
{
    return {RoundToInt(client.Left * Ratio) - Origin.X, RoundToInt(client.Top * Ratio) - Origin.Y,
            RoundToInt(client.Right * Ratio) - Origin.X, RoundToInt(client.Bottom * Ratio) - Origin.Y};
}

namespace {

void InvertPixel(TBitmap32& bitmap, int x, int y)
{
    if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) return;
    const TColor32 c = bitmap.Pixel(x, y);
    // Flips the RGB bits and forces alpha opaque, so inverting a pixel twice restores its RGB.
    bitmap.Pixel(x, y) = (c ^ 0x00FFFFFFu) | 0xFF000000u;
}

}  // namespace

void InvertDottedLine(TBitmap32& bitmap, TPoint a, TPoint b)
{
    // Bresenham, every other pixel from the start; the end pixel is left out as GDI does.
    int x = a.X, y = a.Y;
    const int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
    const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    int err = dx + dy;
    // The loop stops on reaching b, so equal endpoints draw nothing; from (0,0) to (4,0), pixels 0
    // and 2 are inverted.
    for (int n = 0; x != b.X || y != b.Y; ++n) {
        if ((n & 1) == 0) InvertPixel(bitmap, x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void InvertDottedRect(TBitmap32& bitmap, const TRect& r)
{
    if (r.Right - r.Left == 0 && r.Bottom - r.Top == 0) return;
    // Normalises the corners so either order works. Right and bottom are exclusive, hence the -1,
    // and a rect with a zero side returns at the next check. Because each side omits its end
    // pixel, every corner is inverted exactly once.
    const int l = std::min(r.Left, r.Right), t = std::min(r.Top, r.Bottom);
    const int rr = std::max(r.Left, r.Right) - 1, b = std::max(r.Top, r.Bottom) - 1;
    if (rr < l || b < t) return;
    InvertDottedLine(bitmap, {l, t}, {rr, t});
    InvertDottedLine(bitmap, {rr, t}, {rr, b});
    InvertDottedLine(bitmap, {rr, b}, {l, b});
    InvertDottedLine(bitmap, {l, b}, {l, t});
}

TColor TdtpHandlePainter::GetHandleColor() const
{
    const TdtpDocument* document = FShape ? FShape->Document() : nullptr;
    // With no shape or document, both colours fall back to MakeTColor(0).
    return document ? document->HandleColor() : MakeTColor(0);
}

TColor TdtpHandlePainter::GetHandleEdgeColor() const
{
    const TdtpDocument* document = FShape ? FShape->Document() : nullptr;
    return document ? document->HandleEdgeColor() : MakeTColor(0);
}

TRect TdtpHandlePainter::CanvasHandleRect(const TdtpOverlayCanvas& canvas, int index) const
{
    return canvas.MapRect(GetHandleRect(index));
}

void TdtpHandlePainter::PaintLines(TdtpOverlayCanvas& canvas)
{
    const TdtpShape& shape = RequireShape();
    for (const TdtpDragLine& line : FDragLines) {
        const TdtpHandle* a = GetHandle(line.First);
        const TdtpHandle* b = GetHandle(line.Second);
        // Lines hidden from view, or whose end indices fall outside the current handle list, are
        // skipped.
        if (!line.Visible || !a || !b) continue;
        const TPoint pa = canvas.Map(shape.ShapeToScreen({a->X, a->Y}));
        const TPoint pb = canvas.Map(shape.ShapeToScreen({b->X, b->Y}));
        canvas.Canvas.MoveTo(pa.X, pa.Y);
        canvas.Canvas.LineTo(pb.X, pb.Y);
    }
}

void TdtpHandlePainter::PaintDragOutline(TdtpOverlayCanvas& canvas)
{
    const TdtpShape& shape = RequireShape();
    for (const TdtpDragLine& line : FDragLines) {
        const TdtpHandle* a = GetHandle(line.First);
        const TdtpHandle* b = GetHandle(line.Second);
        if (!line.ShowWhileDragging || !a || !b) continue;
        // Uses the drag positions, and inversion makes drawing the same outline again erase it.
        InvertDottedLine(canvas.Bitmap, canvas.Map(shape.ShapeToScreen({a->DragX, a->DragY})),
                         canvas.Map(shape.ShapeToScreen({b->DragX, b->DragY})));
    }
}

void TdtpHandlePainter::PaintHandle(TdtpOverlayCanvas& canvas, int index)
{
    const TdtpShape& shape = RequireShape();
    const TdtpHandle* handle = GetHandle(index);
    if (!handle) return;
    canvas.Canvas.Pen = {GetHandleEdgeColor(), 1, TPenStyle::psSolid};
    canvas.Canvas.Brush = {GetHandleColor(), TBrushStyle::bsSolid};
    const TRect r = CanvasHandleRect(canvas, index);
    if (handle->Kind == kHitRotate) {
        // A rotate handle is drawn only while the shape allows rotation; otherwise nothing appears
        // for it.
        if (shape.AllowRotate()) canvas.Canvas.Ellipse(r);
    } else {
        canvas.Canvas.Rectangle(r);
    }
}

void TdtpHandlePainter::Paint(TdtpOverlayCanvas& canvas)
{
    RequireShape();
    canvas.Canvas.Brush.Style = TBrushStyle::bsClear;
    // A 3-pixel white pass under a 1-pixel dotted pass keeps the edges visible on any background.
    // The clear brush leaves the lines unfilled, and PaintHandle then sets its own solid brush.
    canvas.Canvas.Pen = {clWhite, 3, TPenStyle::psSolid};
    PaintLines(canvas);
    canvas.Canvas.Pen = {GetHandleEdgeColor(), 1, TPenStyle::psDot};
    PaintLines(canvas);
    for (int i = 0; i < HandleCount(); ++i) PaintHandle(canvas, i);
}

// ---- The shape's overlay drawing ----

void TdtpShape::PaintHandles(TdtpOverlayCanvas& canvas)
{
    UpdateHandles();
    FHandlePainter->Paint(canvas);
}

void TdtpShape::PaintDragOutline(TdtpOverlayCanvas& canvas)
{
    // UpdateHandles runs here only when no painter exists yet, unlike PaintHandles, which calls it
    // on every paint.
    if (!FHandlePainter) UpdateHandles();
    FHandlePainter->PaintDragOutline(canvas);
}

void TdtpShape::DrawDragFrame(TdtpOverlayCanvas& canvas, const TRect& clientRect)
{
    // The frame is given in client coordinates and mapped onto the overlay bitmap.
    InvertDottedRect(canvas.Bitmap, canvas.MapRect(clientRect));
}
