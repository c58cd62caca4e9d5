#pragma once
// A small GDI-like canvas on a 32-bit bitmap, for the drawing that the original made with GDI on a bitmap's
// device context (paint hooks, metafile playback). Drawing is aliased like GDI's. Every pixel it draws comes
// out opaque in the pen's or brush's colour; pixels it does not touch keep their colour and alpha.
//
// The canvas draws straight into the bitmap's pixels; the bitmap must outlive it and keep its size meanwhile.

#include <memory>
#include <span>

#include "platform/Bitmap32.h"
#include "platform/Colors.h"
#include "platform/Geometry.h"

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

struct TCanvasPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
};

struct TCanvasBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

class TCanvas {
public:
    explicit TCanvas(TBitmap32& bitmap);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TCanvasPen Pen;
    TCanvasBrush Brush;

    // The rectangle's inside (Right and Bottom excluded) with the brush, no outline.
    void FillRect(const TRect& rect);
    // Outline with the pen and inside with the brush; the shape lies within Left..Right - 1, Top..Bottom - 1.
    void Rectangle(const TRect& rect);
    void Ellipse(const TRect& rect);
    // Closed, even-odd filled with the brush and outlined with the pen.
    void Polygon(std::span<const TPoint> points);
    // Open, pen only; like GDI the last point itself is not drawn.
    void Polyline(std::span<const TPoint> points);
    void MoveTo(int x, int y);
    // From the current position to (x, y), which is not drawn, and moves the current position there.
    void LineTo(int x, int y);
    TPoint PenPos() const { return FPenPos; }
    // The bitmap drawn on, for drawing that goes beyond these calls (metafile playback).
    TBitmap32& Bitmap() const { return FBitmap; }

private:
    class TImpl;
    TBitmap32& FBitmap;
    std::unique_ptr<TImpl> FImpl;
    TPoint FPenPos;
};
