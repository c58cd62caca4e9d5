// Drawing with the freehand shape through the document's mouse and keys, its undo and its XML, and a drawn
// stroke against cairo stroking the recorded points.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "engine/shapes/dtpFreehandShape.h"
#include "platform/XmlHelper.h"
#include "tests/engine/MouseTestSupport.h"
#include "tests/engine/shapes/LineShapePeerSupport.h"

namespace {

// The key code passed to KeyDown to finish a drawing.
constexpr int kEnter = 13;

// A document at 10 pixels per millimetre: pixel 10 m is millimetre m of the page.
class FreehandTest : public ::testing::Test {
protected:
    // At 10 pixels per millimetre, half a millimetre is 5 pixels.
    static constexpr double kDpm = 10;
    static void SetUpTestSuite() { InitializeUnits(); }
    void SetUp() override
    {
        // The host is attached here and detached in TearDown.
        document.SetHost(&host);
        document.SetViewStyle(vsNormal);
        document.SetScreenDpm(kDpm);
    }
    void TearDown() override { document.SetHost(nullptr); }

    TdtpPage& Page() { return *document.CurrentPage(); }

    // Inserts a freehand shape by a click at (x, y), which starts the drawing mode and with it a stroke; without
    // AutoRestart that click alone is the whole drawing.
    TdtpFreehandShape* StartDrawing(int x, int y, bool autoRestart = true)
    {
        auto shape = std::make_unique<TdtpFreehandShape>();
        shape->SetAutoRestart(autoRestart);
        TdtpFreehandShape* raw = shape.get();
        // InsertShapeByClick arms the document, and the click that follows places the shape.
        document.InsertShapeByClick(std::move(shape));
        document.MouseDown(mbLeft, ssLeft, x, y);
        document.MouseUp(mbLeft, 0, x, y);
        // The document is still editing after that click only when AutoRestart is on.
        EXPECT_EQ(document.IsEditing(raw), autoRestart);
        return raw;
    }
    void Press(int x, int y) { document.MouseDown(mbLeft, ssLeft, x, y); }
    void Move(int x, int y) { document.MouseMove(ssLeft, x, y); }
    void Release(int x, int y) { document.MouseUp(mbLeft, 0, x, y); }
    // A stroke through the given client points.
    void Stroke(std::initializer_list<TPoint> points)
    {
        // Presses at the first point, moves through the middle ones and releases at the last, so
        // it needs at least two points.
        const TPoint* p = points.begin();
        Press(p->X, p->Y);
        for (++p; p != points.end() - 1; ++p) Move(p->X, p->Y);
        Release(p->X, p->Y);
    }

    std::string PageXml()
    {
        // The page is serialised to a string so that undo and redo states can be compared as text.
        pugi::xml_document xmlDocument;
        Page().SaveToXml(xmlDocument.append_child("Page"));
        return xml::SaveDocument(xmlDocument);
    }

    TMouseHost host;
    TdtpDocument document;
};

TEST_F(FreehandTest, MovesOfLessThanHalfAMillimetreAddNoPoint)
{
    struct Case {
        int dx, dy;
        size_t points;
    } const cases[] = {{4, 0, 1}, {0, -4, 1}, {3, 3, 1}, {6, 0, 2}, {0, 6, 2}, {5, 5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        // A fresh drawing is started for each case and cancelled with Escape at its end.
        TdtpFreehandShape* shape = StartDrawing(100, 100);
        Press(200, 200);
        Move(200 + c.dx, 200 + c.dy);
        // back() is the stroke that Press began.
        EXPECT_EQ(shape->Contours().back().size(), c.points);
        document.KeyDown(TdtpFreehandShape::kKeyEscape, 0);
    }
}

TEST_F(FreehandTest, TheStepIsMeasuredFromTheLastPointAfterTheBoxMoved)
{
    TdtpFreehandShape* shape = StartDrawing(100, 100);
    // The second point widens the box to the left and up: every point moves in the shape's frame.
    Press(200, 200);
    // The press is at (20, 20) mm and this move at (18, 17) mm, so the box grows left and up.
    Move(180, 170);
    ASSERT_EQ(shape->Contours().back().size(), 2u);
    Move(184, 170);  // 0.4 mm from the last point
    EXPECT_EQ(shape->Contours().back().size(), 2u);
    Move(186, 170);  // 0.6 mm
    EXPECT_EQ(shape->Contours().back().size(), 3u);
    Release(186, 170);
    document.KeyDown(kEnter, 0);
    // The box fits the points, which keep their place on the page.
    EXPECT_FLOAT_EQ(shape->DocLeft(), 18);
    EXPECT_FLOAT_EQ(shape->DocTop(), 17);
    EXPECT_FLOAT_EQ(shape->DocWidth(), 2);
    EXPECT_FLOAT_EQ(shape->DocHeight(), 3);
    const ArrayOfFPoint& points = shape->Contours()[0];
    EXPECT_FLOAT_EQ(points[0].X, 2);
    EXPECT_FLOAT_EQ(points[0].Y, 3);
    EXPECT_NEAR(points[2].X, 0.6, 1e-5);
    EXPECT_NEAR(points[2].Y, 0, 1e-5);
}

TEST_F(FreehandTest, KeysFinishOrCancel)
{
    struct Case {
        int key;
        bool kept;
        bool closed;
    } const cases[] = {{TdtpFreehandShape::kKeyEscape, false, false},
                       {TdtpFreehandShape::kKeyCancel, false, false},
                       {TdtpFreehandShape::kKeySpace, true, true},
                       {TdtpFreehandShape::kKeyTab, true, false},
                       {kEnter, true, false},
                       {TdtpFreehandShape::kKeyExecute, true, false},
                       {TdtpFreehandShape::kKeyF2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Page().ClearShapes();
        TdtpFreehandShape* shape = StartDrawing(100, 100);
        Stroke({{200, 200}, {230, 220}, {260, 200}});
        // A letter doesn't finish the drawing; editing goes on.
        document.KeyDown('A', 0);
        ASSERT_TRUE(document.IsEditing(shape));
        // Escape and Cancel drop the shape, Space keeps it closed, and the other keys keep it
        // open. Every kept shape is unfilled.
        document.KeyDown(c.key, 0);
        EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseIdle);
        ASSERT_EQ(document.ShapeCount(), c.kept ? 1 : 0);
        if (!c.kept) continue;
        EXPECT_EQ(shape->IsClosed(), c.closed);
        EXPECT_FALSE(shape->UseFill());
        EXPECT_EQ(shape->Contours().size(), 1u);
    }
}

TEST_F(FreehandTest, ALoneClickLeavesNoShape)
{
    // Without AutoRestart the release ends the drawing; its one point is no stroke.
    StartDrawing(100, 100, false);
    // Press and release at one point give a single point, and the shape is removed.
    Press(200, 200);
    Release(200, 200);
    EXPECT_EQ(document.MouseState(), TdtpDocument::kMouseIdle);
    EXPECT_EQ(document.ShapeCount(), 0);

    // After a stroke, a lone click is dropped and the stroke stays.
    TdtpFreehandShape* shape = StartDrawing(100, 100);
    Stroke({{200, 200}, {230, 220}, {260, 200}});
    // A click at one point after a stroke adds no contour.
    Press(300, 300);
    Release(300, 300);
    document.KeyDown(kEnter, 0);
    ASSERT_EQ(document.ShapeCount(), 1);
    ASSERT_EQ(shape->Contours().size(), 1u);
    EXPECT_EQ(shape->Contours()[0].size(), 3u);
    // The stroke spans 20..26 by 20..22 mm, so 6 by 2.
    EXPECT_FLOAT_EQ(shape->DocWidth(), 6);
    EXPECT_FLOAT_EQ(shape->DocHeight(), 2);
}

TEST_F(FreehandTest, TheRightButtonFinishesAndAutoRestartStartsTheNextStroke)
{
    TdtpFreehandShape* shape = StartDrawing(100, 100);
    Stroke({{200, 200}, {230, 220}, {260, 200}});
    // AutoRestart began this second stroke after the first release, and it has two points.
    Stroke({{200, 300}, {230, 320}});
    ASSERT_TRUE(document.IsEditing(shape));
    // The document hands the shape its left button only; the right one comes from whoever routes it.
    shape->EditMouseDown(mbRight, ssRight, {400, 400});
    EXPECT_FALSE(document.IsEditing(shape));
    // Both strokes remain after the right button finishes.
    ASSERT_EQ(shape->Contours().size(), 2u);
    EXPECT_EQ(shape->Contours()[1].size(), 2u);
}

TEST_F(FreehandTest, UndoAndRedoOfADrawingAndOfAddedStrokesGiveTheSameXml)
{
    // The page as it was before any drawing.
    const std::string empty = PageXml();
    TdtpFreehandShape* shape = StartDrawing(100, 100);
    Stroke({{200, 200}, {217, 233}, {251, 207}, {283, 241}});
    Stroke({{210, 300}, {245, 280}, {290, 310}});
    document.KeyDown(kEnter, 0);
    const std::string drawn = PageXml();

    // Another edit adds a stroke that widens the box.
    shape->SetSelected(true);
    // F2 on the selected shape reopens it for editing.
    document.KeyDown(TdtpFreehandShape::kKeyF2, 0);
    ASSERT_TRUE(document.IsEditing(shape));
    Stroke({{150, 150}, {170, 190}, {190, 160}});
    document.KeyDown(kEnter, 0);
    const std::string added = PageXml();
    ASSERT_NE(added, drawn);

    // The first Undo takes back only the added stroke.
    document.Undo();
    EXPECT_EQ(PageXml(), drawn);
    int steps = 0;
    // The steps are counted so that Redo can replay exactly as many.
    for (; document.UndoCount() > 0; ++steps) document.Undo();
    EXPECT_EQ(PageXml(), empty);
    for (int i = 0; i < steps; ++i) document.Redo();
    EXPECT_EQ(PageXml(), drawn);
    document.Redo();
    EXPECT_EQ(PageXml(), added);
    EXPECT_EQ(document.RedoCount(), 0);
}

TEST_F(FreehandTest, ACancelledEditOfADrawingIsUndoneToTheDrawing)
{
    TdtpFreehandShape* shape = StartDrawing(100, 100);
    Stroke({{200, 200}, {217, 233}, {251, 207}});
    document.KeyDown(kEnter, 0);
    const std::string drawn = PageXml();
    shape->SetSelected(true);
    document.KeyDown(TdtpFreehandShape::kKeyF2, 0);
    Stroke({{150, 150}, {170, 190}});
    document.KeyDown(TdtpFreehandShape::kKeyEscape, 0);
    EXPECT_EQ(document.ShapeCount(), 0);
    // Escape during the edit of an existing drawing removed it, and one Undo restores the drawing.
    document.Undo();
    EXPECT_EQ(PageXml(), drawn);
}

TEST_F(FreehandTest, AutoRestartIsWrittenWhenSetAndReadsFalseWhenMissing)
{
    TdtpFreehandShape shape;
    shape.AddPointXY(0, 0);
    shape.AddPointXY(5, 3);
    pugi::xml_document xmlDocument;
    pugi::xml_node node = xmlDocument.append_child("Shape");
    shape.SaveToXml(node);
    // A new shape saves AutoRestart as True.
    EXPECT_EQ(xml::NodeText(xml::FindChild(node, "AutoRestart")), "True");
    TdtpFreehandShape read;
    // Setting false first makes the True read from the XML visible.
    read.SetAutoRestart(false);
    read.LoadFromXml(node);
    EXPECT_TRUE(read.AutoRestart());
    ASSERT_EQ(read.Contours().size(), 1u);
    EXPECT_EQ(read.Contours()[0][1], (TFloatPoint{5, 3}));
    EXPECT_FALSE(read.IsClosed());

    node.remove_child(xml::FindChild(node, "AutoRestart"));
    // Once the element is gone, loading reads False and overrides the True read before.
    read.LoadFromXml(node);
    EXPECT_FALSE(read.AutoRestart());
}

TEST_F(FreehandTest, ADrawnStrokeMatchesCairoStrokingItsPoints)
{
    TdtpFreehandShape* shape = StartDrawing(50, 50);
    // A wavy stroke of a few hundred mouse positions, one pixel apart.
    Press(100, 300);
    for (int x = 101; x < 600; ++x)
        Move(x, 300 + static_cast<int>(std::lround(120 * std::sin(x / 60.0) * std::cos(x / 170.0))));
    Release(600, 300);
    document.KeyDown(kEnter, 0);
    ASSERT_GT(shape->Contours()[0].size(), 80u);
    shape->SetOutlineColor(RGB(20, 40, 160));
    shape->SetOutlineWidth(0.8f);

    // At 300 dpi there are 11.81 dots per millimetre. The matrix scales millimetres to dots and
    // shifts by the 2 mm margin on each side.
    constexpr double kDotsPerMm = 300 / 25.4, kMarginMm = 2;
    const TAffineMatrix m{kDotsPerMm, 0, 0, kDotsPerMm, kMarginMm * kDotsPerMm, kMarginMm * kDotsPerMm};
    const int width = static_cast<int>((shape->DocWidth() + 2 * kMarginMm) * kDotsPerMm);
    const int height = static_cast<int>((shape->DocHeight() + 2 * kMarginMm) * kDotsPerMm);
    shape->SetTransform(m);
    TBitmap32 ours(width, height);
    // Merge mode blends the stroke's antialiased edges over the empty bitmap.
    ours.SetCombineMode(TCombineMode::cmMerge);
    shape->PaintContent(ours, TdtpRenderInfo{});

    const auto output = linepeer::OutputPath("freehand_cairo");
    std::ostringstream job;
    // The peer gets the same contours through the same matrix, and a stroke width of 0.8 mm in
    // dots, about 9.45.
    job << "{\"width\":" << width << ",\"height\":" << height << ",\"output\":\"" << output.string()
        << "\",\"layers\":[{\"contours\":" << linepeer::ContoursJson(shape->Contours(), m)
        << ",\"stroke\":" << 0.8 * kDotsPerMm << ",\"closed\":false,\"rgba\":[20,40,160,255]}]}";
    const auto theirs = linepeer::RunPeer("polygon_cairo.py", job.str(), output);
    // The test skips when the Python peer can't run.
    if (!theirs) GTEST_SKIP() << "pycairo or numpy is missing (scripts/deps.sh installs python3-cairo)";
    linepeer::ExpectClose(ours, *theirs, "freehand stroke");
}

}  // namespace
