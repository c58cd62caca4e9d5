#pragma once
// Selection handles: the marks a selected shape shows at its corners and edges and for rotation, laid out
// in the shape's own millimetres, with the lines between them. The shape owns its painter and uses it for
// hit testing and for the drag outline.

#include <cstdint>
#include <vector>

#include "platform/Geometry.h"

class TdtpShape;

struct TdtpHandle {
    uint8_t Kind = 0;  // hit kind, 2 to 11
    float X = 0;       // position in the shape's own coordinates
    float Y = 0;
    float DragX = 0;  // position while dragging
    float DragY = 0;
};

struct TdtpDragLine {
    int First = 0;  // handle indices
    int Second = 0;
    uint8_t Kind = 0;
    bool Visible = true;
    bool ShowWhileDragging = true;
};

class TdtpHandlePainter {
public:
    virtual ~TdtpHandlePainter() = default;

    // Half the side of a handle square in pixels.
    virtual int GetHandleSize() const { return 3; }
    // Four corner squares and, when the shape may rotate, a rotation handle right of the box; the box edges
    // as lines between the corners.
    virtual void LayoutHandles();

    TdtpShape* Shape() const { return FShape; }
    void SetShape(TdtpShape* shape) { FShape = shape; }

    int HandleCount() const { return static_cast<int>(FHandles.size()); }
    TdtpHandle* GetHandle(int index);
    const TdtpHandle* GetHandle(int index) const;
    void SetHandleCount(int count);
    int DragLineCount() const { return static_cast<int>(FDragLines.size()); }
    TdtpDragLine* GetDragLine(int index);
    const TdtpDragLine* GetDragLine(int index) const;
    void SetDragLineCount(int count);
    // The handle's square in client pixels.
    TRect GetHandleRect(int index) const;

protected:
    // The shape, or "Shape object must be assigned".
    TdtpShape& RequireShape() const;

private:
    TdtpShape* FShape = nullptr;
    std::vector<TdtpHandle> FHandles;
    std::vector<TdtpDragLine> FDragLines;
};
