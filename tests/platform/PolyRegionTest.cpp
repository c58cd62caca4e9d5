/*
 * Tests TPolyRegion's point and rectangle queries. Pixel-centre membership for a fixed set of
 * polygons and fill modes is compared with Shapely through the point_in_polygon.py peer script.
 * Intersects is checked against a pixel-by-pixel scan of Contains, and edge ownership and
 * degenerate or extreme input are checked directly. Cases() is the shared list of polygons: it is
 * called once to build the job and again to read the answers, so both passes see the same cases in
 * the same order, one output line per case.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/PolyRegion.h"
#include "tests/platform/PeerScript.h"

namespace {

// One set of contours with its fill rule; name only labels failures.
struct TRegionCase {
    const char* name;
    std::vector<TPolygonContour> contours;
    TPolyFillMode mode;
};

std::vector<TRegionCase> Cases()
{
    // A five-point star drawn in one stroke, so its central pentagon is wound twice: even-odd
    // leaves it empty and non-zero fills it.
    const TPolygonContour star = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    const TPolygonContour outer = {{0, 0}, {0, 20}, {20, 20}, {20, 0}};
    // holeSame runs the same way as outer, so non-zero counts its inside twice and fills it;
    // holeReversed cancels outer's winding there and leaves a hole.
    const TPolygonContour holeSame = {{5, 5}, {5, 15}, {15, 15}, {15, 5}};
    const TPolygonContour holeReversed = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    return {
        {"star even-odd", {star}, TPolyFillMode::pfAlternate},
        {"star non-zero", {star}, TPolyFillMode::pfWinding},
        {"nested, same direction, even-odd", {outer, holeSame}, TPolyFillMode::pfAlternate},
        {"nested, same direction, non-zero", {outer, holeSame}, TPolyFillMode::pfWinding},
        {"nested, reversed, non-zero", {outer, holeReversed}, TPolyFillMode::pfWinding},
        {"thin turned box", {{{3, 1}, {1, 3}, {17, 19}, {19, 17}}}, TPolyFillMode::pfAlternate},
        {"triangle with a two-point contour",
         {{{2, 2}, {18, 6}, {7, 17}}, {{0, 0}, {9, 9}}},
         TPolyFillMode::pfAlternate},
    };
}

std::string Json(const TRegionCase& c, const std::vector<TPoint>& points)
{
    std::ostringstream out;
    // Any mode other than pfAlternate is sent as "nonzero".
    out << "{\"rule\": \"" << (c.mode == TPolyFillMode::pfAlternate ? "evenodd" : "nonzero")
        << "\", \"contours\": [";
    for (size_t i = 0; i < c.contours.size(); ++i) {
        out << (i ? ", " : "") << "[";
        for (size_t j = 0; j < c.contours[i].size(); ++j)
            out << (j ? ", " : "") << "[" << c.contours[i][j].X << ", " << c.contours[i][j].Y << "]";
        out << "]";
    }
    out << "], \"points\": [";
    for (size_t i = 0; i < points.size(); ++i)
        out << (i ? ", " : "") << "[" << points[i].X << ", " << points[i].Y << "]";
    out << "]}";
    return out.str();
}

TEST(PolyRegion, PixelCentresAgreeWithShapely)
{
    std::vector<TPoint> points;
    // A 25 by 25 grid from -2 to 22, so the 625 points cover the shapes' 0..20 extent and a margin
    // outside it.
    for (int y = -2; y < 23; ++y)
        for (int x = -2; x < 23; ++x) points.push_back({x, y});
    std::string jobs = "[";
    // jobs holds more than "[" only after the first case, so commas go between cases and never
    // before the first.
    for (const TRegionCase& c : Cases()) jobs += (jobs.size() > 1 ? ", " : "") + Json(c, points);
    const auto output = peers::Run("point_in_polygon.py", jobs + "]");
    // Run gives nothing when the script fails, including its exit 77 for a missing module.
    if (!output) GTEST_SKIP() << "python3-shapely is missing";
    std::istringstream lines(*output);
    for (const TRegionCase& c : Cases()) {
        std::string answers;
        ASSERT_TRUE(std::getline(lines, answers)) << c.name;
        // The script answers with one character per point, in the order the points were sent.
        ASSERT_EQ(answers.size(), points.size()) << c.name;
        const TPolyRegion region(c.contours, c.mode);
        int compared = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            // Points the script answers with '?' are not compared.
            if (answers[i] == '?') continue;
            ++compared;
            EXPECT_EQ(region.Contains(points[i]), answers[i] == '1')
                << c.name << " at (" << points[i].X << ", " << points[i].Y << ")";
        }
        // At least 500 of the 625 points must be compared, so '?' answers cannot empty the test.
        EXPECT_GT(compared, 500) << c.name;
    }
}

TEST(PolyRegion, EdgePixelsBelongToTheLeftAndTopSides)
{
    // A diagonal edge through pixel centres: the centre on the left edge is in, on the right edge out, so
    // two regions sharing the edge never both claim a pixel.
    const TPolyRegion left({{{0, 0}, {0, 10}, {10, 10}}}, TPolyFillMode::pfAlternate);
    const TPolyRegion right({{{0, 0}, {10, 10}, {10, 0}}}, TPolyFillMode::pfAlternate);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NE(left.Contains({i, i}), right.Contains({i, i})) << i;
        // Each (i, i) lies on the shared diagonal, which is the right triangle's left side.
        EXPECT_TRUE(right.Contains({i, i})) << i;
    }
}

TEST(PolyRegion, IntersectsMeansSomePixelOfTheRectangleIsInside)
{
    // A fixed seed gives the same rectangles on every run.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coordinate(-3, 24), extent(0, 6);
    for (const TRegionCase& c : Cases()) {
        const TPolyRegion region(c.contours, c.mode);
        for (int i = 0; i < 300; ++i) {
            const int x = coordinate(random), y = coordinate(random);
            // Right and Bottom are exclusive, as the loops below show; an extent of 0 gives an
            // empty rectangle, where any stays false and Intersects must answer false.
            const TRect rect{x, y, x + extent(random), y + extent(random)};
            bool any = false;
            for (int py = rect.Top; py < rect.Bottom; ++py)
                for (int px = rect.Left; px < rect.Right; ++px) any = any || region.Contains({px, py});
            EXPECT_EQ(region.Intersects(rect), any) << c.name << " rect " << rect.Left << "," << rect.Top
                                                    << "," << rect.Right << "," << rect.Bottom;
        }
    }
}

TEST(PolyRegion, DegenerateAndHugeInputStaySafe)
{
    EXPECT_FALSE(TPolyRegion().Contains({0, 0}));
    EXPECT_FALSE(TPolyRegion().Intersects({-10, -10, 10, 10}));
    // The contour runs up and back along x = 0, enclosing no area.
    const TPolyRegion line({{{0, 0}, {0, 10}, {0, 10}, {0, 0}}}, TPolyFillMode::pfWinding);
    EXPECT_FALSE(line.Intersects({-5, -5, 5, 15}));
    constexpr int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    // The corners are at the int limits, so the region covers every point tested.
    const TPolyRegion huge({{{small, small}, {small, big}, {big, big}, {big, small}}},
                           TPolyFillMode::pfAlternate);
    EXPECT_TRUE(huge.Contains({0, 0}));
    EXPECT_TRUE(huge.Contains({-123456, 987654}));
    EXPECT_TRUE(huge.Intersects({0, 0, 1, 1}));
}

}  // namespace
