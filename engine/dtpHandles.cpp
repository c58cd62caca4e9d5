#include "engine/dtpHandles.h"

#include <algorithm>

#include "engine/dtpShape.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

TdtpShape& TdtpHandlePainter::RequireShape() const
{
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
    return TRect{RoundToInt(p.X - s), RoundToInt(p.Y - s), RoundToInt(p.X + s + 1), RoundToInt(p.Y + s + 1)};
}
