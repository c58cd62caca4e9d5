// Shapes parked beside the page, and the parts of shapes that run past its edge, are drawn wherever they lie
// on the workspace, also when only their own area is repainted (as after a change of one shape).

#include <gtest/gtest.h>

#include <memory>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/GlyphOutlines.h"

namespace {

class ShapesBesidePageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitializeUnits();
        SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf");
    }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }

    ShapesBesidePageTest()
    {
        document.SetDefaultPageWidth(150);
        document.SetDefaultPageHeight(100);
        document.NewDocument();
    }
    TdtpPage& Page() { return *document.CurrentPage(); }

    // The paint of the view (left, top)-(right, bottom) mm at 4 pixels per mm: the count of pixels whose
    // blue clearly outweighs red and green, and of dark ones.
    struct TCounts {
        int Blue = 0, Dark = 0;
    };
    TCounts PaintOf(float left, float top, float right, float bottom)
    {
        TBitmap32 bitmap(static_cast<int>((right - left) * 4), static_cast<int>((bottom - top) * 4));
        TdtpRenderInfo info;
        info.Device = dtScreen;
        info.Scale = 4;
        Page().Paint(bitmap, {left, top, right, bottom}, true, info);
        TCounts counts;
        for (const TColor32 c : bitmap.Pixels()) {
            const int a = static_cast<int>(c >> 24), r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
            if (a > 200 && b > 200 && r < 60 && g < 60) ++counts.Blue;
            if (a > 200 && r < 90 && g < 90 && b < 90) ++counts.Dark;
        }
        return counts;
    }

    TdtpDocument document;
};

}  // namespace

TEST_F(ShapesBesidePageTest, AShapeBesideThePageDrawsInAViewThatMissesTheSheet)
{
    auto owned = std::make_unique<TdtpRectangleShape>();
    TdtpRectangleShape& box = *owned;
    Page().AddShape(std::move(owned));
    box.SetDocBounds(155, 20, 20, 20);
    box.SetUseOutline(false);
    box.SetUseFill(true);
    box.SetFillColor(clRed);
    // A view that shows the sheet too, then the fill changed and its own area alone repainted.
    EXPECT_EQ(PaintOf(100, 10, 180, 50).Blue, 0);
    box.SetFillColor(clBlue);
    EXPECT_GE(PaintOf(153, 18, 177, 42).Blue, 70 * 70);
    EXPECT_GE(PaintOf(100, 10, 180, 50).Blue, 70 * 70);
}

TEST_F(ShapesBesidePageTest, TextRunningPastThePageEdgeIsNotCut)
{
    auto owned = std::make_unique<TdtpTextShape>();
    TdtpTextShape& text = *owned;
    Page().AddShape(std::move(owned));
    text.SetDocBounds(120, 40, 60, 20);
    text.SetFontHeight(15);
    text.SetFontColor(clBlack);
    text.SetText(u"WWWWWWWW");
    ASSERT_GT(text.DocLeft() + text.DocWidth(), 160.0f);
    // The part past the edge, alone.
    EXPECT_GE(PaintOf(152, 30, 190, 70).Dark, 100);
}
