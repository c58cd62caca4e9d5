// The Histogram window of a pure red 40 x 40 mm rectangle on a virtual display: in an ImageMagick `import`
// screenshot Pillow must find a tall red bar at the right end of the chart (value 255) and a tall lime bar at
// its left end (value 0, where the transparent border and the missing green and blue are counted). xvfb-run
// runs this test program again (the hidden case) on the X server; the picture stays under the build folder
// (tests/histogram-shots) for a person to look at. Skips only where a tool is absent.

#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/dialogs/unitHistogram.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_HISTOGRAM_SHOTS";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(HistogramShot, DISABLED_Show)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by HistogramScreenshot";
    TestApplication();
    InitializeUnits();
    TdtpDocument document;
    document.NewDocument();
    auto owned = std::make_unique<TdtpRectangleShape>();
    TdtpRectangleShape* shape = owned.get();
    document.AddShape(std::move(owned));
    shape->SetDocBounds(10, 10, 40, 40);
    shape->SetFillColor(clRed);
    shape->SetUseOutline(false);

    TfmHistogram window;
    window.showHistogram(*shape);
    window.move(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(500);
    // Where the chart draws its bars, on the screen.
    auto* view = window.findChild<QChartView*>(QString::fromUtf8(histogram::chtHistogram.data()));
    ASSERT_NE(view, nullptr);
    const QRectF plot = view->chart()->plotArea();
    const QPoint topLeft = view->mapToGlobal(view->mapFromScene(plot.topLeft()));
    const QPoint bottomRight = view->mapToGlobal(view->mapFromScene(plot.bottomRight()));
    std::ofstream(std::string(folder) + "/plot.txt")
        << topLeft.x() << " " << topLeft.y() << " " << bottomRight.x() << " " << bottomRight.y() << "\n";
    EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / "histogram.png"));
}

TEST(HistogramScreenshot, ARedShapeShowsARedBarRightAndATallLimeBarLeft)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("histogram-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kFolderVariable, "HistogramShot.DISABLED_Show", 800, 600))
        << "see " << (dir / "run.log");

    int left = 0, top = 0, right = 0, bottom = 0;
    std::ifstream(dir / "plot.txt") >> left >> top >> right >> bottom;
    ASSERT_GT(right - left, 200);
    ASSERT_GT(bottom - top, 100);

    const std::vector<shots::TColourBox> bars =
        shots::ColourBoxes(dir / "histogram.png", {{"#FF0000", 24}, {"#00FF00", 24}});
    const int redLeft = bars[0].Left, redTop = bars[0].Top, redRight = bars[0].Right(),
              redBottom = bars[0].Bottom();
    const int limeLeft = bars[1].Left, limeTop = bars[1].Top, limeRight = bars[1].Right(),
              limeBottom = bars[1].Bottom();
    const int width = right - left, height = bottom - top;
    const int bin = width / 256 + 3;

    // Red: the 1600 pixels of the shape at value 255, the chart's right end; its 336 border pixels at value 0
    // lie at the left end under the lime bar's foot.
    EXPECT_GE(redRight, right - bin);
    EXPECT_LE(redRight, right + 1);
    EXPECT_NEAR(redBottom, bottom, 3);
    EXPECT_NEAR(bottom - redTop, height * 1600 / 1936, 6) << "the red bar at 255 is tall";
    EXPECT_NEAR(redLeft, left, bin) << "the border's red at 0";
    // Lime: the 1936 pixels without green at value 0, the tallest bar, at the chart's left end only.
    EXPECT_GE(limeLeft, left - 1);
    EXPECT_LE(limeRight, left + bin);
    EXPECT_NEAR(limeTop, top, 3);
    EXPECT_GT(limeBottom - limeTop, height * 3 / 4);
}
