// Projective text: corners that the box and the font height follow, their handles, and the bilinear
// mapping of the text's rectangle onto them.

#include <gtest/gtest.h>

#include <cmath>
#include <pugixml.hpp>

#include "engine/dtpHandles.h"
#include "engine/shapes/dtpProjectiveText.h"
#include "platform/XmlHelper.h"
#include "tests/engine/shapes/PolygonTextTestSupport.h"

namespace {

using namespace polytext;

// Each test gets a fresh document whose font manager holds the "Square" font, loaded by the
// fixture's SetUp.
class ProjectiveTextTest : public PolygonTextFixture {};

// Compares the corners in order: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right. Each
// coordinate must match to within 1e-4. The ASSERT ends only this helper, so a wrong count still
// lets the calling test go on.
void ExpectCorners(const TdtpProjectiveText& text, std::vector<TFloatPoint> expected)
{
    ASSERT_EQ(text.Corners().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(text.Corners()[i].X, expected[i].X, 1e-4) << "corner " << i;
        EXPECT_NEAR(text.Corners()[i].Y, expected[i].Y, 1e-4) << "corner " << i;
    }
}

// Built on its own, outside any document: the corners span the 40 by 30 box and the font height
// equals the box height, 30.
TEST_F(ProjectiveTextTest, ANewTextSitsOnItsBoxWithTheBoxHeightAsFontHeight)
{
    TdtpProjectiveText text;
    EXPECT_EQ(text.DocWidth(), 40);
    EXPECT_EQ(text.DocHeight(), 30);
    EXPECT_FALSE(text.AutoSize());
    EXPECT_FALSE(text.Normalize());
    EXPECT_FALSE(text.Subdivide());
    ExpectCorners(text, {{0, 0}, {40, 0}, {0, 30}, {40, 30}});
    EXPECT_EQ(text.GetFontHeight(), 30);
}

TEST_F(ProjectiveTextTest, DraggingCornerOneUpGrowsTheBoxUpwardAndTheFontByHalf)
{
    // Font height 0 keeps the class's own height, so the corners start as (0, 0), (40, 0), (0,
    // 30), (40, 30).
    auto* text = Add<TdtpProjectiveText>(u"AB", 0);
    text->MoveTo(5, 20);
    document.ClearUndo();
    // Through the handles, as the mouse does it: corner 1 is a single-point handle.
    text->UpdateHandles();
    ASSERT_EQ(text->HandlePainter()->GetHandle(1)->Kind, kHitSinglePoint);
    text->SetDragHandle(1);
    TdtpAffineTransform transform;
    // Corner 1 goes from (40, 0) to (40, -10), above the box, so the box grows 10 upward, top 20
    // to 10. Every corner is given again from the new top, so corner 0 reads (0, 10). The left
    // edge stays 30 long and the right one becomes 40, and the font height 35 is 30 plus half of
    // the 10.
    text->TrackHandleDrag({0, -10}, false, transform, kHitSinglePoint);
    text->ApplyDrag();
    EXPECT_NEAR(text->DocTop(), 10, 1e-4);
    EXPECT_NEAR(text->DocLeft(), 5, 1e-4);
    EXPECT_NEAR(text->DocWidth(), 40, 1e-4);
    EXPECT_NEAR(text->DocHeight(), 40, 1e-4);
    ExpectCorners(*text, {{0, 10}, {40, 0}, {0, 40}, {40, 40}});
    EXPECT_NEAR(text->GetFontHeight(), 35, 1e-4);
}

TEST_F(ProjectiveTextTest, ResizingScalesTheCornersAndTheFontHeight)
{
    auto* text = Add<TdtpProjectiveText>(u"AB", 0);
    text->MoveCorner(1, {40, -10});
    // Doubling the 40 by 40 box doubles every corner and the font height, 35 to 70.
    text->ResizeTo(80, 80);
    ExpectCorners(*text, {{0, 20}, {80, 0}, {0, 80}, {80, 80}});
    EXPECT_NEAR(text->GetFontHeight(), 70, 1e-4);
    // Asking for a font height does the same through the box.
    text->SetFontHeight(35);
    EXPECT_NEAR(text->DocWidth(), 40, 1e-4);
    EXPECT_NEAR(text->DocHeight(), 40, 1e-4);
    EXPECT_NEAR(text->GetFontHeight(), 35, 1e-4);
}

TEST_F(ProjectiveTextTest, FlatOrFlippedCornersLeaveTheBoxAlone)
{
    auto* text = Add<TdtpProjectiveText>(u"AB", 0);
    // All four corners on one line: no height to take the box from.
    text->MoveCorner(0, {0, 30});
    text->MoveCorner(1, {40, 30});
    EXPECT_EQ(text->DocHeight(), 30);
    EXPECT_EQ(text->DocWidth(), 40);
    EXPECT_EQ(text->GetFontHeight(), 0);
    // Turned upside down: the font height is negative and cannot be scaled from.
    text->MoveCorner(2, {0, 0});
    text->MoveCorner(3, {40, 0});
    ASSERT_LT(text->GetFontHeight(), 0);
    const float width = text->DocWidth(), height = text->DocHeight();
    text->SetFontHeight(20);
    EXPECT_EQ(text->DocWidth(), width);
    EXPECT_EQ(text->DocHeight(), height);
}

TEST_F(ProjectiveTextTest, TheTextRectangleLandsOnTheCorners)
{
    // "F" fills its em box, so its outline is the text's rectangle.
    auto* text = Add<TdtpProjectiveText>(u"F", 0);
    // Corners 1 and 2 move off the rectangle, so the mapping is a true quadrilateral and not only
    // a scale.
    text->MoveCorner(1, {44, -6});
    text->MoveCorner(2, {-3, 31});
    const auto& c = text->Corners();
    // The glyph's outline in the text polygon is found through its placement's first line. Its
    // points carry 16 fraction bits, hence the division by 65536 below.
    const auto& glyph = text->GlyphPolygon().Lines[static_cast<size_t>(text->Placements()[0].FirstLine)];
    ASSERT_EQ(glyph.size(), 4u);
    // (0, H), (W, H), (W, 0), (0, 0) of the text: bottom-left, bottom-right, top-right, top-left.
    const TFloatPoint expected[4] = {c[2], c[3], c[1], c[0]};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(glyph[i].X / 65536.0, expected[i].X, 1e-4) << i;
        EXPECT_NEAR(glyph[i].Y / 65536.0, expected[i].Y, 1e-4) << i;
    }
}

// No glyphs leave no points to map, and the text width stays 0, the value a mapping from text to
// corners would divide by.
TEST_F(ProjectiveTextTest, EmptyTextMapsNothingAndDoesNotDivideByZero)
{
    auto* text = Add<TdtpProjectiveText>(u"", 0);
    text->MoveCorner(1, {50, 5});
    EXPECT_EQ(PointCount(text->GlyphPolygon()), 0);
    EXPECT_EQ(text->TextWidth(), 0);
}

TEST_F(ProjectiveTextTest, HandlesAreFourCornersARotationHandleAndTheEdges)
{
    auto* text = Add<TdtpProjectiveText>(u"A", 0);
    text->MoveCorner(3, {50, 40});
    text->UpdateHandles();
    const TdtpHandlePainter& painter = *text->HandlePainter();
    ASSERT_EQ(painter.HandleCount(), 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(painter.GetHandle(i)->Kind, kHitSinglePoint);
        EXPECT_EQ(painter.GetHandle(i)->X, text->Corners()[static_cast<size_t>(i)].X);
        EXPECT_EQ(painter.GetHandle(i)->Y, text->Corners()[static_cast<size_t>(i)].Y);
    }
    EXPECT_EQ(painter.GetHandle(4)->Kind, kHitRotate);
    // 45 is the midpoint of the right edge from corner 1 (40, 0) to corner 3 (50, 40), and 20 is
    // that midpoint's Y. The handle sits a further 0.03 × 50 to the right.
    EXPECT_NEAR(painter.GetHandle(4)->X, 45 + 0.03 * 50, 1e-4);
    EXPECT_NEAR(painter.GetHandle(4)->Y, 20, 1e-4);
    ASSERT_EQ(painter.DragLineCount(), 4);
    // The four edges run round the corners, top, right, bottom, left, each given as its two corner
    // indices and its drag kind.
    const int lines[4][3] = {{0, 1, 9}, {1, 3, 7}, {3, 2, 5}, {2, 0, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(painter.GetDragLine(i)->First, lines[i][0]);
        EXPECT_EQ(painter.GetDragLine(i)->Second, lines[i][1]);
        EXPECT_EQ(painter.GetDragLine(i)->Kind, lines[i][2]);
    }
}

TEST_F(ProjectiveTextTest, PointsAreWrittenFirstAndTwoOfThemSetTwoCorners)
{
    auto* text = Add<TdtpProjectiveText>(u"AB", 0);
    text->MoveCorner(1, {40, -10});
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Shape");
    // With corner 1 moved, the corners are (0, 10), (40, 0), (0, 40) and (40, 40). So point 0 has
    // only a Y, 10, and point 1 only an X, 40.
    text->SaveToXml(node);
    const auto points = xml::FindChildren(node, "Point");
    ASSERT_EQ(points.size(), 4u);
    EXPECT_FALSE(xml::FindChild(points[0], "X"));  // 0 is not written
    EXPECT_EQ(xml::ReadString(points[0], "Y", ""), "10");
    EXPECT_EQ(xml::ReadString(points[1], "X", ""), "40");

    // Only points 0 and 1 remain. Loading into a new text sets those two corners, and corners 2
    // and 3 keep the new text's own (0, 30) and (40, 30).
    node.remove_child(points[3]);
    node.remove_child(points[2]);
    TdtpProjectiveText copy;
    copy.LoadFromXml(node);
    ExpectCorners(copy, {{0, 10}, {40, 0}, {0, 30}, {40, 30}});

    // Coordinates that are no numbers read as 0.
    xml::FindChildren(node, "Point")[1].remove_child("X");
    xml::AddString(xml::FindChildren(node, "Point")[1], "X", "NAN");
    // The copy already held 40 for this X from the load above. Reading the bad value replaces it
    // with 0 rather than keeping it.
    copy.LoadFromXml(node);
    EXPECT_EQ(copy.Corners()[1].X, 0);
}

}  // namespace
