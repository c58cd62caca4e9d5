#pragma once
// Shapes and helpers for the rendering tests: a box that fills itself in one colour and counts its paints.

#include <cmath>

#include "engine/dtpEffectShape.h"
#include "engine/dtpShape.h"
#include "platform/Bitmap32.h"
#include "platform/Raster2D.h"

class TTestBoxShape : public TdtpEffectShape {
public:
    explicit TTestBoxShape(TColor32 color = 0xFFFF0000) : FColor(color) {}

    void PaintContent(TBitmap32& bitmap, const TdtpRenderInfo& info) override
    {
        ++PaintCount;
        const TAffineMatrix& m = Transform();
        const auto at = [&](double x, double y) {
            return TDoublePoint{m.A * x + m.C * y + m.E, m.B * x + m.D * y + m.F};
        };
        const TArrayOfArrayOfDoublePoint box{
            {at(0, 0), at(DocWidth(), 0), at(DocWidth(), DocHeight()), at(0, DocHeight())}};
        PolyPolygonFS(bitmap, box, FColor, TPolyFillMode::pfAlternate);
    }

    int PaintCount = 0;

private:
    TColor32 FColor;
};

// The alpha-weighted centre of the bitmap's pixels, and their total weight.
struct TCentroid {
    double X = 0, Y = 0, Weight = 0;
};

inline TCentroid AlphaCentroid(const TBitmap32& bitmap)
{
    TCentroid c;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor32 p = bitmap.Pixel(x, y);
            const double w = (p >> 24) / 255.0;
            c.X += (x + 0.5) * w;
            c.Y += (y + 0.5) * w;
            c.Weight += w;
        }
    if (c.Weight > 0) c.X /= c.Weight, c.Y /= c.Weight;
    return c;
}
