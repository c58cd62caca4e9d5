// The sorted list, outline flattening and the layout of text from glyphs of known shape (read from a
// hand-written "Fonts.dat", so no installed face takes part).

#include <gtest/gtest.h>

#include <climits>

#include "engine/text/SortedList.h"
#include "engine/text/dtpTruetypeFonts.h"
#include "platform/Rounding.h"
#include "tests/engine/text/FontTestSupport.h"

namespace {

using namespace fonttest;

// ---- Sorted list ----

struct Number {
    // The only key: NumberList orders, bisects and compares items by it.
    int Value;
};

// A list of owned Number items, ordered ascending by Value through the Compare override. Values()
// copies the current order out so that one assertion can check the whole list.
class NumberList : public TSortedList<Number> {
public:
    // The sign of the difference decides the order: 1 against 3 gives -2, so 1 sorts first.
    int Compare(const Number* a, const Number* b) const override { return a->Value - b->Value; }
    // Wraps v in a new owned Number and returns the index that Add reports, which is the position
    // where the item landed.
    int AddValue(int v) { return Add(std::make_unique<Number>(Number{v})); }
    // Reads the values in index order so the tests can compare them with a literal vector.
    std::vector<int> Values() const
    {
        std::vector<int> values;
        for (int i = 0; i < Count(); ++i) values.push_back(Items(i)->Value);
        return values;
    }
};

TEST(SortedListTest, KeepsItsOrderAndFindsByBisection)
{
    NumberList list;
    int index = -1;
    // An empty list compares nothing, so even a null key is accepted; index becomes 0, the place
    // where an insert would go.
    EXPECT_FALSE(list.Find(nullptr, index));
    EXPECT_EQ(index, 0);
    // The values arrive out of order, and each one goes into its bisected position as it is added.
    for (int v : {3, 1, 2}) list.AddValue(v);
    EXPECT_EQ(list.Values(), (std::vector<int>{1, 2, 3}));
    const Number two{2}, four{4};
    EXPECT_TRUE(list.Find(&two, index));
    EXPECT_EQ(index, 1);
    // 4 is greater than every item, so the reported insertion point is Count(), which is 3.
    EXPECT_FALSE(list.Find(&four, index));
    EXPECT_EQ(index, 3);

    // An equal item goes in front of the one already there.
    const Number* first = list.Items(1);
    // Add returns the new item's index, 1, which is where Find located the earlier 2.
    EXPECT_EQ(list.AddValue(2), 1);
    // The earlier 2 moved back by one place. The pointer taken before the insert still points at
    // it, so the list moved the object rather than copying it.
    EXPECT_EQ(list.Items(2), first);
}

TEST(SortedListTest, UnsortedAppendsFindsTheObjectAndSortsOnRequest)
{
    NumberList list;
    // Turned off before anything is added, so each Add appends in arrival order.
    list.SetSorted(false);
    for (int v : {5, 9, 1, 7, 3, 8, 2, 6, 4, 0}) list.AddValue(v);
    EXPECT_EQ(list.Values(), (std::vector<int>{5, 9, 1, 7, 3, 8, 2, 6, 4, 0}));
    int index = -1;
    // In unsorted mode Find matches the object itself: the pointer taken from index 3 is found at
    // 3.
    EXPECT_TRUE(list.Find(list.Items(3), index));
    EXPECT_EQ(index, 3);
    const Number stranger{7};
    // 7 is present in the list, but this is a different object, so it is not found. The index is
    // set to Count(), 10, the append position.
    EXPECT_FALSE(list.Find(&stranger, index));
    EXPECT_EQ(index, 10);
    // Sort orders the items by Compare and puts the list back into sorted mode.
    list.Sort();
    EXPECT_TRUE(list.Sorted());
    EXPECT_EQ(list.Values(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Without an override the compare event orders the items.
    TSortedList<Number> byEvent;
    // Reversed order (b minus a), so the largest value comes first. The base class has no Compare
    // override, so this callback does the ordering.
    byEvent.OnCompare = [](const Number* a, const Number* b) { return b->Value - a->Value; };
    for (int v : {1, 3, 2}) byEvent.Add(std::make_unique<Number>(Number{v}));
    EXPECT_EQ(byEvent.Items(0)->Value, 3);
    EXPECT_EQ(byEvent.Items(2)->Value, 1);
}

// ---- Outline parsing and flattening ----

TFixedPoint Raw(int32_t x, int32_t y)
{
    // Takes raw 16.16 values as they are, unlike Units, which scales by 65536: Raw(65536, 0) is
    // one unit.
    return {x, y};
}

// Runs the records through ParseGlyphOutline into a fresh polygon and returns only its lines, one
// per contour.
TArrayOfArrayOfFixedPoint Parse(const std::vector<TGlyphContourRecord>& contours)
{
    TFixedPolygon polygon;
    ParseGlyphOutline(contours, polygon);
    return polygon.Lines;
}

TEST(GlyphOutlineParseTest, RecordsBecomeLinesWithYDown)
{
    // One font unit in 16.16.
    const int32_t u = 65536;
    struct Case {
        const char* name;
        std::vector<TGlyphContourRecord> contours;
        TArrayOfArrayOfFixedPoint expected;
    };
    // The records have y up, and every expected y is negated. In the second case the spline (0,0)
    // (10,-20) (20,0) is halved once: the output is the first half's control point (5,-10), the
    // split point (10,-10), the second half's control point (15,-10), and the end. In the fourth
    // case -3 / 2 becomes -1, not -2.
    const Case cases[] = {
        {"equal consecutive line points are added once",
         {{Raw(0, 0), {{grLine, {Raw(u, 0), Raw(u, 0), Raw(u, u), Raw(u, u)}}}}},
         {{Raw(0, 0), Raw(u, 0), Raw(u, -u)}}},
        {"a two-point spline is one segment through its control point",
         {{Raw(0, 0), {{grQSpline, {Raw(10, 20), Raw(20, 0)}}}}},
         {{Raw(0, 0), Raw(5, -10), Raw(10, -10), Raw(15, -10), Raw(20, 0)}}},
        {"between two off-curve points lies their midpoint",
         {{Raw(0, 0), {{grQSpline, {Raw(0, 40), Raw(40, 40), Raw(40, 0)}}}}},
         {{Raw(0, 0), Raw(0, -20), Raw(5, -30), Raw(10, -40), Raw(20, -40), Raw(30, -40), Raw(35, -30),
           Raw(40, -20), Raw(40, 0)}}},
        {"midpoints truncate toward zero",
         {{Raw(0, 0), {{grQSpline, {Raw(-3, -3), Raw(-1, -5)}}}}},
         {{Raw(0, 0), Raw(-1, 1), Raw(-1, 2), Raw(-2, 4), Raw(-1, 5)}}},
        {"each contour starts a line; unknown records are skipped",
         {{Raw(0, 0), {{7, {Raw(9, 9)}}, {grLine, {Raw(u, 0)}}}}, {Raw(5, 5), {}}},
         {{Raw(0, 0), Raw(u, 0)}, {Raw(5, -5)}}},
    };
    // The case name is printed with any mismatch so a failing row can be identified.
    for (const Case& c : cases) EXPECT_EQ(Parse(c.contours), c.expected) << c.name;
}

TEST(GlyphOutlineParseTest, SubdivisionStopsAtTwentyUnitsOfFlatness)
{
    // A straight spline P0 (0,0), P1 (a,0), P2 (2a,0) has flatness a at the first halving.
    const int32_t threshold = 20 * 65536;
    // At a equal to the threshold, the single halving gives 4 points, so a flatness equal to the
    // limit counts as flat. Two raw units more forces each half to be halved again, giving 8
    // points.
    for (const auto& [a, expectedPoints] : {std::pair{threshold, 4}, std::pair{threshold + 2, 8}}) {
        TFixedPolygon polygon;
        FlattenQuadSpline(Raw(0, 0), Raw(a, 0), Raw(2 * a, 0), polygon);
        EXPECT_EQ(polygon.Lines[0].size(), size_t(expectedPoints)) << a;
        // However many halvings take place, the last point is exactly the spline's end.
        EXPECT_EQ(polygon.Lines[0].back(), Raw(2 * a, 0));
    }
    // Extreme coordinates stay defined and end where the spline ends.
    TFixedPolygon polygon;
    // The coordinates sit at both int32 limits, so any sum of two of them exceeds 32 bits. The
    // point bound checks that subdivision still terminates.
    FlattenQuadSpline(Raw(INT32_MIN, INT32_MIN), Raw(INT32_MAX, INT32_MIN), Raw(INT32_MAX, INT32_MAX),
                      polygon);
    EXPECT_EQ(polygon.Lines[0].back(), Raw(INT32_MAX, INT32_MAX));
    EXPECT_LT(polygon.Lines[0].size(), 100000u);
}

TEST(GlyphOutlineParseTest, OrientationFollowsTheSignedArea)
{
    // A glyph with no outline has orientation 0.
    TdtpGlyph glyph(nullptr, u'x');
    EXPECT_EQ(glyph.GetOrientation(), 0);
    glyph.Outline = std::make_unique<TFixedPolygon>();
    // Twice the first line's signed area is 0·0−10·0 + 10·10−10·0 + 10·0−0·10 = +100. The
    // two-point line adds 0, so the total is positive, which gives 1.
    glyph.Outline->Lines = {{Raw(0, 0), Raw(10, 0), Raw(10, 10)}, {Raw(1, 1), Raw(2, 2)}};
    EXPECT_EQ(glyph.GetOrientation(), 1);
    glyph.Outline->Lines = {{Raw(0, 0), Raw(10, 10), Raw(10, 0)}};
    // The same triangle wound the other way gives −100, which gives 2.
    EXPECT_EQ(glyph.GetOrientation(), 2);
    glyph.Outline->Lines = {{Raw(0, 0), Raw(5, 5), Raw(10, 10)}};
    // Collinear points give an area of exactly 0, so the glyph stays undecided.
    EXPECT_EQ(glyph.GetOrientation(), 0);
    // Areas beyond 64 bits keep their sign.
    const TArrayOfFixedPoint huge{Raw(INT32_MIN, INT32_MIN), Raw(INT32_MAX, INT32_MIN),
                                  Raw(INT32_MAX, INT32_MAX), Raw(INT32_MIN, INT32_MAX)};
    // Each square's doubled area is about 2^65, and four of them come to about 2^67, which is
    // beyond int64. The positive sign must still come through as 1.
    glyph.Outline->Lines = {huge, huge, huge, huge};
    EXPECT_EQ(glyph.GetOrientation(), 1);
}

// ---- Layout ----

// "Box": a space (250 units, no outline), "A" a 1000-unit square, "B" a 40-unit square, "C" the A square
// wound the other way.
FontSpec BoxFont(uint8_t style = 0)
{
    // C has the same size and advance as A.
    GlyphSpec c = SquareGlyph(u'C', 1000, 1000);
    // Reversing the points makes C's signed area positive with y down, the opposite of A's.
    std::reverse(c.Lines[0].begin(), c.Lines[0].end());
    // Ascent 800, descent 200, stored reference count 1. The space has advance 250, A has advance
    // 1100, and B has advance 700.
    return {"Box", style, 800,
            200,   1,     {{u' ', 250}, SquareGlyph(u'A', 1100, 1000), SquareGlyph(u'B', 700, 40), c}};
}

// Each test owns a manager, and the font it loads stays owned by that manager while the renderer
// uses it.
class FontLayoutTest : public ::testing::Test {
protected:
    TdtpFont* LoadBox(uint8_t style = 0)
    {
        // Because the font is loaded from the stream first, acquiring it finds the stored entry by
        // name and style, so no installed face is opened.
        Load(manager, FontsDat({BoxFont(style)}));
        return manager.AcquireFont("Box", style, nullptr);
    }
    TdtpFontManager manager;
};

TEST_F(FontLayoutTest, MeasureTextAddsAdvancesAndLetterSpacing)
{
    TdtpFontRenderer renderer(LoadBox());
    // One font unit is Size / 1000 output units, so 1000 units become 10.
    renderer.Size = 10;
    // Adds 0.1 × 1000 = 100 font units of spacing.
    renderer.LetterSpacing = 0.1;
    double width = 0, height = 0;
    renderer.MeasureText(u"AB", width, height);
    // The spacing is counted only between the two glyphs: (1100 + 700 + 100) × 10 / 1000 = 19.
    EXPECT_DOUBLE_EQ(width, (1100 + 700 + 100) * 10 / 1000.0);
    EXPECT_DOUBLE_EQ(height, (800 + 200) * 10 / 1000.0);
    // 800 × 10 / 1000 = 8.
    EXPECT_DOUBLE_EQ(renderer.GetAscent(), 8);
    renderer.MeasureText(u"A", width, height);
    // A single glyph gets no spacing, so the width is 1100 × 10 / 1000 = 11.
    EXPECT_DOUBLE_EQ(width, 11);
    renderer.MeasureText(u"", width, height);
    EXPECT_DOUBLE_EQ(width, 0);
}

TEST_F(FontLayoutTest, MaxSegmentCutsLongEdgesOnly)
{
    TdtpFontRenderer renderer(LoadBox());
    renderer.Size = 10;  // the A square's edges are 10 mm, the B square's 0.4 mm
    // Each of A's 10 mm edges is cut into 10 pieces, while B's 0.4 mm edges are already shorter
    // than the limit.
    renderer.MaxSegment = 1.0;
    for (const double scale : {1.0, 2.0}) {
        TFixedPolygon polygon;
        renderer.TextToPolygons(u"AB", polygon, 0, 0, scale);
        ASSERT_EQ(polygon.LineCount(), 3);
        EXPECT_TRUE(polygon.Lines[0].empty());
        // Four edges of 10 pieces each give 40 points at both scales, so the cutting is decided
        // before the scale is applied.
        ASSERT_EQ(polygon.Lines[1].size(), 40u) << scale;
        EXPECT_EQ(polygon.Lines[2].size(), 4u);
        // Pieces of one millimetre (times the scale) along the first edge.
        for (int j = 0; j < 10; ++j) EXPECT_EQ(polygon.Lines[1][j], Units(j * scale, 0)) << j;
        EXPECT_EQ(polygon.Lines[1][10], Units(10 * scale, 0));
    }
    renderer.MaxSegment = 0;
    TFixedPolygon polygon;
    renderer.TextToPolygons(u"A", polygon, 0, 0, 1);
    // With MaxSegment at 0 no cuts are made, and only the four corners remain.
    EXPECT_EQ(polygon.Lines[1].size(), 4u);
}

TEST_F(FontLayoutTest, GlyphsAreMappedAlongThePenWithPlacements)
{
    TdtpFontRenderer renderer(LoadBox());
    renderer.Size = 10;
    renderer.LetterSpacing = 0.1;
    // The list holds a stale entry, yet after the layout it has exactly three entries, so the
    // renderer replaces what was there.
    TdtpGlyphPlacementList placements{{1, 2, 3, 4}};
    renderer.Placements = &placements;
    TFixedPolygon polygon;
    // Origin x 5, baseline y 8.
    renderer.TextToPolygons(u"A B", polygon, 5, 8, 1);
    ASSERT_EQ(placements.size(), 3u);
    // The pen starts at x 5 and moves by (advance + 100) x 10 / 1000 mm.
    EXPECT_EQ(placements[0].Left, 5 * 65536);
    // Right comes from the black box, not the advance: 5 + 1000 × 10 / 1000 = 15.
    EXPECT_EQ(placements[0].Right, 15 * 65536);
    EXPECT_EQ(placements[0].FirstLine, 1);
    EXPECT_EQ(placements[0].LineCount, 1);
    // The pen has moved by (1100 + 100) × 10 / 1000 = 12.
    EXPECT_EQ(placements[1].Left, 17 * 65536);
    // The space has no outline, so it covers no lines.
    EXPECT_EQ(placements[1].LineCount, 0);
    // 17 + (250 + 100) × 10 / 1000 = 20.5, rounded into 16.16.
    EXPECT_EQ(placements[2].Left, RoundToInt((17 + 3.5) * 65536));
    EXPECT_EQ(placements[2].FirstLine, 2);
    ASSERT_EQ(polygon.LineCount(), 3);
    // With y down, the square rises from baseline 8 to 8 − 10 = −2.
    EXPECT_EQ(polygon.Lines[1], (TArrayOfFixedPoint{Units(5, 8), Units(15, 8), Units(15, -2), Units(5, -2)}));
    EXPECT_EQ(polygon.Lines[2][0], Units(20.5, 8));
}

TEST_F(FontLayoutTest, DecorationsWindLikeTheGlyphs)
{
    const uint8_t style = FontStyleBit(fsUnderline) | FontStyleBit(fsStrikeOut);
    TdtpFontRenderer renderer(LoadBox(style));
    // Size 1000 lets the decoration offsets in font units be read directly from the expected
    // points.
    renderer.Size = 1000;  // one output unit per font unit
    TdtpGlyphPlacementList placements;
    renderer.Placements = &placements;
    auto f = [](double x, double y) { return Units(x, y); };

    // Spaces alone leave the orientation undecided: every rectangle runs (x1,y2) (x2,y2) (x2,y1) (x1,y1).
    // Underline from Descent - 105 to Descent - 30, strike-out from 200 - Ascent div 2 to 255 - Ascent div 2.
    TFixedPolygon polygon;
    renderer.TextToPolygons(u"  ", polygon, 0, 0, 1);
    // The empty line plus an underline and a strike-out for each space gives 1 + 2 × 2 = 5 lines.
    ASSERT_EQ(polygon.LineCount(), 5);
    // Underline of the first space: y 170 = 200 − 30 and y 95 = 200 − 105.
    EXPECT_EQ(polygon.Lines[1], (TArrayOfFixedPoint{f(0, 170), f(250, 170), f(250, 95), f(0, 95)}));
    // Strike-out: −200 = 200 − 800 / 2 and −145 = 255 − 400.
    EXPECT_EQ(polygon.Lines[2], (TArrayOfFixedPoint{f(0, -145), f(250, -145), f(250, -200), f(0, -200)}));
    // The second space's underline is shifted by the 250-unit advance.
    EXPECT_EQ(polygon.Lines[3], (TArrayOfFixedPoint{f(250, 170), f(500, 170), f(500, 95), f(250, 95)}));
    // A glyph's placement also counts its decoration lines.
    EXPECT_EQ(placements[1].FirstLine, 3);
    EXPECT_EQ(placements[1].LineCount, 2);

    // The first glyph with an area decides for the rest of the text.
    polygon.Clear();
    renderer.TextToPolygons(u" C ", polygon, 0, 0, 1);
    // Two rectangles for each space, plus C's outline and its two rectangles.
    ASSERT_EQ(polygon.LineCount(), 1 + 2 + 3 + 2);
    // The leading space comes before C, so it keeps the undecided winding.
    EXPECT_EQ(polygon.Lines[1][0], f(0, 170));
    EXPECT_EQ(polygon.Lines[4], (TArrayOfFixedPoint{f(250, 95), f(1250, 95), f(1250, 170), f(250, 170)}));
    // The trailing space follows the winding that C decided.
    EXPECT_EQ(polygon.Lines[6], (TArrayOfFixedPoint{f(1250, 95), f(1500, 95), f(1500, 170), f(1250, 170)}));
    // C's outline plus its two decorations.
    EXPECT_EQ(placements[1].LineCount, 3);

    // A glyph of negative area keeps the undecided winding.
    polygon.Clear();
    renderer.TextToPolygons(u"A ", polygon, 0, 0, 1);
    // A's negative area matches the undecided winding, so its underline runs as it did for the
    // spaces.
    EXPECT_EQ(polygon.Lines[2], (TArrayOfFixedPoint{f(0, 170), f(1100, 170), f(1100, 95), f(0, 95)}));
}

TEST_F(FontLayoutTest, HugeTextsAndValuesStayBounded)
{
    TdtpFontRenderer renderer(LoadBox());
    renderer.Size = 1000;        // 1000 mm squares ...
    renderer.MaxSegment = 1e-3;  // ... cut every micrometre would be billions of points
    TFixedPolygon polygon;
    renderer.TextToPolygons(std::u16string(200, u'A'), polygon, 0, 0, 1);
    size_t points = 0;
    for (const auto& line : polygon.Lines) points += line.size();
    // At most 4,194,304 cut points may be added to the 800 corners, far fewer than the requested
    // MaxSegment would produce.
    EXPECT_LE(points, 200u * 4 + (size_t(1) << 22));
    double width = 0, height = 0;
    renderer.MeasureText(u"AA", width, height);
    // Measuring still gives a result after that layout.
    EXPECT_GT(width, 0);
}

}  // namespace
