#pragma once
// Selection handles: the marks a selected shape shows at its corners and edges and for rotation, laid out
// in the shape's own millimetres, with the lines between them. The shape owns its painter and uses it for
// hit testing and for the drag outline.

#include <cstdint>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Colors.h"
#include "platform/Geometry.h"

class TCanvas;
class TdtpShape;

// Where overlays are painted: a canvas on the view's device pixels, origin being the device pixel of the
// bitmap's top-left and Ratio device pixels per client pixel.
struct TdtpOverlayCanvas {
    TCanvas& Canvas;
    TBitmap32& Bitmap;
    TPoint Origin;
    double Ratio = 1;
    // A client point on the bitmap, to the nearest pixel.
    TPoint Map(TFloatPoint client) const;
    TRect MapRect(const TRect& client) const;
};

// Inverts the pixels under a dotted line (every other pixel), so the line shows on any colour; drawing
// the same line twice gives the pixels back.
void InvertDottedLine(TBitmap32& bitmap, TPoint a, TPoint b);
void InvertDottedRect(TBitmap32& bitmap, const TRect& rect);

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

    virtual TColor GetHandleColor() const;
    virtual TColor GetHandleEdgeColor() const;
    // Half the side of a handle square in pixels.
    virtual int GetHandleSize() const { return 3; }
    // The visible lines between handles, in the canvas's current pen.
    virtual void PaintLines(TdtpOverlayCanvas& canvas);
    // Four corner squares and, when the shape may rotate, a rotation handle right of the box; the box edges
    // as lines between the corners.
    virtual void LayoutHandles();
    // The lines shown while dragging, between the handles' drag positions, as inverted dots.
    virtual void PaintDragOutline(TdtpOverlayCanvas& canvas);
    virtual void PaintHandle(TdtpOverlayCanvas& canvas, int index);
    virtual void Paint(TdtpOverlayCanvas& canvas);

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
    // The handle's square on the canvas (GetHandleRect scaled to device pixels).
    TRect CanvasHandleRect(const TdtpOverlayCanvas& canvas, int index) const;
    // The shape, or "Shape object must be assigned".
    TdtpShape& RequireShape() const;

private:
    TdtpShape* FShape = nullptr;
    std::vector<TdtpHandle> FHandles;
    std::vector<TdtpDragLine> FDragLines;
};
