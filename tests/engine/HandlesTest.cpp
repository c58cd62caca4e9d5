/*
 * Tests the two handle painters a shape can be given. The plain one puts four corner handles, an
 * edge drag line per side and a rotation handle to the right; the W2K3 one puts eight handles
 * round the box and a rotation handle above it on a connector. Layout tests compare handle kinds
 * and positions in shape coordinates. Pixel tests paint the document's overlays onto a bitmap of
 * one page colour and check single pixels. Other tests cover how the document picks a painter, the
 * error raised without a shape, and the dotted outline drawn while dragging.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/dtpHandles.h"
#include "engine/dtpW2K3Handles.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "tests/engine/MouseTestSupport.h"

namespace {

class HandlesTest : public MouseTestBase {
protected:
    struct Expected {
        uint8_t kind;
        float x, y;
    };
    // The count check is fatal, so the loop never reads past the painter's handles; SCOPED_TRACE
    // names the index that failed.
    static void ExpectHandles(const TdtpHandlePainter& painter, std::initializer_list<Expected> expected)
    {
        ASSERT_EQ(painter.HandleCount(), static_cast<int>(expected.size()));
        int i = 0;
        for (const Expected& e : expected) {
            SCOPED_TRACE(i);
            const TdtpHandle* h = painter.GetHandle(i++);
            EXPECT_EQ(h->Kind, e.kind);
            EXPECT_FLOAT_EQ(h->X, e.x);
            EXPECT_FLOAT_EQ(h->Y, e.y);
        }
    }

    // The overlays of the document over a page of one colour.
    TBitmap32 Overlays(TColor32 page, int width = 400, int height = 300)
    {
        TBitmap32 bitmap;
        bitmap.SetSize(width, height);
        bitmap.Clear(page);
        document.PaintOverlays(bitmap, {0, 0}, 1.0);
        return bitmap;
    }
};

TEST_F(HandlesTest, PlainPainterLayout)
{
    TdtpShape* box = AddBox(10, 10, 40, 30);
    box->SetAllowRotate(false);
    TdtpHandlePainter painter;
    painter.SetShape(box);
    painter.LayoutHandles();
    // Without rotation there are four corners, counter-clockwise from the top left in shape
    // coordinates, so the box's 10, 10 position does not appear.
    ExpectHandles(painter, {{2, 0, 0}, {4, 0, 30}, {6, 40, 30}, {8, 40, 0}});
    ASSERT_EQ(painter.DragLineCount(), 4);
    // Edge line i joins handle i to i + 1, wrapping 3 back to 0; the line kinds are the odd
    // numbers between the corner kinds 2, 4, 6, 8.
    const int kinds[] = {3, 5, 7, 9};
    for (int i = 0; i < 4; ++i) {
        const TdtpDragLine& line = *painter.GetDragLine(i);
        EXPECT_EQ(line.First, i);
        EXPECT_EQ(line.Second, (i + 1) % 4);
        EXPECT_EQ(line.Kind, kinds[i]);
        EXPECT_TRUE(line.Visible);
        EXPECT_TRUE(line.ShowWhileDragging);
    }
    box->SetAllowRotate(true);
    painter.LayoutHandles();
    // The rotation handle sits at 1.03 times the width and half the height: 40 * 1.03 = 41.2 and
    // 30 / 2 = 15.
    ExpectHandles(painter, {{2, 0, 0}, {4, 0, 30}, {6, 40, 30}, {8, 40, 0}, {10, 41.2f, 15}});
    // Indices out of range on either side give null rather than raising.
    EXPECT_EQ(painter.GetHandle(5), nullptr);
    EXPECT_EQ(painter.GetDragLine(-1), nullptr);
}

TEST_F(HandlesTest, W2K3PainterLayout)
{
    TdtpShape* box = AddBox(10, 10, 40, 30);
    TdtpW2K3HandlePainter painter;
    painter.SetShape(box);
    painter.LayoutHandles();
    // Kinds 2 to 9 run clockwise from the top left with edge midpoints between the corners; the
    // rotation handle is 5 above the top centre, at (20, -5) for a 40 x 30 box.
    ExpectHandles(painter, {{2, 0, 0},
                            {9, 20, 0},
                            {8, 40, 0},
                            {7, 40, 15},
                            {6, 40, 30},
                            {5, 20, 30},
                            {4, 0, 30},
                            {3, 0, 15},
                            {10, 20, -5}});
    ASSERT_EQ(painter.DragLineCount(), 5);
    // The box only while dragging; the rotation connector only with the handles.
    const int ends[5][2] = {{0, 2}, {2, 4}, {4, 6}, {6, 0}, {1, 8}};
    for (int i = 0; i < 5; ++i) {
        const TdtpDragLine& line = *painter.GetDragLine(i);
        EXPECT_EQ(line.First, ends[i][0]);
        EXPECT_EQ(line.Second, ends[i][1]);
        EXPECT_EQ(line.Kind, 0);
        EXPECT_EQ(line.Visible, i == 4);
        EXPECT_EQ(line.ShowWhileDragging, i != 4);
    }
    box->SetAllowRotate(false);
    painter.LayoutHandles();
    // Without rotation the connector's line is still there but hidden.
    EXPECT_FALSE(painter.GetDragLine(4)->Visible);
}

TEST_F(HandlesTest, HandleRectRoundsEachCoordinate)
{
    TdtpShape* box = AddBox(25.1f, 12.65f, 40, 30);
    TdtpHandlePainter painter;
    painter.SetShape(box);
    painter.LayoutHandles();
    const TFloatPoint p = box->ShapeToScreen({0, 0});
    // The shape's origin at 25.1, 12.65 mm lands at 100.4, 50.6 pixels, 4 pixels per mm.
    ASSERT_NEAR(p.X, 100.4, 1e-3);
    ASSERT_NEAR(p.Y, 50.6, 1e-3);
    // Each coordinate is rounded first, 100.4 to 100 and 50.6 to 51, and the rectangle spans from
    // 3 before to 4 after that point: 97..104 and 48..55.
    EXPECT_EQ(painter.GetHandleRect(0), (TRect{97, 48, 104, 55}));
}

TEST_F(HandlesTest, PainterWithoutShapeRaises)
{
    TdtpHandlePainter plain;
    TdtpW2K3HandlePainter w2k3;
    TBitmap32 bitmap;
    bitmap.SetSize(10, 10);
    TCanvas canvas(bitmap);
    TdtpOverlayCanvas overlay{canvas, bitmap, {0, 0}, 1};
    for (TdtpHandlePainter* painter :
         {static_cast<TdtpHandlePainter*>(&plain), static_cast<TdtpHandlePainter*>(&w2k3)}) {
        try {
            painter->LayoutHandles();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Shape object must be assigned");
        }
        // Painting without a shape raises as well.
        EXPECT_THROW(painter->Paint(overlay), Exception);
    }
}

TEST_F(HandlesTest, DocumentChoosesThePainter)
{
    TdtpShape* box = AddBox(10, 10, 40, 30);
    box->UpdateHandles();
    // Before any setting is made, the document gives shapes the W2K3 painter.
    EXPECT_NE(dynamic_cast<TdtpW2K3HandlePainter*>(box->HandlePainter()), nullptr);

    document.SetHandlePainter(hpStippleHandle);
    TdtpShape* plain = AddBox(10, 10, 40, 30);
    plain->UpdateHandles();
    EXPECT_EQ(dynamic_cast<TdtpW2K3HandlePainter*>(plain->HandlePainter()), nullptr);
    // Five handles: the plain painter's four corners plus the rotation handle, as this box allows
    // rotation.
    EXPECT_EQ(plain->HandlePainter()->HandleCount(), 5);

    document.SetHandlePainter(hpCustomHandle);
    TdtpShape* asked = nullptr;
    // With hpCustomHandle, updating handles calls this with the shape, and the painter stored into
    // the out parameter is the one the shape keeps.
    document.OnCreateHandlePainter = [&](TdtpDocument*, TdtpShape* shape,
                                         std::unique_ptr<TdtpHandlePainter>& painter) {
        asked = shape;
        painter = std::make_unique<TdtpW2K3HandlePainter>();
    };
    TdtpShape* custom = AddBox(10, 10, 40, 30);
    custom->UpdateHandles();
    EXPECT_EQ(asked, custom);
    EXPECT_NE(dynamic_cast<TdtpW2K3HandlePainter*>(custom->HandlePainter()), nullptr);
}

TEST_F(HandlesTest, W2K3PixelsAtTwoZooms)
{
    // At both zooms the handle rims sit 3 pixels from their centres, so handles keep their pixel
    // size while their positions scale with dpm.
    for (const double dpm : {4.0, 8.0}) {
        SCOPED_TRACE(dpm);
        // Clears the previous round's box so only one shape's handles are painted.
        Page().ClearShapes();
        document.SetScreenDpm(dpm);
        TdtpShape* box = AddBox(10, 10, 20, 10);
        box->SetSelected(true);
        const TBitmap32 bitmap = Overlays(0xFFFFFFFF);
        const auto at = [&](double xmm, double ymm) {
            // Millimetres to pixels, rounded to the nearest: at dpm 4, 20 mm is pixel 80.
            return bitmap.Pixel(static_cast<int>(xmm * dpm + 0.5), static_cast<int>(ymm * dpm + 0.5));
        };
        // The rotation handle 5 mm above the top centre: green inside, black at its edge.
        EXPECT_EQ(at(20, 5), 0xFF00FF00u);
        EXPECT_EQ(bitmap.Pixel(static_cast<int>(20 * dpm + 0.5) + 3, static_cast<int>(5 * dpm + 0.5)),
                  0xFF000000u);
        // The connector between the top centre and the rotation handle.
        EXPECT_EQ(at(20, 7.5), 0xFF000000u);
        // Round handles: white inside, black rim, corner of the square left out.
        const int cx = static_cast<int>(30 * dpm + 0.5), cy = static_cast<int>(20 * dpm + 0.5);
        EXPECT_EQ(bitmap.Pixel(cx, cy), 0xFFFFFFFFu);
        EXPECT_EQ(bitmap.Pixel(cx + 3, cy), 0xFF000000u);
        // The diagonal offset (3, 3) lies beyond the circle whose rim is 3 pixels out along an
        // axis.
        EXPECT_EQ(bitmap.Pixel(cx + 3, cy + 3), 0xFFFFFFFFu);
        // No box outline between the handles.
        EXPECT_EQ(at(15, 10), 0xFFFFFFFFu);
    }
}

TEST_F(HandlesTest, PlainPainterPixels)
{
    document.SetHandlePainter(hpStippleHandle);
    document.SetHandleColor(MakeTColor(0x0000FF));  // red
    TdtpShape* box = AddBox(10, 10, 20, 10);        // client 40..120 x 40..80
    box->SetSelected(true);
    const TBitmap32 bitmap = Overlays(0xFF808080);
    // Corner squares: red inside, black edge, square corners.
    EXPECT_EQ(bitmap.Pixel(120, 80), 0xFFFF0000u);
    // Both 3 pixels beyond and 3 pixels inside the corner point lie on the black edge, so the
    // square spans 117..123.
    EXPECT_EQ(bitmap.Pixel(123, 83), 0xFF000000u);
    EXPECT_EQ(bitmap.Pixel(117, 77), 0xFF000000u);
    // Edges: a white line of width 3 under black dots.
    int black = 0, white = 0;
    // Samples the top edge between the corner handles at 40 and 120; more than ten pixels of each
    // colour shows a dotted line, not a solid one.
    for (int x = 60; x < 100; ++x) {
        black += bitmap.Pixel(x, 40) == 0xFF000000u;
        white += bitmap.Pixel(x, 40) == 0xFFFFFFFFu;
    }
    EXPECT_GT(black, 10);
    EXPECT_GT(white, 10);
    // One pixel below the edge is inside the 3-pixel-wide white line, where no dots fall.
    EXPECT_EQ(bitmap.Pixel(80, 41), 0xFFFFFFFFu);
    // The rotation circle right of the box at (1.03 W, H / 2).
    EXPECT_EQ(bitmap.Pixel(static_cast<int>((10 + 20.6) * 4 + 0.5), 60), 0xFFFF0000u);
}

TEST_F(HandlesTest, DragOutlineShowsOnAnyPageColour)
{
    TdtpShape* box = AddBox(10, 10, 20, 10);  // client 40..120 x 40..80
    // The press is inside the box, and the moves add up to 40 pixels, 10 mm at 4 pixels per mm.
    Press(80, 60);
    Move(100, 60);
    Move(120, 60);  // the outline 10 mm to the right: 80..160
    ASSERT_TRUE(document.OutlinesShown());
    for (const TColor32 page : {0xFF000000u, 0xFFFFFFFFu, 0xFF3366CCu}) {
        SCOPED_TRACE(page);
        const TBitmap32 bitmap = Overlays(page);
        int inverted = 0, kept = 0;
        for (int x = 125; x < 155; ++x) {  // clear of the handles at 80 and 120
            // The colour channels are flipped and alpha kept opaque, so the dots show on black,
            // white and a mid colour alike: 0xFF3366CC becomes 0xFFCC9933.
            inverted += bitmap.Pixel(x, 80) == ((page ^ 0x00FFFFFFu) | 0xFF000000u);
            kept += bitmap.Pixel(x, 80) == page;
        }
        // Dotted: every other pixel inverted.
        EXPECT_EQ(inverted, 15);
        EXPECT_EQ(kept, 15);
        // The rotation connector is no part of the outline.
        EXPECT_EQ(bitmap.Pixel(120, 30), page);
    }
    Release(120, 60);
    // The release drops the box 10 mm to the right, from a left edge of 10 to 20.
    EXPECT_FLOAT_EQ(box->DocLeft(), 20);
}

}  // namespace
