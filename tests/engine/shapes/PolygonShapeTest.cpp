/*
 * Tests the polygon shape and its preset subclasses: defaults, registration order, the contour
 * builders, point bounds and fitting, resizing, outline curbs, undo records, XML writing and
 * reading, render margins, hit testing and painting. TRecordingShape wraps any shape class to
 * capture its undo records and replay them newest first through SetPropertyByName, the path undo
 * takes. RoundTrip saves a shape into a fresh node and recreates it from the class that node
 * names, so presets come back as their own classes. Each test builds its own shapes; the suite
 * only initializes units once beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Bitmap32.h"
#include "platform/Exceptions.h"
#include "platform/XmlHelper.h"

namespace {

// One undo record: the property's name and the value it held before the change, as text.
struct TUndoEntry {
    std::string Name;
    std::string Value;
};

// Keeps the undo records a shape makes, so a test can give them back the way undo does.
template <class TShape>
class TRecordingShape : public TShape {
public:
    // Overrides the shape's own undo recording; the record kind is dropped and only the name and
    // old value are kept.
    void RecordUndo(int kind, const std::string& name, const std::string& value) override
    {
        Records.push_back({name, value});
    }
    void UndoAll()
    {
        // Moving the records out first means any records the setters make while undoing are
        // dropped by the clear below, not replayed.
        auto records = std::move(Records);
        // Newest first, so when one property changed twice, its oldest value is the one restored
        // last.
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            this->SetPropertyByName(it->Name, it->Value);
        Records.clear();
    }
    std::vector<TUndoEntry> Records;
};

// Collects element children only, skipping text and other nodes, so the count matches the elements
// a writer added.
std::vector<std::string> ElementNames(pugi::xml_node node)
{
    std::vector<std::string> names;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element) names.push_back(child.name());
    return names;
}

bool HasElement(pugi::xml_node node, const char* name)
{
    // An empty pugi node converts to false, so this is true only when FindChild returned a real
    // element.
    return static_cast<bool>(xml::FindChild(node, name));
}

// Writes the shape and reads it back into a new shape of the class its XML names.
std::unique_ptr<TdtpShape> RoundTrip(const TdtpShape& shape, pugi::xml_document& document)
{
    pugi::xml_node node = document.append_child("Shape");
    shape.SaveToXml(node);
    // CreateFromXml picks the class from the node's contents, so a preset comes back as its own
    // class, not as the base polygon.
    return TdtpShape::CreateFromXml(node);
}

template <class T>
T& As(const std::unique_ptr<TdtpShape>& shape)
{
    T* typed = dynamic_cast<T*>(shape.get());
    // Records a test failure when the recreated shape is not a T.
    EXPECT_NE(typed, nullptr);
    return *typed;
}

pugi::xml_node Parse(pugi::xml_document& document, const std::string& text)
{
    // Parses the text into document and returns its root element, ready for CreateFromXml.
    xml::LoadDocument(document, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, "bad xml");
    return document.document_element();
}

// Flattens every contour into one list of (x, y) pairs, so contour breaks do not show in
// comparisons.
std::vector<std::pair<float, float>> Vertices(const TdtpPolygonShape& shape)
{
    std::vector<std::pair<float, float>> v;
    for (const ArrayOfFPoint& c : shape.Contours())
        for (const TFloatPoint p : c) v.emplace_back(p.X, p.Y);
    return v;
}

class PolygonShapeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }
};

}  // namespace

TEST_F(PolygonShapeTest, NewShapeIsABlueBoxWithAHalfMillimetreBlackOutline)
{
    TdtpPolygonShape shape;
    EXPECT_EQ(shape.DocWidth(), 40);
    EXPECT_EQ(shape.DocHeight(), 30);
    EXPECT_EQ(shape.FillAlpha(), 255);
    EXPECT_EQ(Color32(shape.FillColor()), 0xFF0000FFu);  // pure blue as a pixel
    EXPECT_EQ(ColorValue(shape.OutlineColor()), 0u);
    EXPECT_FLOAT_EQ(shape.OutlineWidth(), 0.5f);
    // Curbs are half the outline width: 0.5 / 2 = 0.25 mm on each side.
    EXPECT_FLOAT_EQ(shape.CurbLeft(), 0.25f);
    EXPECT_FLOAT_EQ(shape.CurbBottom(), 0.25f);
    EXPECT_FLOAT_EQ(shape.StippleSize(), 2.0f);
    EXPECT_TRUE(shape.IsClosed() && shape.UseFill() && shape.UseOutline());
    EXPECT_FALSE(shape.UseStipple() || shape.StorePoints());
    // A fresh shape counts as empty, yet it already holds one contour.
    EXPECT_TRUE(shape.IsEmpty());
    EXPECT_EQ(shape.Contours().size(), 1u);
    EXPECT_FALSE(shape.Modified());
}

TEST_F(PolygonShapeTest, PresetsAreRegisteredAfterThePolygonShapeInFileOrder)
{
    const std::vector<std::string> expected = {
        "TdtpPolygonShape",  "TdtpEllipseShape",  "TdtpRectangleShape", "TdtpRoundRectShape",
        "TdtpTriangleShape", "TdtpPentagonShape", "TdtpStarShape",      "TdtpTrapezoidShape",
        "TdtpRhombusShape",  "TdtpSonyShape"};
    const auto& classes = RegisteredShapeClasses();
    // Finds the base polygon class; the presets must follow it directly, in this order.
    auto first = std::find_if(classes.begin(), classes.end(),
                              [](const TShapeClassHolder& h) { return h.ClassName == "TdtpPolygonShape"; });
    ASSERT_NE(first, classes.end());
    // Needs at least ten entries from the base class on, so first[i] stays in range.
    ASSERT_GE(classes.end() - first, static_cast<long>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(first[i].ClassName, expected[i]);
        // Each registered factory must build its own class, not just carry the matching name.
        EXPECT_EQ(first[i].Create()->ClassName(), expected[i]);
    }
}

TEST_F(PolygonShapeTest, QuarterCircleStepsFollowTheArcLength)
{
    // Radius chosen so that the arc length (pi / 2 x radius) lands on each boundary.
    const double k = 2 / std::numbers::pi;
    // (Radii a hair off each boundary: a float radius cannot hit an arc length exactly.)
    const struct {
        double radius;
        int n;
    } cases[] = {{0, 1},         {0.499 * k, 1}, {0.501 * k, 2},    {2.999 * k, 2},   {3.001 * k, 3},
                 {6.999 * k, 3}, {7.001 * k, 2}, {99.99 * k, 20},   {100.01 * k, 11}, {1000 * k, 100},
                 {-5, 1},        {NAN, 1},       {INFINITY, 100000}};
    // Steps come from the arc length pi / 2 x r: below 0.5 one step, below 3 two, below 7 three.
    // Just past 7 the count drops to 2, and just past 100 it goes from 20 to 11. It reaches 100 at
    // arc length 1000 and 100000 for an infinite radius. Zero, negative and NaN radii all give one
    // step.
    for (const auto& c : cases) {
        ArrayOfFPoint points;
        int n = -1;
        // n starts at -1, so the test shows that the call always writes it.
        BuildQuarterCircle(points, n, static_cast<float>(c.radius));
        EXPECT_EQ(n, c.n) << "radius " << c.radius;
        // n steps give n + 1 points, running from (1, 0) to (0, 1) on the unit circle.
        ASSERT_EQ(points.size(), static_cast<size_t>(n) + 1);
        EXPECT_EQ(points.front().X, 1);
        EXPECT_EQ(points.front().Y, 0);
        EXPECT_EQ(points.back().X, 0);
        EXPECT_EQ(points.back().Y, 1);
        for (const TFloatPoint p : points) EXPECT_NEAR(std::hypot(p.X, p.Y), 1.0, 1e-6);
    }
}

TEST_F(PolygonShapeTest, RectAndRoundRectContoursRunClockwiseFromTheTopLeft)
{
    ArrayOfArrayOfFPoint contours(1);
    // Origin (1, 2) with width 10 and height 5 puts the third vertex at the opposite corner, (11,
    // 7).
    AddRectContour(contours, 1, 2, 10, 5);
    ASSERT_EQ(contours[0].size(), 4u);
    EXPECT_EQ(contours[0][2].X, 11);
    EXPECT_EQ(contours[0][2].Y, 7);

    contours.emplace_back();
    // Radius 4 x scale 2 = 8: arc 12.6 gives 3 steps, so 4 corners of 4 points.
    AddRoundRectContour(contours, 0, 0, 20, 10, 4, 3, 2);
    const ArrayOfFPoint& c = contours[1];
    ASSERT_EQ(c.size(), 16u);
    // Each corner holds n + 1 = 4 points: index corner x 4 starts an arc and corner x 4 + 3 ends
    // it. With radii 4 by 3, the top-left arc runs from (0, 3) to (4, 0).
    const std::pair<float, float> expected[] = {{0, 3},  {4, 0},   {16, 0}, {20, 3},
                                                {20, 7}, {16, 10}, {4, 10}, {0, 7}};
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_NEAR(c[corner * 4].X, expected[corner * 2].first, 1e-5);
        EXPECT_NEAR(c[corner * 4].Y, expected[corner * 2].second, 1e-5);
        EXPECT_NEAR(c[corner * 4 + 3].X, expected[corner * 2 + 1].first, 1e-5);
        EXPECT_NEAR(c[corner * 4 + 3].Y, expected[corner * 2 + 1].second, 1e-5);
    }
}

TEST_F(PolygonShapeTest, PointBoundsStartAtTheFirstVertexOrAtTheOrigin)
{
    TdtpPolygonShape shape;
    // With no points, the bounds are zero-sized at the origin.
    EXPECT_EQ(shape.GetPointBounds().Right, 0);
    shape.AddPointXY(5, 6);
    shape.AddPointXY(9, 4);
    // Bounds start from the first vertex, so (5, 6) and (9, 4) span exactly 5 to 9 across and 4 to
    // 6 down, without the origin.
    TFloatRect b = shape.GetPointBounds();
    EXPECT_EQ(b.Left, 5);
    EXPECT_EQ(b.Top, 4);
    EXPECT_EQ(b.Right, 9);
    EXPECT_EQ(b.Bottom, 6);

    TdtpPolygonShape second;  // first contour empty: the bounds include (0, 0)
    // The following point goes into this new second contour.
    second.NewContour();
    second.AddPointXY(5, 6);
    b = second.GetPointBounds();
    EXPECT_EQ(b.Left, 0);
    EXPECT_EQ(b.Top, 0);
    EXPECT_EQ(b.Right, 5);
    EXPECT_EQ(b.Bottom, 6);
    EXPECT_FALSE(second.IsEmpty());
}

TEST_F(PolygonShapeTest, FitPointsToRectScalesOnlyWhenBothSidesHaveExtent)
{
    TdtpPolygonShape shape;
    shape.AddPointXY(2, 2);
    shape.AddPointXY(4, 6);
    // The rect here is left, top, right, bottom: the points' span (2, 2) to (4, 6) maps onto (10,
    // 20) to (30, 60).
    shape.FitPointsToRect({10, 20, 30, 60});
    EXPECT_EQ(Vertices(shape), (std::vector<std::pair<float, float>>{{10, 20}, {30, 60}}));

    TdtpPolygonShape line;  // all on one X: moved, not scaled
    line.AddPointXY(3, 1);
    line.AddPointXY(3, 5);
    // With zero X extent, the points are only moved so their top-left meets (10, 20): (3, 1) and
    // (3, 5) become (10, 20) and (10, 24).
    line.FitPointsToRect({10, 20, 30, 60});
    EXPECT_EQ(Vertices(line), (std::vector<std::pair<float, float>>{{10, 20}, {10, 24}}));
}

TEST_F(PolygonShapeTest, ResizingScalesStoredPointsAndRegeneratesPresets)
{
    TdtpPolygonShape shape;
    shape.SetStorePoints(true);
    shape.AddPointXY(10, 10);
    shape.AddPointXY(40, 30);
    // Stored points scale by the size ratio: 40 x 30 to 80 x 15 is x2 across and x0.5 down, so
    // (10, 10) becomes (20, 5) and (40, 30) becomes (80, 15).
    shape.SetDocSize(80, 15);
    EXPECT_EQ(Vertices(shape), (std::vector<std::pair<float, float>>{{20, 5}, {80, 15}}));
    shape.SetDocSize(0, 15);
    shape.SetDocSize(40, 15);  // from a zero width: points untouched
    EXPECT_EQ(Vertices(shape), (std::vector<std::pair<float, float>>{{20, 5}, {80, 15}}));

    TdtpRectangleShape rectangle;
    // A preset rebuilds its contour from the box instead, running (0, 0), (0, 20), (10, 20), (10,
    // 0).
    rectangle.SetDocSize(10, 20);
    EXPECT_EQ(Vertices(rectangle),
              (std::vector<std::pair<float, float>>{{0, 0}, {0, 20}, {10, 20}, {10, 0}}));
}

TEST_F(PolygonShapeTest, OutlineWidthSetsCurbsOfAtLeastATenthMillimetre)
{
    const struct {
        float width;
        float curb;
    } cases[] = {{0.1f, 0.1f}, {0, 0.1f}, {3, 1.5f}, {-2, 0.1f}};
    // The curb is half the width but never below 0.1: a width of 3 gives 1.5, while widths of 0.1,
    // 0 and -2 all give 0.1.
    for (const auto& c : cases) {
        TdtpPolygonShape shape;
        shape.SetOutlineWidth(c.width);
        EXPECT_FLOAT_EQ(shape.CurbTop(), c.curb) << c.width;
        shape.AddPointXY(0, 0);
        shape.AddPointXY(10, 0);
        shape.AddPointXY(10, 10);
        // An outline polygon is built only when the width is positive.
        shape.BuildPolygons();
        EXPECT_EQ(shape.OutlinePolygon() != nullptr, c.width > 0) << c.width;
    }
}

TEST_F(PolygonShapeTest, DefaultPresetVertices)
{
    using V = std::vector<std::pair<float, float>>;
    const std::pair<std::unique_ptr<TdtpPolygonShape>, V> cases[] = {
        {std::make_unique<TdtpRectangleShape>(), V{{0, 0}, {0, 30}, {40, 30}, {40, 0}}},
        {std::make_unique<TdtpTriangleShape>(), V{{0, 29}, {39, 29}, {20, 0}}},
        {std::make_unique<TdtpPentagonShape>(), V{{9, 29}, {31, 29}, {39, 13.5f}, {20, 0}, {0, 14}}},
        {std::make_unique<TdtpTrapezoidShape>(), V{{10, 0}, {30, 0}, {40, 30}, {0, 30}, {10, 0}}},
        {std::make_unique<TdtpRhombusShape>(), V{{10, 0}, {40, 0}, {30, 30}, {0, 30}, {10, 0}}},
        {std::make_unique<TdtpSonyShape>(), V{{0, 0}, {40, 0}, {20, 15}, {0, 30}, {40, 30}, {20, 15}}},
    };
    for (const auto& [shape, vertices] : cases) {
        // Regenerates each preset's contour from the default 40 x 30 box.
        shape->BuildPoints();
        EXPECT_EQ(shape->Contours().size(), 1u) << shape->ClassName();
        EXPECT_EQ(Vertices(*shape), vertices) << shape->ClassName();
    }
    TdtpTriangleShape narrow;
    // At 0.5 mm wide, the triangle's second vertex falls at x = -0.5, left of its box; the margin
    // test below uses the same case.
    narrow.SetDocSize(0.5f, 30);
    EXPECT_EQ(narrow.Contours()[0][1].X, -0.5f);
}

TEST_F(PolygonShapeTest, DefaultStarHasElevenVerticesWithANotchBelowAndAPointAboveTheCentre)
{
    TdtpStarShape star;
    star.BuildPoints();
    const ArrayOfFPoint& c = star.Contours()[0];
    // CornerCount + 1 vertices: 11 for the default 10, and 6 for the 5 set below.
    ASSERT_EQ(c.size(), 11u);
    EXPECT_EQ(c[0].X, 20);
    EXPECT_EQ(c[0].Y, 22);
    EXPECT_EQ(c[5].X, 20);
    EXPECT_EQ(c[5].Y, 1);
    for (const TFloatPoint p : c) {  // whole millimetres
        EXPECT_EQ(p.X, std::trunc(p.X));
        EXPECT_EQ(p.Y, std::trunc(p.Y));
    }
    // Odd count: the last vertex has vertex 0's direction but the other radius factor (straight below).
    star.SetCornerCount(5);
    star.BuildPoints();
    ASSERT_EQ(star.Contours()[0].size(), 6u);
    EXPECT_EQ(star.Contours()[0][5].X, 19);  // a hair below 20, truncated
    EXPECT_EQ(star.Contours()[0][5].Y, 31);  // 16.36 + 15 x 1.0
}

TEST_F(PolygonShapeTest, StarRefusesCornerCountsWithoutAnAngleStep)
{
    TRecordingShape<TdtpStarShape> star;
    // Zero, negative, and one past the maximum are refused: the count stays 10 and no undo record
    // is made.
    for (const int bad : {0, -3, TdtpStarShape::kMaxCornerCount + 1}) {
        star.SetCornerCount(bad);
        EXPECT_EQ(star.CornerCount(), 10) << bad;
    }
    EXPECT_TRUE(star.Records.empty());
    // A single corner is accepted and gives two vertices.
    star.SetCornerCount(1);
    star.BuildPoints();
    EXPECT_EQ(star.Contours()[0].size(), 2u);

    // Read from XML, zero, negative, huge and non-numeric counts all fall back to the default 10,
    // which gives 11 vertices.
    for (const char* count : {"0", "-1", "2000000000", "x"}) {
        pugi::xml_document document;
        const pugi::xml_node node = Parse(document, std::string("<Shape><ClassName>TdtpStarShape</ClassName>"
                                                                "<CornerCount>") +
                                                        count + "</CornerCount></Shape>");
        const std::unique_ptr<TdtpShape> loaded = TdtpShape::CreateFromXml(node);
        EXPECT_EQ(As<TdtpStarShape>(loaded).CornerCount(), 10) << count;
        As<TdtpStarShape>(loaded).BuildPoints();
        EXPECT_EQ(As<TdtpStarShape>(loaded).Contours()[0].size(), 11u);
    }
}

TEST_F(PolygonShapeTest, RoundRectCornerRadiiAreCappedAtHalfTheBox)
{
    const struct {
        float corner;
        bool percent;
        float rx;
    } cases[] = {{50, false, 20}, {5, false, 5}, {30, true, 12}, {80, true, 20}};
    // Absolute corners are capped at half the 40 mm width, so 50 gives 20. Percentages are of the
    // width, so 30% gives 12, and they are capped the same way, so 80% gives 20.
    for (const auto& c : cases) {
        TdtpRoundRectShape shape;
        shape.SetCornerWidth(c.corner);
        shape.SetCornerHeight(5);
        shape.SetCornerPropertiesArePercentage(c.percent);
        shape.BuildPoints();
        // The top-left corner runs from (0, RY) to (RX, 0).
        float rx = 0;
        // The first vertex on y = 0 is the end of the top-left arc, and its x is the horizontal
        // radius.
        for (const TFloatPoint p : shape.Contours()[0])
            if (p.Y == 0) {
                rx = p.X;
                break;
            }
        EXPECT_FLOAT_EQ(rx, c.rx) << c.corner << (c.percent ? "%" : "mm");
    }
    TdtpRoundRectShape fresh;
    // The default corners, 10 and 7.5, are a quarter of the 40 x 30 box.
    EXPECT_FLOAT_EQ(fresh.CornerWidth(), 10);
    EXPECT_FLOAT_EQ(fresh.CornerHeight(), 7.5f);
}

TEST_F(PolygonShapeTest, EllipseVertexCountFollowsTheRenderScale)
{
    TdtpEllipseShape ellipse;
    // 150 dpi expressed as pixels per mm; the ellipse's vertex count follows this scale.
    ellipse.SetTransform({150 / 25.4, 0, 0, 150 / 25.4, 0, 0});
    ellipse.BuildPoints();
    ASSERT_EQ(ellipse.Contours()[0].size(), 936u);  // 4 x 234
    const ArrayOfFPoint& c = ellipse.Contours()[0];
    EXPECT_FLOAT_EQ(c[0].X, 40);
    EXPECT_FLOAT_EQ(c[0].Y, 15);
    // A quarter of the way round, index 234, is the bottom of the vertical axis; the points start
    // at the right, (40, 15), and run towards the bottom.
    EXPECT_NEAR(c[234].X, 20, 1e-4);  // bottom of the vertical axis
    EXPECT_NEAR(c[234].Y, 30, 1e-4);
    // Every point must lie on the ellipse centred at (20, 15) with semi-axes 20 and 15.
    for (const TFloatPoint p : c) EXPECT_NEAR(std::hypot((p.X - 20) / 20, (p.Y - 15) / 15), 1.0, 1e-5);

    ellipse.SetTransform({300 / 25.4, 0, 0, 300 / 25.4, 0, 0});
    ellipse.BuildPoints();
    // Doubling the scale must add vertices.
    EXPECT_GT(ellipse.Contours()[0].size(), 936u);
}

TEST_F(PolygonShapeTest, SettersRecordTheOldValueAndUndoGivesItBack)
{
    TRecordingShape<TdtpStarShape> star;
    star.SetCornerCount(7);
    star.SetCornerX(0.5f);
    star.SetCornerY(0.25f);
    star.SetFillAlpha(10);
    star.SetFillColor(clRed);
    star.SetOutlineColor(clLime);
    star.SetIsClosed(false);
    star.SetOutlineWidth(2);
    star.SetUseFill(false);
    star.SetUseOutline(false);
    star.SetUseStipple(true);  // no undo record
    // Ten records for the ten undoable setters, in call order, each holding the value before its
    // change.
    ASSERT_EQ(star.Records.size(), 10u);
    EXPECT_EQ(star.Records[0].Name, "CornerCount");
    EXPECT_EQ(star.Records[0].Value, "10");
    EXPECT_EQ(star.Records[4].Name, "FillColor");
    // The old fill colour, clBlue, written as a decimal integer (16711680 = 0xFF0000).
    EXPECT_EQ(star.Records[4].Value, "16711680");
    star.SetCornerX(0.5f);  // unchanged: nothing recorded
    EXPECT_EQ(star.Records.size(), 10u);

    // Replays the records newest first, restoring every default; stipple stays on, since nothing
    // recorded it.
    star.UndoAll();
    EXPECT_EQ(star.CornerCount(), 10);
    EXPECT_FLOAT_EQ(star.CornerX(), 1.0f);
    EXPECT_FLOAT_EQ(star.CornerY(), 0.384f);
    EXPECT_EQ(star.FillAlpha(), 255);
    EXPECT_EQ(star.FillColor(), clBlue);
    EXPECT_EQ(star.OutlineColor(), clBlack);
    EXPECT_TRUE(star.IsClosed() && star.UseFill() && star.UseOutline());
    EXPECT_FLOAT_EQ(star.OutlineWidth(), 0.5f);
    EXPECT_TRUE(star.UseStipple());

    TRecordingShape<TdtpRoundRectShape> round;
    round.SetCornerWidth(3);
    round.SetCornerHeight(4);
    round.UndoAll();
    EXPECT_FLOAT_EQ(round.CornerWidth(), 10);
    EXPECT_FLOAT_EQ(round.CornerHeight(), 7.5f);
    // A non-number throws EConvertError; the lower-case name is still matched to CornerWidth.
    EXPECT_THROW(round.SetPropertyByName("cornerwidth", "wide"), EConvertError);
    // A comma is read as the decimal separator here: 2,5 gives 2.5.
    round.SetPropertyByName("cornerwidth", "2,5");
    EXPECT_FLOAT_EQ(round.CornerWidth(), 2.5f);
}

TEST_F(PolygonShapeTest, DocumentUndoAndRedoOfStarAndOutlineChanges)
{
    TdtpDocument document;
    auto owned = std::make_unique<TdtpStarShape>();
    TdtpStarShape& star = *owned;
    // The page owns the star from here; the reference above keeps access to it.
    document.CurrentPage()->AddShape(std::move(owned));
    // Clearing after the add leaves only the setters' entries to count.
    document.ClearUndo();
    star.SetCornerCount(12);
    star.SetCornerY(0.5f);
    star.SetOutlineWidth(3);
    star.SetUseStipple(true);  // not an undoable change
    // Three entries for the three undoable setters; the stipple change adds none.
    ASSERT_EQ(document.UndoCount(), 3);
    while (document.UndoCount() > 0) document.Undo();
    EXPECT_EQ(star.CornerCount(), 10);
    EXPECT_FLOAT_EQ(star.CornerY(), 0.384f);
    EXPECT_FLOAT_EQ(star.OutlineWidth(), 0.5f);
    // Undoing the outline width also restores the curb, half of 0.5.
    EXPECT_FLOAT_EQ(star.CurbRight(), 0.25f);
    EXPECT_TRUE(star.UseStipple());
    while (document.RedoCount() > 0) document.Redo();
    EXPECT_EQ(star.CornerCount(), 12);
    EXPECT_FLOAT_EQ(star.CornerY(), 0.5f);
    EXPECT_FLOAT_EQ(star.OutlineWidth(), 3);
}

TEST_F(PolygonShapeTest, XmlLeavesOutWriterDefaultsAndReadsTheReaderDefaults)
{
    TdtpPolygonShape shape;
    shape.SetFillAlpha(0);
    pugi::xml_document document;
    pugi::xml_node node = document.append_child("Shape");
    shape.SaveToXml(node);
    // Values the writer treats as defaults are left out: fill alpha 0, closed, stipple size 2,
    // points not stored, and so no Polygon element.
    for (const char* absent : {"FillAlpha", "IsClosed", "StippleSize", "StorePoints", "Polygon"})
        EXPECT_FALSE(HasElement(node, absent)) << absent;
    for (const char* present : {"OutlineWidth", "UseFill", "UseOutline", "MasterAlpha"})
        EXPECT_TRUE(HasElement(node, present)) << present;

    // Reading back restores the class's values for whatever was left out, such as closed and
    // stipple size 2.
    const std::unique_ptr<TdtpShape> back = TdtpShape::CreateFromXml(node);
    const auto& loaded = As<TdtpPolygonShape>(back);
    EXPECT_EQ(loaded.FillAlpha(), 0);
    EXPECT_TRUE(loaded.IsClosed());
    EXPECT_FLOAT_EQ(loaded.StippleSize(), 2);
    EXPECT_EQ(Color32(loaded.FillColor()), 0xFF0000FFu);

    // An element with nothing but its class: everything at the reader's defaults, not the class's.
    pugi::xml_document bare;
    const std::unique_ptr<TdtpShape> minimal =
        TdtpShape::CreateFromXml(Parse(bare, "<Shape><ClassName>TdtpRectangleShape</ClassName></Shape>"));
    // A bare element gets the reader's defaults: alpha 0, colour 0, no fill, outline or stipple,
    // width 0, and so the 0.1 mm minimum curb.
    const auto& rect = As<TdtpPolygonShape>(minimal);
    EXPECT_EQ(rect.FillAlpha(), 0);
    EXPECT_EQ(ColorValue(rect.FillColor()), 0u);
    EXPECT_FALSE(rect.UseFill() || rect.UseOutline() || rect.UseStipple());
    EXPECT_EQ(rect.OutlineWidth(), 0);
    EXPECT_FLOAT_EQ(rect.CurbLeft(), 0.1f);
}

TEST_F(PolygonShapeTest, XmlRoundTripKeepsEveryValueIncludingZeros)
{
    TdtpStarShape star;
    star.SetCornerCount(7);
    // Zero corners, alpha, width and stipple size must all survive the trip, unlike a zero
    // coordinate in a stored polygon.
    star.SetCornerX(0);
    star.SetCornerY(0);
    star.SetFillAlpha(128);
    star.SetFillColor(RGB(1, 2, 3));
    star.SetOutlineColor(clWhite);
    star.SetOutlineWidth(0);
    star.SetUseStipple(true);
    star.SetStippleSize(0);
    star.SetIsClosed(false);
    pugi::xml_document document;
    const std::unique_ptr<TdtpShape> back = RoundTrip(star, document);
    const auto& s = As<TdtpStarShape>(back);
    EXPECT_EQ(s.CornerCount(), 7);
    EXPECT_EQ(s.CornerX(), 0);
    EXPECT_EQ(s.CornerY(), 0);
    EXPECT_EQ(s.FillAlpha(), 128);
    EXPECT_EQ(s.FillColor(), RGB(1, 2, 3));
    EXPECT_EQ(s.OutlineColor(), clWhite);
    EXPECT_EQ(s.OutlineWidth(), 0);
    EXPECT_TRUE(s.UseStipple());
    EXPECT_EQ(s.StippleSize(), 0);
    EXPECT_FALSE(s.IsClosed());

    TdtpStarShape plain;  // default corners: read back from missing elements
    pugi::xml_document second;
    const std::unique_ptr<TdtpShape> plainBack = RoundTrip(plain, second);
    // A default corner count is not written, yet it reads back as 10 with CornerY 0.384.
    EXPECT_FALSE(HasElement(second.first_child(), "CornerCount"));
    EXPECT_EQ(As<TdtpStarShape>(plainBack).CornerCount(), 10);
    EXPECT_FLOAT_EQ(As<TdtpStarShape>(plainBack).CornerY(), 0.384f);

    TdtpRoundRectShape round;
    round.SetCornerWidth(0);
    round.SetCornerHeight(33);
    round.SetCornerPropertiesArePercentage(true);
    pugi::xml_document third;
    const std::unique_ptr<TdtpShape> roundBack = RoundTrip(round, third);
    EXPECT_EQ(As<TdtpRoundRectShape>(roundBack).CornerWidth(), 0);
    EXPECT_EQ(As<TdtpRoundRectShape>(roundBack).CornerHeight(), 33);
    EXPECT_TRUE(As<TdtpRoundRectShape>(roundBack).CornerPropertiesArePercentage());
}

TEST_F(PolygonShapeTest, StoredPointsRoundTripContourByContour)
{
    TdtpPolygonShape shape;
    shape.SetStorePoints(true);
    // Three contours result: three points, an empty one from the second NewContour, then (7, 8).
    shape.AddPointXY(0, 0);
    shape.AddPointXY(12.5f, 0);
    shape.AddPointXY(0, -3.25f);
    shape.NewContour();
    shape.NewContour();
    shape.AddPointXY(7, 8);
    pugi::xml_document document;
    const std::unique_ptr<TdtpShape> back = RoundTrip(shape, document);
    // Stored points are written into a Polygon element.
    const pugi::xml_node polygon = xml::FindChild(document.first_child(), "Polygon");
    ASSERT_TRUE(polygon);
    // One child element per contour, the empty contour included.
    EXPECT_EQ(ElementNames(polygon).size(), 3u);
    // A zero coordinate is left out.
    EXPECT_TRUE(ElementNames(polygon.first_child().first_child()).empty());
    const auto& loaded = As<TdtpPolygonShape>(back);
    ASSERT_EQ(loaded.Contours().size(), 3u);
    EXPECT_TRUE(loaded.Contours()[1].empty());
    EXPECT_EQ(Vertices(loaded),
              (std::vector<std::pair<float, float>>{{0, 0}, {12.5f, 0}, {0, -3.25f}, {7, 8}}));

    // Presets never store their points; their contours come from the box.
    TdtpRectangleShape rectangle;
    pugi::xml_document second;
    const std::unique_ptr<TdtpShape> rectBack = RoundTrip(rectangle, second);
    EXPECT_FALSE(HasElement(second.first_child(), "Polygon"));
    // The recreated rectangle rebuilds its four vertices from its box.
    EXPECT_EQ(Vertices(As<TdtpPolygonShape>(rectBack)).size(), 4u);
}

TEST_F(PolygonShapeTest, MarginsCoverPointsOutsideTheBoxAndTheOutline)
{
    TdtpTriangleShape triangle;
    triangle.SetDocSize(0.5f, 30);  // base vertex at x = -0.5
    float l = 0, t = 0, r = 0, b = 0;
    // Each margin is raised to what the shape needs, never lowered below the value passed in.
    triangle.AdjustMargins(l, t, r, b);
    EXPECT_FLOAT_EQ(l, 1.0f);  // 0.5 outside, plus the outline's 0.5
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(b, 0);  // the base lies 1 mm inside: -0.5 is below the 0 passed in
    triangle.SetUseOutline(false);
    l = t = r = b = 0;
    triangle.AdjustMargins(l, t, r, b);
    // Without the outline, only the 0.5 mm the vertex sticks out remains.
    EXPECT_FLOAT_EQ(l, 0.5f);
    EXPECT_FLOAT_EQ(t, 0);
}

TEST_F(PolygonShapeTest, LoadedStarReachingOutOfItsBoxGetsRenderMargins)
{
    pugi::xml_document document;
    // CornerX 2 pushes the star's points well past its 40 x 30 box, so the loaded shape must
    // reserve room above it.
    const std::unique_ptr<TdtpShape> loaded =
        TdtpShape::CreateFromXml(Parse(document,
                                       "<Shape><ClassName>TdtpStarShape</ClassName><DocWidth>40</DocWidth>"
                                       "<DocHeight>30</DocHeight><CornerX>2</CornerX></Shape>"));
    // Points at twice the radius: the top one at 16.36 - 30 = -13.6 mm.
    EXPECT_GE(loaded->RenderMarginTop(), 13);
}

TEST_F(PolygonShapeTest, PointsOfARotatedStarHitOnlyItsArms)
{
    TdtpDocument document;
    // 10 screen pixels per mm, so points 1 mm apart sit 10 pixels apart.
    document.SetScreenDpm(10);
    auto owned = std::make_unique<TdtpStarShape>();
    TdtpStarShape& star = *owned;
    document.CurrentPage()->AddShape(std::move(owned));
    // Bounds (100, 50), 40 x 30, turned by angle 30; each hit below goes through ShapeToScreen, so
    // the turn is applied.
    star.SetDocBoundsAngle(100, 50, 40, 30, 30);
    star.BuildPoints();
    // Maps a shape point to the screen, rounds it to the nearest pixel, and asks PtInShape.
    const auto hit = [&](float x, float y) {
        const TFloatPoint s = star.ShapeToScreen({x, y});
        return star.PtInShape({static_cast<int>(std::lround(s.X)), static_cast<int>(std::lround(s.Y))});
    };
    EXPECT_TRUE(hit(20, 3));    // in the top point
    EXPECT_TRUE(hit(20, 16));   // the centre
    EXPECT_TRUE(hit(30, 12));   // in the upper right point
    EXPECT_TRUE(hit(27, 25));   // in the lower right point
    EXPECT_FALSE(hit(13, 5));   // between the top point and the upper left one
    EXPECT_FALSE(hit(20, 27));  // between the two lower points
    EXPECT_FALSE(hit(1, 29));   // a corner of the box
    // Where the lower right point would be without the rotation.
    const TFloatPoint unturned = star.ShapeToScreen({0, 0});
    // 270 and 250 pixels are 27 and 25 mm at 10 pixels per mm: where the lower-right point would
    // lie, measured from the screen position of the shape's origin, with no turn.
    const TPoint p{static_cast<int>(std::lround(unturned.X + 270)),
                   static_cast<int>(std::lround(unturned.Y + 250))};
    EXPECT_FALSE(star.PtInShape(p));
}

TEST_F(PolygonShapeTest, StippleDrawsAlternatingDashesOfTheStippleSize)
{
    TdtpRectangleShape shape;
    shape.SetDocSize(20, 10);
    shape.SetUseFill(false);
    shape.SetUseOutline(false);
    shape.SetUseStipple(true);
    shape.SetStippleSize(2);  // at 4 px/mm: 8-px dashes, 4 white then 4 black
    // Scale 4 with offset 2.5 puts the left edge through the centre of pixel column 2.
    shape.SetTransform({4, 0, 0, 4, 2.5, 2.5});
    TBitmap32 bitmap(90, 50);
    shape.PaintContent(bitmap, TdtpRenderInfo{});
    // Down the left edge, the first one drawn, from pixel (2, 2).
    std::string pattern;
    for (int y = 2; y < 34; ++y) {
        const TColor32 c = bitmap.Pixel(2, y);
        ASSERT_EQ(AlphaComponent(c), 255) << y;
        // W for a white pixel, B for black, and ? for anything in between.
        pattern += RedComponent(c) == 255 ? 'W' : RedComponent(c) == 0 ? 'B' : '?';
    }
    EXPECT_EQ(pattern, "WWWWBBBBWWWWBBBBWWWWBBBBWWWWBBBB");

    shape.SetStippleSize(0);  // no dashes rather than a pattern that never moves
    TBitmap32 second(90, 50);
    shape.SetTransform({4, 0, 0, 4, 2.5, 2.5});
    shape.PaintContent(second, TdtpRenderInfo{});
    // A pixel on the top edge stays transparent once the stipple size is zero.
    EXPECT_EQ(AlphaComponent(second.Pixel(10, 2)), 0);
}

TEST_F(PolygonShapeTest, ZeroOutlineWidthDrawsAHairlineEdge)
{
    TdtpRectangleShape shape;
    shape.SetDocSize(10, 10);
    shape.SetUseFill(false);
    shape.SetOutlineWidth(0);
    shape.SetOutlineColor(clRed);
    // Scale 2 with offset 4.5 maps the top edge to pixel row 4; column 10 is 2.75 mm along it, row
    // 10 is inside the box, and row 2 is outside.
    shape.SetTransform({2, 0, 0, 2, 4.5, 4.5});
    TBitmap32 bitmap(40, 40);
    shape.PaintContent(bitmap, TdtpRenderInfo{});
    // Opaque pure red as 0xAARRGGBB.
    EXPECT_EQ(bitmap.Pixel(10, 4), 0xFFFF0000u);         // on the top edge
    EXPECT_EQ(AlphaComponent(bitmap.Pixel(10, 10)), 0);  // inside
    EXPECT_EQ(AlphaComponent(bitmap.Pixel(10, 2)), 0);   // outside
}

TEST_F(PolygonShapeTest, RenderedAloneAShapeDrawsItsFillAndOutlineThroughTheRenderer)
{
    TdtpEllipseShape ellipse;
    ellipse.SetOutlineWidth(2);
    // 200 x 150 pixels for the 40 x 30 box, which is 5 pixels per mm, on a transparent background.
    const std::unique_ptr<TBitmap32> bitmap = ellipse.RenderToBitmap(200, 150, dtTransparent, 0);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Pixel(100, 75), 0xFF0000FFu);      // blue inside
    EXPECT_EQ(AlphaComponent(bitmap->Pixel(2, 2)), 0);   // outside, in the box's corner
    // Pixel (100, 2) is 0.4 mm below the box's top, at its middle, on the outline: its colour bits
    // are black and it is nearly opaque.
    EXPECT_EQ(bitmap->Pixel(100, 2) & 0x00FFFFFFu, 0u);  // the black outline at the top
    EXPECT_GT(AlphaComponent(bitmap->Pixel(100, 2)), 200);
}
