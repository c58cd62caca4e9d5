/*
 * Lays out and paints a shape's default selection handles. LayoutHandles stores nine handles in
 * the shape's document coordinates and five drag lines between them. Paint draws those lines, then
 * each handle through PaintHandle, which reads the stored handles back.
 */
#include "engine/dtpW2K3Handles.h"

#include "engine/dtpShape.h"
#include "platform/Canvas.h"

void TdtpW2K3HandlePainter::LayoutHandles()
{
    const TdtpShape& shape = RequireShape();
    const float w = shape.DocWidth(), h = shape.DocHeight();
    struct {
        float x, y;
        uint8_t kind;
    } const layout[] = {{0, 0, 2},     {w / 2, 0, 9}, {w, 0, 8},
                        {w, h / 2, 7}, {w, h, 6},     {w / 2, h, 5},
                        {0, h, 4},     {0, h / 2, 3}, {w / 2, -kRotationDistance, 10}};
    // Indices 0 to 7 run clockwise from the top-left corner, so even indices are corners; index 8
    // sits above the top centre at negative y.
    SetHandleCount(9);
    for (int i = 0; i < 9; ++i) {
        const auto& l = layout[i];
        *GetHandle(i) = TdtpHandle{l.kind, l.x, l.y, l.x, l.y};
    }
    // The box outline shows only while dragging; the connector to the rotation handle only with the
    // handles.
    SetDragLineCount(5);
    // Corners 0, 2, 4 and 6 in turn, closing back to 0.
    const int ends[4][2] = {{0, 2}, {2, 4}, {4, 6}, {6, 0}};
    for (int i = 0; i < 4; ++i) *GetDragLine(i) = TdtpDragLine{ends[i][0], ends[i][1], 0, false, true};
    *GetDragLine(4) = TdtpDragLine{1, 8, 0, shape.AllowRotate(), false};
}

void TdtpW2K3HandlePainter::PaintHandle(TdtpOverlayCanvas& canvas, int index)
{
    const TdtpShape& shape = RequireShape();
    const TdtpHandle* handle = GetHandle(index);
    if (!handle) return;
    const bool rotation = handle->Kind == kHitRotate;
    // A shape that cannot rotate gets no rotation handle drawn.
    if (rotation && !shape.AllowRotate()) return;
    canvas.Canvas.Pen = {clBlack, 1, TPenStyle::psSolid};
    canvas.Canvas.Brush = {rotation ? MakeTColor(0x00FF00) : clWhite, TBrushStyle::bsSolid};
    canvas.Canvas.Ellipse(CanvasHandleRect(canvas, index));
}

void TdtpW2K3HandlePainter::Paint(TdtpOverlayCanvas& canvas)
{
    RequireShape();
    canvas.Canvas.Pen = {clBlack, 1, TPenStyle::psSolid};
    canvas.Canvas.Brush.Style = TBrushStyle::bsClear;
    PaintLines(canvas);
    for (int i = 0; i < HandleCount(); ++i) PaintHandle(canvas, i);
}
