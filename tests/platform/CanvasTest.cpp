/*
 * Checks that TCanvas drawing on a TBitmap32 writes fully opaque colours with no blended edges and
 * leaves every untouched pixel with its own alpha. It also checks that rectangles, fills and lines
 * stop one pixel short of their right and bottom ends, and that drawing on a bitmap without pixels
 * changes nothing.
 */
#include <gtest/gtest.h>

#include "platform/Canvas.h"

namespace {

const TColor32 kBackground = 0x40123456u;  // translucent, so a lost alpha shows

}  // namespace

TEST(Canvas, DrawnPixelsAreOpaqueAndUntouchedOnesKeepTheirAlpha)
{
    TBitmap32 bitmap(12, 10);
    bitmap.Clear(kBackground);
    {
        TCanvas canvas(bitmap);
        canvas.Pen.Color = clBlue;
        canvas.Brush.Color = clRed;
        canvas.Rectangle({2, 2, 8, 6});
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // The rectangle {2, 2, 8, 6} covers columns 2 to 7 and rows 2 to 5. Its one-pixel pen
            // outline lies on those outermost columns and rows, and the brush fills the inside.
            const bool inside = x >= 2 && x < 8 && y >= 2 && y < 6;
            const bool edge = inside && (x == 2 || x == 7 || y == 2 || y == 5);
            const TColor32 expected = edge ? Color32(0, 0, 255) : inside ? Color32(255, 0, 0) : kBackground;
            EXPECT_EQ(bitmap.Pixel(x, y), expected) << x << ", " << y;
        }
}

TEST(Canvas, ShapesLeaveNoPartlyCoveredPixels)
{
    TBitmap32 bitmap(40, 30);
    bitmap.Clear(kBackground);
    {
        TCanvas canvas(bitmap);
        canvas.Pen.Color = clBlack;
        canvas.Brush.Color = clLime;
        canvas.Ellipse({3, 4, 30, 25});
        const TPoint triangle[] = {{20, 2}, {38, 28}, {5, 20}};
        canvas.Brush.Style = TBrushStyle::bsDiagCross;
        canvas.Polygon(triangle);
    }
    int drawn = 0;
    for (const TColor32 p : bitmap.Pixels()) {
        // Only the two drawing colours may appear; any other value would be an antialiased or
        // translucent pixel.
        if (p == kBackground) continue;
        ++drawn;
        EXPECT_TRUE(p == Color32(0, 0, 0) || p == Color32(0, 255, 0)) << std::hex << p;
    }
    // The lower bound shows the shapes were actually drawn, so the colour check cannot pass on an
    // untouched bitmap.
    EXPECT_GT(drawn, 300);
}

TEST(Canvas, FillRectAndLinesStopBeforeTheirEnd)
{
    TBitmap32 bitmap(10, 6);
    bitmap.Clear(kBackground);
    {
        TCanvas canvas(bitmap);
        canvas.Brush.Color = clWhite;
        canvas.FillRect({1, 1, 4, 3});
        canvas.Pen.Color = clRed;
        canvas.MoveTo(1, 4);
        canvas.LineTo(7, 4);
        EXPECT_EQ(canvas.PenPos(), (TPoint{7, 4}));
    }
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(bitmap.Pixel(x, 1), x >= 1 && x < 4 ? 0xFFFFFFFFu : kBackground) << x;
        EXPECT_EQ(bitmap.Pixel(x, 3), kBackground) << x;
        // LineTo from column 1 to column 7 colours columns 1 to 6 only, and it leaves the pen at
        // its end point, as checked above.
        EXPECT_EQ(bitmap.Pixel(x, 4), x >= 1 && x < 7 ? Color32(255, 0, 0) : kBackground) << x;
    }
}

// Drawing on a bitmap without pixels writes nowhere (AddressSanitizer watches) and leaves it empty; the pen
// still moves, as later drawing on the canvas expects.
TEST(Canvas, EmptyBitmapIsHarmless)
{
    TBitmap32 bitmap;
    TCanvas canvas(bitmap);
    canvas.Rectangle({0, 0, 5, 5});
    canvas.LineTo(3, 3);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(canvas.PenPos().X, 3);
    EXPECT_EQ(canvas.PenPos().Y, 3);
}
