// The line shape: its end points and box, the outline of its heads (exact vertices and Shapely checks),
// its fill rule, handles, XML and undo.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/dtpEffectShape.h"
#include "engine/dtpHandles.h"
#include "engine/shapes/dtpLineShape.h"
#include "platform/Canvas.h"
#include "platform/XmlHelper.h"
#include "tests/engine/MouseTestSupport.h"
#include "tests/platform/PeerScript.h"

namespace {

std::unique_ptr<TdtpLineShape> MakeLine(TFloatPoint a, TFloatPoint b)
{
    // Sets end 0 and then end 1 on a default line; the tests read the box, fractions and contours
    // that follow from these two ends.
    auto line = std::make_unique<TdtpLineShape>();
    line->SetLinePoint(0, a);
    line->SetLinePoint(1, b);
    return line;
}

// Compares X and Y separately within the tolerance; the default 1e-4 mm allows for
// single-precision rounding, and callers pass 0 where the point must be exact.
void ExpectPoint(TFloatPoint actual, TFloatPoint expected, double tolerance = 1e-4)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

// Serialises the shape under a "Shape" node to text, so a saved and a reloaded shape can be
// compared byte for byte.
std::string ShapeXml(const TdtpShape& shape)
{
    pugi::xml_document document;
    shape.SaveToXml(document.append_child("Shape"));
    return xml::SaveDocument(document);
}

class LineShapeTest : public ::testing::Test {
protected:
    // Units are set up once for the whole suite, before any test builds a shape.
    static void SetUpTestSuite() { InitializeUnits(); }
};

TEST_F(LineShapeTest, AHorizontalLineGetsABoxOneMillimetreHigh)
{
    // A 50 mm flat line: its height is the 1 mm minimum, and the fractions (0, 0) and (1, 0) put
    // both ends on the top edge of that box.
    auto line = MakeLine({10, 20}, {60, 20});
    EXPECT_FLOAT_EQ(line->DocLeft(), 10);
    EXPECT_FLOAT_EQ(line->DocTop(), 20);
    EXPECT_FLOAT_EQ(line->DocWidth(), 50);
    EXPECT_FLOAT_EQ(line->DocHeight(), 1);
    EXPECT_EQ(line->LineFractions(), (std::vector<TFloatPoint>{{0, 0}, {1, 0}}));
    EXPECT_FLOAT_EQ(line->DocAngle(), 0);
}

// Ends set through an earlier box come back through float fractions a few bits off; the box must still be
// the 1 mm minimum on the flat axis, with the points on its edge.
TEST_F(LineShapeTest, EndsSetThroughAnEarlierBoxStillGiveTheOneMillimetreMinimum)
{
    // Horizontal says which axis is flat: the height is checked for horizontal ends and the width
    // for vertical ones.
    struct TCase {
        TFloatPoint A, B;
        bool Horizontal;
    };
    for (const TCase& c :
         {TCase{{20, 30}, {30, 30}, true}, TCase{{30, 20}, {30, 30}, false},
          TCase{{0.3f, 77.7f}, {91.1f, 77.7f}, true}, TCase{{13.3f, 0.7f}, {13.3f, 99.9f}, false}}) {
        TdtpLineShape line;
        // The earlier 100 x 100 box comes first, so the new ends pass through fractions of it
        // before the box is rebuilt around them.
        line.SetDocBounds(0, 0, 100, 100);
        line.SetLinePoint(0, c.A);
        line.SetLinePoint(1, c.B);
        const float flat = c.Horizontal ? line.DocHeight() : line.DocWidth();
        EXPECT_FLOAT_EQ(flat, 1) << c.A.X << "," << c.A.Y;
        // Each fraction on the flat axis must be exactly zero, not merely near it, so both ends
        // sit on the box edge.
        for (const TFloatPoint fraction : line.LineFractions())
            EXPECT_EQ(c.Horizontal ? fraction.Y : fraction.X, 0.0f);
        ExpectPoint(line.GetLinePoint(0), c.A);
        ExpectPoint(line.GetLinePoint(1), c.B);
    }
}

TEST_F(LineShapeTest, ExactVerticesOfSquareEndsAndArrowHeads)
{
    // Contours are in shape coordinates for the line from (10, 20) to (50 mm further along x). The
    // body runs from x = 0 to 50 at y = ±0.5 for the 1 mm width, and heads use the default 7 mm
    // length. A 5 mm wide arrow has its base at 7 and 43 with half-width 2.5, and a diamond's
    // widest point is halfway, at 3.5 and 46.5.
    struct Case {
        TdtpArrowStyle Style;
        float Width;
        std::vector<TFloatPoint> Contour;
    } const cases[] = {
        {asNoArrow, 5, {{0, 0.5f}, {0, -0.5f}, {50, -0.5f}, {50, 0.5f}}},
        // A head no wider than the line is a square end, whatever its style.
        {asArrow, 1, {{0, 0.5f}, {0, -0.5f}, {50, -0.5f}, {50, 0.5f}}},
        {asOval, 0.5f, {{0, 0.5f}, {0, -0.5f}, {50, -0.5f}, {50, 0.5f}}},
        {asStealthArrow, 1, {{0, 0.5f}, {0, -0.5f}, {50, -0.5f}, {50, 0.5f}}},
        {asArrow,
         5,
         {{7, 0.5f},
          {7, 2.5f},
          {0, 0},
          {7, -2.5f},
          {7, -0.5f},
          {43, -0.5f},
          {43, -2.5f},
          {50, 0},
          {43, 2.5f},
          {43, 0.5f}}},
        {asDiamond,
         5,
         {{7, 0.5f},
          {3.5f, 2.5f},
          {0, 0},
          {3.5f, -2.5f},
          {7, -0.5f},
          {43, -0.5f},
          {46.5f, -2.5f},
          {50, 0},
          {46.5f, 2.5f},
          {43, 0.5f}}},
    };
    for (const Case& c : cases) {
        // Labels every failure with the style name and head width, since the loop runs all cases
        // in one test.
        SCOPED_TRACE(testing::Message() << ArrowStyleNames[c.Style] << " " << c.Width);
        auto line = MakeLine({10, 20}, {60, 20});
        for (int i = 0; i < 2; ++i) {
            line->GetArrow(i)->SetStyle(c.Style);
            line->GetArrow(i)->SetWidth(c.Width);
        }
        // Contours are read only after BuildPoints; the setters above are not relied on to rebuild
        // them.
        line->BuildPoints();
        ASSERT_EQ(line->Contours().size(), 1u);
        const ArrayOfFPoint& contour = line->Contours()[0];
        // The vertex count is checked first, so the index loop below cannot read past either list.
        ASSERT_EQ(contour.size(), c.Contour.size());
        for (size_t i = 0; i < contour.size(); ++i) ExpectPoint(contour[i], c.Contour[i], 1e-5);
    }
}

TEST_F(LineShapeTest, HeadsAreAtMostSevenTenthsOfTheLine)
{
    // The line is 5 mm long, but only end 1 gets a head, with its default 7 mm length.
    auto line = MakeLine({0, 0}, {5, 0});
    line->Arrow1().SetStyle(asArrow);
    line->BuildPoints();
    const ArrayOfFPoint& contour = line->Contours()[0];
    // Seven vertices: two for the square end at 0, then five for the head. The 7 mm length is
    // clamped to 0.7 x 5 = 3.5 mm, so the base sits at 5 - 3.5 = 1.5.
    ASSERT_EQ(contour.size(), 7u);
    // Square end at 0, then the head at 5 with its base 3.5 mm back.
    ExpectPoint(contour[2], {1.5f, -0.5f});
    ExpectPoint(contour[3], {1.5f, -2.5f});
    ExpectPoint(contour[4], {5, 0});
}

TEST_F(LineShapeTest, CoincidingEndsDrawNothing)
{
    auto line = MakeLine({10, 10}, {30, 10});
    line->BuildPoints();
    // The same line with distinct ends is not empty, so the later IsEmpty comes from the ends
    // meeting and not from an unbuilt shape.
    ASSERT_FALSE(line->IsEmpty());
    line->SetLinePoint(1, {10, 10});
    line->BuildPoints();
    EXPECT_TRUE(line->IsEmpty());
}

TEST_F(LineShapeTest, ReversedCornersRunFromTheFirstCornerToTheSecond)
{
    // Each rectangle is given corner first: whichever order its coordinates take, its first corner
    // becomes end 0 and its second becomes end 1.
    struct Case {
        TFloatRect Rect;
        TFloatPoint First, Second;
    } const cases[] = {
        {{10, 20, 60, 40}, {10, 20}, {60, 40}},
        {{60, 20, 10, 40}, {60, 20}, {10, 40}},
        {{10, 40, 60, 20}, {10, 40}, {60, 20}},
        {{60, 40, 10, 20}, {60, 40}, {10, 20}},
    };
    for (const Case& c : cases) {
        TdtpLineShape line;
        line.SetDocRect(c.Rect);
        ExpectPoint(line.GetLinePoint(0), c.First);
        ExpectPoint(line.GetLinePoint(1), c.Second);
    }
}

TEST_F(LineShapeTest, TurningMovesTheEndsAboutTheBoxCorner)
{
    auto line = MakeLine({5, 5}, {15, 5});
    // The turn is applied to the ends and the angle reads back 0. End 1 at (15, 5) turns 90
    // degrees about the corner (5, 5) to (5, -5). The new box is 1 mm wide, the minimum, and 10 mm
    // high.
    line->SetDocAngle(90);
    EXPECT_FLOAT_EQ(line->DocAngle(), 0);
    ExpectPoint(line->GetLinePoint(0), {5, 5}, 0);
    ExpectPoint(line->GetLinePoint(1), {5, -5}, 0);
    EXPECT_FLOAT_EQ(line->DocLeft(), 5);
    EXPECT_FLOAT_EQ(line->DocTop(), -5);
    EXPECT_FLOAT_EQ(line->DocWidth(), 1);
    EXPECT_FLOAT_EQ(line->DocHeight(), 10);
    // Clockwise by 45 degrees about the new corner (5, -5).
    line->SetDocAngle(-45);
    // d is about 7.071, the leg of the 10 mm line turned 45 degrees, so end 0 moves from (5, 5) to
    // (5 - d, -5 + d).
    const float d = static_cast<float>(10 / std::sqrt(2.0));
    ExpectPoint(line->GetLinePoint(0), {5 - d, -5 + d});
    ExpectPoint(line->GetLinePoint(1), {5, -5});
}

TEST_F(LineShapeTest, SizesThatAreNoLengthAreZero)
{
    TdtpLineShape line;
    // Before each bad value a valid 3 is set, so a setter that ignored the bad value would read
    // back 3 and fail.
    for (const float bad : {-1.0f, NAN, INFINITY, -INFINITY}) {
        line.Arrow0().SetWidth(3);
        line.Arrow0().SetWidth(bad);
        EXPECT_EQ(line.Arrow0().Width(), 0);
        line.Arrow0().SetLength(3);
        line.Arrow0().SetLength(bad);
        EXPECT_EQ(line.Arrow0().Length(), 0);
        line.SetLineWidth(3);
        line.SetLineWidth(bad);
        EXPECT_EQ(line.LineWidth(), 0);
    }
    // Read from a file, such values are 0 as well; the heads then build without dividing by them.
    const std::string text =
        "<Shape><ClassName>TdtpLineShape</ClassName><Arrow0><Style>OpenArrow</Style><Width>-4</Width>"
        "<Length>nan</Length></Arrow0><Arrow1><Style>StealthArrow</Style><Width>4</Width><Length>-inf</"
        "Length>"
        "</Arrow1><Points><Point><X>0</X><Y>0</Y></Point><Point><X>20</X><Y>1e300</Y></Point></Points>"
        "<LineWidth>-1</LineWidth></Shape>";
    pugi::xml_document document;
    // The bytes are parsed into the document; the last argument names the source in any parse
    // error.
    xml::LoadDocument(document, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, "bad xml");
    TdtpLineShape read;
    read.LoadFromXml(document.document_element());
    EXPECT_EQ(read.Arrow0().Width(), 0);
    EXPECT_EQ(read.Arrow0().Length(), 0);
    EXPECT_EQ(read.Arrow1().Length(), 0);
    EXPECT_EQ(read.LineWidth(), 0);
    ExpectPoint(read.GetLinePoint(1), {20, 0});
    // With zero widths and lengths, every vertex must still be finite after building, which the
    // loop checks coordinate by coordinate.
    read.BuildPoints();
    for (const TFloatPoint p : read.Contours()[0]) {
        EXPECT_TRUE(std::isfinite(p.X));
        EXPECT_TRUE(std::isfinite(p.Y));
    }
}

TEST_F(LineShapeTest, SaveAndReloadKeepTheEndsAndTheHeads)
{
    auto line = MakeLine({12.5f, 40.25f}, {3, 7});
    line->Arrow0().SetStyle(asStealthArrow);
    line->Arrow1().SetStyle(asOval);
    line->Arrow1().SetWidth(6);
    line->Arrow1().SetLength(4);
    line->SetLineWidth(0.75f);
    // Captured before the reload, so the re-saved XML below can be compared with the first save as
    // text.
    const std::string written = ShapeXml(*line);

    pugi::xml_document document;
    line->SaveToXml(document.append_child("Shape"));
    const pugi::xml_node node = document.document_element();
    // The style is written by name, "Oval", not by number, which is what
    // AnUnknownStyleNameChangesNothing relies on when reading.
    EXPECT_EQ(xml::NodeText(xml::FindChild(xml::FindChild(node, "Arrow1"), "Style")), "Oval");
    // CreateFromXml picks the class from the node, and the dynamic_cast confirms it built a line
    // shape.
    std::unique_ptr<TdtpShape> read = TdtpShape::CreateFromXml(node);
    auto* readLine = dynamic_cast<TdtpLineShape*>(read.get());
    ASSERT_NE(readLine, nullptr);
    ExpectPoint(readLine->GetLinePoint(0), {12.5f, 40.25f});
    ExpectPoint(readLine->GetLinePoint(1), {3, 7});
    EXPECT_EQ(readLine->Arrow0().Style(), asStealthArrow);
    EXPECT_EQ(readLine->Arrow1().Width(), 6);
    EXPECT_EQ(readLine->Arrow1().Length(), 4);
    EXPECT_EQ(readLine->LineWidth(), 0.75f);
    EXPECT_EQ(ShapeXml(*readLine), written);

    // A default line reads back with its body and heads' sizes.
    TdtpLineShape plain;
    pugi::xml_document plainDocument;
    plain.SaveToXml(plainDocument.append_child("Shape"));
    TdtpLineShape plainBack;
    plainBack.LoadFromXml(plainDocument.document_element());
    // Default sizes of 1 mm for the body and 5 by 7 mm for the heads survive a save and load with
    // no values set.
    EXPECT_EQ(plainBack.LineWidth(), 1.0f);
    EXPECT_EQ(plainBack.Arrow0().Width(), 5.0f);
    EXPECT_EQ(plainBack.Arrow1().Length(), 7.0f);
    EXPECT_EQ(ShapeXml(plainBack), ShapeXml(plain));
}

TEST_F(LineShapeTest, AnUnknownStyleNameChangesNothing)
{
    // Names that differ by case, a trailing space, an unknown word or emptiness all leave the
    // style as Diamond.
    for (const char* name : {"arrow", "Arrow ", "Wedge", ""}) {
        TdtpLineShape line;
        line.Arrow0().SetStyle(asDiamond);
        pugi::xml_document document;
        pugi::xml_node node = document.append_child("Arrow0");
        xml::AddString(node, "Style", name);
        xml::AddFloat(node, "Width", 4);
        xml::AddFloat(node, "Length", 6);
        line.Arrow0().LoadFromXml(node);
        EXPECT_EQ(line.Arrow0().Style(), asDiamond) << name;
        // The width in the same node still loads, so an unknown style skips only the style and not
        // the rest of the node.
        EXPECT_EQ(line.Arrow0().Width(), 4);
        // The property path and the XML path both reject these names.
        line.SetPropertyByName("Arrow0Style", name);
        EXPECT_EQ(line.Arrow0().Style(), asDiamond) << name;
    }
}

TEST_F(LineShapeTest, EndsKeepTheirPlaceInsideARotatedGroup)
{
    auto group = std::make_unique<TdtpGroupShape>();
    group->SetDocBounds(20, 30, 80, 60);
    auto line = MakeLine({12, 8}, {70, 45});
    line->Arrow1().SetStyle(asArrow);
    group->AddShape(std::move(line));
    // The group is turned after the line is added. After the reload, the line's ends read back as
    // set while the group keeps its 35 degrees.
    group->SetDocAngle(35);
    pugi::xml_document document;
    group->SaveToXml(document.append_child("Shape"));
    std::unique_ptr<TdtpShape> read = TdtpShape::CreateFromXml(document.document_element());
    ASSERT_EQ(read->ShapeCount(), 1);
    EXPECT_FLOAT_EQ(read->DocAngle(), 35);
    auto* readLine = dynamic_cast<TdtpLineShape*>(read->GetShape(0));
    ASSERT_NE(readLine, nullptr);
    ExpectPoint(readLine->GetLinePoint(0), {12, 8});
    ExpectPoint(readLine->GetLinePoint(1), {70, 45});
    EXPECT_EQ(readLine->Arrow1().Style(), asArrow);
}

// Every style with its two heads alike, on a slanted line, at 300 dpi.
TEST_F(LineShapeTest, ShapelyFindsEveryHeadValidSymmetricAndTheOpenOnesInsideTheArrow)
{
    std::ostringstream job;
    job.precision(9);
    // The job holds the axis, one outline per style name in document millimetres, and the pairs
    // whose first outline must lie inside the second.
    job << "{\"axis\":[[10,20],[45,38]],\"outlines\":{";
    // Styles from asNoArrow to asOval give the six outlines that the count at the end expects.
    for (int style = asNoArrow; style <= asOval; ++style) {
        auto line = MakeLine({10, 20}, {45, 38});
        line->SetLineWidth(1.2f);
        for (int i = 0; i < 2; ++i) line->GetArrow(i)->SetStyle(static_cast<TdtpArrowStyle>(style));
        constexpr double kDpm = 300 / 25.4;
        // A 300 dpi scale with no offset; ShapeToDoc below maps each vertex back to millimetres
        // for the script.
        line->SetTransform({kDpm, 0, 0, kDpm, 0, 0});
        line->BuildPoints();
        ASSERT_EQ(line->Contours().size(), 1u);
        job << (style ? "," : "") << "\"" << ArrowStyleNames[style] << "\":[";
        const ArrayOfFPoint& contour = line->Contours()[0];
        for (size_t i = 0; i < contour.size(); ++i) {
            const TFloatPoint p = line->ShapeToDoc(contour[i]);
            job << (i ? "," : "") << "[" << p.X << "," << p.Y << "]";
        }
        job << "]";
    }
    // The open and stealth arrows must each fit inside the plain arrow's outline.
    job << "},\"inside\":[[\"OpenArrow\",\"Arrow\"],[\"StealthArrow\",\"Arrow\"]]}";
    const std::optional<std::string> result = peers::Run("line_shapely.py", job.str());
    // Without the script's library the test is skipped rather than failed.
    if (!result) GTEST_SKIP() << "Shapely is missing (scripts/deps.sh installs python3-shapely)";
    std::istringstream lines(*result);
    std::string kind, name, outer;
    int outlines = 0, insides = 0;
    // Each reply line begins with its kind: "outline" lines carry name, validity, area and
    // asymmetry, and the others carry name, outer outline and an inside flag.
    while (lines >> kind) {
        if (kind == "outline") {
            int valid = 0;
            double area = 0, asymmetry = 0;
            lines >> name >> valid >> area >> asymmetry;
            EXPECT_EQ(valid, 1) << name;
            // The axis is sqrt(35² + 18²), about 39.4 mm long, so a 1.2 mm body alone has more
            // than 39 x 1.2 in area.
            EXPECT_GT(area, 39 * 1.2) << name;
            // Vertices are single-precision millimetres.
            EXPECT_LT(asymmetry, 1e-4) << name;
            ++outlines;
        } else {
            int inside = 0;
            lines >> name >> outer >> inside;
            EXPECT_EQ(inside, 1) << name << " in " << outer;
            ++insides;
        }
    }
    // The counts catch a script that answered for fewer outlines or pairs than were sent.
    EXPECT_EQ(outlines, 6);
    EXPECT_EQ(insides, 2);
}

TEST_F(LineShapeTest, FillsAndHitTestsWithTheNonZeroRule)
{
    // Two 7 mm heads on an 8 mm line overlap; the even-odd rule would leave a hole where they do.
    auto line = MakeLine({2, 5}, {10, 5});
    line->Arrow0().SetStyle(asArrow);
    line->Arrow1().SetStyle(asArrow);
    // The winding rule keeps overlapping head areas filled instead of cancelling them.
    EXPECT_EQ(line->FillRule(), TPolyFillMode::pfWinding);
    constexpr double kDpm = 300 / 25.4;
    // The offset puts the box's top-left corner (2, 5) mm at its page place, so pixels are read in
    // page millimetres.
    line->SetTransform({kDpm, 0, 0, kDpm, 2 * kDpm, 5 * kDpm});
    TBitmap32 bitmap(static_cast<int>(12 * kDpm), static_cast<int>(10 * kDpm));
    line->PaintContent(bitmap, TdtpRenderInfo{});
    const int cx = static_cast<int>(6 * kDpm), cy = static_cast<int>(5 * kDpm);
    // The centre of the line, where both heads overlap, must be fully opaque.
    EXPECT_EQ(AlphaComponent(bitmap.Pixel(cx, cy)), 255);
    EXPECT_EQ(AlphaComponent(bitmap.Pixel(cx, cy - static_cast<int>(1.5 * kDpm))), 255);

    // Where the heads do not overlap, the non-zero fill gives the even-odd pixels.
    for (int style = asNoArrow; style <= asOval; ++style) {
        // A 38 by 17 mm line, long enough that its two default heads cannot meet.
        auto longLine = MakeLine({2, 5}, {40, 22});
        for (int i = 0; i < 2; ++i) longLine->GetArrow(i)->SetStyle(static_cast<TdtpArrowStyle>(style));
        longLine->SetTransform({kDpm, 0, 0, kDpm, 3 * kDpm, 3 * kDpm});
        TBitmap32 ours(static_cast<int>(45 * kDpm), static_cast<int>(25 * kDpm));
        longLine->PaintContent(ours, TdtpRenderInfo{});
        TBitmap32 evenOdd(ours.Width(), ours.Height());
        // The same polygon filled with the even-odd rule into a second bitmap of the same size.
        PolyPolygonFS(evenOdd, longLine->FillPolygon()->Lines, Color32(longLine->FillColor()),
                      TPolyFillMode::pfAlternate);
        int differ = 0;
        for (int y = 0; y < ours.Height(); ++y)
            for (int x = 0; x < ours.Width(); ++x) differ += ours.Pixel(x, y) != evenOdd.Pixel(x, y);
        EXPECT_EQ(differ, 0) << ArrowStyleNames[style];
    }
}

// ---- In a document ----------------------------------------------------------------------------------------

class LineDocumentTest : public MouseTestBase {
protected:
    TdtpLineShape* AddLine(TFloatPoint a, TFloatPoint b)
    {
        // GetShape returns the base type, so the index from AddShape is cast back to a line.
        TdtpLineShape* line = static_cast<TdtpLineShape*>(Page().GetShape(Page().AddShape(MakeLine(a, b))));
        line->SetSelected(true);
        // Clearing the undo list makes the first undo revert a test's own first change and lets
        // UndoCount reach zero.
        document.ClearUndo();
        return line;
    }
    std::string PageXml()
    {
        // The whole page is serialised, so undo snapshots cover the line and anything the page
        // itself holds.
        pugi::xml_document xmlDocument;
        Page().SaveToXml(xmlDocument.append_child("Page"));
        return xml::SaveDocument(xmlDocument);
    }
};

TEST_F(LineDocumentTest, DraggingAnEndMovesThatEndOnlyAndTheBodyMovesBoth)
{
    TdtpLineShape* line = AddLine({10, 10}, {40, 30});
    line->UpdateHandles();
    // A selected line has two handles, one per end, and end 1's handle moves a single point.
    ASSERT_EQ(line->HandlePainter()->HandleCount(), 2);
    EXPECT_EQ(line->HandlePainter()->GetHandle(1)->Kind, kHitSinglePoint);

    // Dragging end 1 from (40, 30) to (50, 45) leaves end 0 where it was.
    Drag(Px(40), Px(30), Px(50), Px(45));
    ExpectPoint(line->GetLinePoint(0), {10, 10});
    ExpectPoint(line->GetLinePoint(1), {50, 45});

    // (30, 27.5) is the midpoint of (10, 10) and (50, 45). Dragging it by (10, -5) moves both
    // ends: (20, 5) and (60, 40).
    Drag(Px(30), Px(27.5), Px(40), Px(22.5));
    ExpectPoint(line->GetLinePoint(0), {20, 5});
    ExpectPoint(line->GetLinePoint(1), {60, 40});

    // The drag starts on end 0's new place, (20, 5), so only that end moves.
    Drag(Px(20), Px(5), Px(70), Px(50));
    ExpectPoint(line->GetLinePoint(0), {70, 50});
    ExpectPoint(line->GetLinePoint(1), {60, 40});
}

TEST_F(LineDocumentTest, UndoAndRedoOfEveryChangeGiveTheSameXml)
{
    TdtpLineShape* line = AddLine({10, 10}, {40, 30});
    // The first state is the page before any change; states[i] is the page after change i.
    std::vector<std::string> states{PageXml()};
    const std::vector<std::function<void()>> changes = {
        // An end dragged past the other one reverses the line.
        [&] { Drag(Px(40), Px(30), Px(5), Px(4)); },
        [&] { line->RotateAroundCenter(30); },
        [&] { line->SetLineWidth(2.5f); },
        [&] { line->Arrow0().SetStyle(asOval); },
        [&] { line->Arrow1().SetStyle(asStealthArrow); },
        [&] { line->Arrow1().SetWidth(9); },
        [&] { line->Arrow1().SetLength(3); },
        [&] {
            const TFloatPoint p = line->GetLinePoint(0);
            Drag(Px(p.X), Px(p.Y), Px(p.X + 12), Px(p.Y + 9));
        },
        [&] { line->SetDocAngle(90); },
        [&] {
            line->SetDocRect({50, 50, 20, 10});
        },
    };
    for (const auto& change : changes) {
        change();
        states.push_back(PageXml());
        // Each change must alter the XML, so no undo step can pass for another.
        ASSERT_NE(states.back(), states[states.size() - 2]) << states.size();
    }
    // Undoing walks back through the states in reverse, one step per change.
    for (size_t i = states.size() - 1; i > 0; --i) {
        document.Undo();
        EXPECT_EQ(PageXml(), states[i - 1]) << "undo to " << i - 1;
    }
    // Zero left after all the undos shows that each change made exactly one undo step.
    EXPECT_EQ(document.UndoCount(), 0);
    // Redo must rebuild each later state in order, identical to the text saved the first time.
    for (size_t i = 1; i < states.size(); ++i) {
        document.Redo();
        EXPECT_EQ(PageXml(), states[i]) << "redo to " << i;
    }
}

TEST_F(LineDocumentTest, TheInsertFrameIsADottedLineBetweenItsCorners)
{
    TBitmap32 bitmap(40, 30);
    // A white background, so any pixel the frame draws shows up as black.
    bitmap.Clear(0xFFFFFFFFu);
    TCanvas canvas(bitmap);
    TdtpOverlayCanvas overlay{canvas, bitmap, {0, 0}, 1};
    TdtpLineShape line;
    line.DrawDragFrame(overlay, {2, 3, 30, 17});
    // The frame is drawn from corner (2, 3) to (30, 17): the start pixel and the midpoint (16, 10)
    // are black, while pixels along the top edge stay white, so no box is drawn.
    EXPECT_EQ(bitmap.Pixel(2, 3), 0xFF000000u);
    EXPECT_EQ(bitmap.Pixel(16, 10), 0xFF000000u);
    EXPECT_EQ(bitmap.Pixel(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.Pixel(29, 3), 0xFFFFFFFFu);
}

}  // namespace
