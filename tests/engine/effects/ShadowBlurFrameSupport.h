#pragma once
// A box for the frame tests: it draws no ink of its own, so its render cache shows only what effects put
// there.

#include <cmath>

#include "tests/engine/RenderTestSupport.h"

// A 40 x 30 mm box.
class TFramedBox : public TTestBoxShape {
public:
    TFramedBox() : TTestBoxShape(0) { SetDocBounds(0, 0, 40, 30); }

    // The render cache at s pixels per mm.
    const TBitmap32& Render(float s)
    {
        TBitmap32 dest(4, 4);
        TdtpRenderInfo info;
        info.Scale = s;
        info.Device = dtPrinter;
        Paint(dest, GetOuterRect(), true, info);
        return *RenderCache();
    }
    // The cache pixel that holds the point (x, y) mm of the box.
    TPoint PixelAt(float x, float y, float s) const
    {
        return {static_cast<int>(std::floor(std::ceil(RenderMarginLeft() * s) + x * s)),
                static_cast<int>(std::floor(std::ceil(RenderMarginTop() * s) + y * s))};
    }
    TColor32 At(float x, float y, float s) const
    {
        const TPoint p = PixelAt(x, y, s);
        return RenderCache()->Pixel(p.X, p.Y);
    }
};
