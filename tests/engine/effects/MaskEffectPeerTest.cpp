// The polygon mask's built-in figures, placed by the position fields, against cairo filling the same points
// even-odd (tests/peers/polygon_cairo.py).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/effects/dtpMaskEffects.h"
#include "tests/platform/PeerScript.h"

namespace {

// One built-in figure of the polygon mask: the shape code given to SetShape, the number of points
// its single polygon must have, and a name used both for the test instance and in the temporary
// file's name.
struct TFigureCase {
    const char* Name;
    uint8_t Shape;
    size_t Points;
};

class PolygonMaskPeerTest : public ::testing::TestWithParam<TFigureCase> {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }
};

TEST_P(PolygonMaskPeerTest, CoverageMatchesCairo)
{
    // The mask renders the figure into map and keeps it as unit-square points. The test places
    // those points in pixels the same way Left, Top, Width and Height do, has cairo fill them
    // even-odd into a raw RGBA file, and compares cairo's alpha byte with the mask's byte at every
    // pixel.
    const TFigureCase& c = GetParam();
    constexpr int kWidth = 320, kHeight = 240;
    const TRect rect{20, 15, 300, 215};
    TdtpPolygonMask mask;
    mask.SetShape(c.Shape);
    // Width and Height are sizes for this mask: the figure fills 0.8 x 0.9 of the box from (0.1, 0.05).
    mask.SetLeft(0.1f);
    mask.SetTop(0.05f);
    mask.SetWidth(0.8f);
    mask.SetHeight(0.9f);
    TByteMap source(kWidth, kHeight), map(kWidth, kHeight);
    mask.Render(map, source, rect);
    ASSERT_EQ(mask.Polygons().size(), 1u);
    ASSERT_EQ(mask.Polygons()[0].size(), c.Points);

    const double w = rect.Width(), h = rect.Height();
    std::ostringstream points;
    points.precision(17);
    for (const TFloatPoint p : mask.Polygons()[0]) {
        // Each unit point goes to rect.Left + w·(0.1 + 0.8·X) and rect.Top + h·(0.05 + 0.9·Y). For
        // example, (0.5, 0.5) in the 280 × 200 box lands on (20 + 280·0.5, 15 + 200·0.5) = (160,
        // 115). A comma goes before every point except the first, which is found by tellp still
        // being 0.
        points << (points.tellp() > 0 ? "," : "") << "[" << rect.Left + w * (0.1f + p.X * 0.8f) << ","
               << rect.Top + h * (0.05f + p.Y * 0.9f) << "]";
    }
    // The process id and the figure name are both in the file name, so other processes and the
    // other figures write to files of their own.
    const auto output = std::filesystem::temp_directory_path() /
                        ("sc_mask_cairo_" + std::to_string(::getpid()) + "_" + c.Name + ".raw");
    std::ostringstream job;
    job << "{\"width\":" << kWidth << ",\"height\":" << kHeight << ",\"output\":\"" << output.string()
        << "\",\"layers\":[{\"contours\":[[" << points.str()
        << "]],\"rule\":\"evenodd\",\"rgba\":[255,255,255,255]}]}";
    // A false result from the peer run skips the test rather than failing it.
    if (!peers::Run("polygon_cairo.py", job.str()))
        GTEST_SKIP() << "pycairo or numpy is missing (scripts/deps.sh installs python3-cairo)";
    std::ifstream file(output, std::ios::binary);
    const std::vector<char> theirs{std::istreambuf_iterator<char>(file), {}};
    std::filesystem::remove(output);
    // Cairo's file holds four bytes per pixel, row by row, so its alpha for (x, y) is at byte
    // (y·width + x)·4 + 3.
    ASSERT_EQ(theirs.size(), size_t{kWidth} * kHeight * 4);

    // worst is the largest difference, off counts pixels more than 8 levels apart, inked counts
    // pixels cairo touched at all, and total sums all differences for the mean.
    int worst = 0, off = 0, inked = 0;
    int64_t total = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int alpha = static_cast<uint8_t>(theirs[(size_t(y) * kWidth + x) * 4 + 3]);
            const int d = std::abs(alpha - map.Value(x, y));
            worst = std::max(worst, d);
            total += d;
            if (d > 8) ++off;
            if (alpha) ++inked;
        }
    // A reference that covers less than an eighth of the 76800 pixels would make the limits below
    // pass without meaning anything.
    EXPECT_GT(inked, kWidth * kHeight / 8) << "the reference drew almost nothing";
    // Both take the area of each pixel inside the path; cairo resolves it in a few sub-rows per pixel, so
    // nearly horizontal edges differ by some levels.
    EXPECT_LE(off, inked / 200) << c.Name << ": pixels more than 8 levels off";
    EXPECT_LE(worst, 24) << c.Name;
    // The mean difference over every pixel must stay under half a level.
    EXPECT_LT(static_cast<double>(total) / (kWidth * kHeight), 0.5) << c.Name;
}

// The ellipse is expected with 64 points, the rounded square with 68 and the star with 10.
INSTANTIATE_TEST_SUITE_P(Figures, PolygonMaskPeerTest,
                         ::testing::Values(TFigureCase{"Ellipse", msEllipse, 64},
                                           TFigureCase{"RoundRect", msRect, 68},
                                           TFigureCase{"Star", msStar, 10}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PolygonMaskFigureTest, EllipseIsACircleOfHalfAndTheSquareHasRoundedCorners)
{
    // Render is called on tiny 2 × 2 maps only so that the mask builds its polygons. The default
    // shape is expected to give points all lying 0.5 from the centre (0.5, 0.5).
    InitializeUnits();
    TdtpPolygonMask mask;
    TByteMap source(2, 2), map(2, 2);
    mask.Render(map, source, {0, 0, 2, 2});
    for (const TFloatPoint p : mask.Polygons()[0]) EXPECT_NEAR(std::hypot(p.X - 0.5, p.Y - 0.5), 0.5, 1e-6);

    mask.SetShape(msRect);
    mask.Render(map, source, {0, 0, 2, 2});
    const ArrayOfFPoint& square = mask.Polygons()[0];
    EXPECT_EQ(square.front().X, 0.0f) << "starts on the left side, where the top-left arc ends";
    EXPECT_FLOAT_EQ(square.front().Y, 0.2f);
    for (const TFloatPoint p : square) {
        EXPECT_GE(std::min(p.X, p.Y), 0.0f);
        EXPECT_LE(std::max(p.X, p.Y), 1.0f);
    }
    // A shape code of 7 gives no polygon, and neither does the star under style 1.
    mask.SetShape(7);
    mask.Render(map, source, {0, 0, 2, 2});
    EXPECT_TRUE(mask.Polygons().empty());
    mask.SetShape(msStar);
    mask.SetStyle(1);
    mask.Render(map, source, {0, 0, 2, 2});
    EXPECT_TRUE(mask.Polygons().empty());
}

}  // namespace
