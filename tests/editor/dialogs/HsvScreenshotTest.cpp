// The palettes window on its HSV page with red as the picked colour, on a virtual display: in an ImageMagick
// `import` screenshot Pillow must find red at the right edge of the hue circle (hue 0 at full saturation)
// and all over the swatch. xvfb-run runs this test program again (the hidden case) on the X server; the
// pictures stay under the build folder (tests/hsv-shots), with the other two pages, for a person to look at.
// Skips only where a tool is absent.

#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/models/ColorPalettes.h"
#include "editor/dialogs/ScreenHSV.h"
#include "editor/dialogs/unitSolidColors.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_HSV_SHOTS";

// Arguments: the picture, the circle's and the swatch's screen rectangles. Prints, for the circle, how many
// red pixels lie in its rightmost few columns (off the hue line's row) and the colour at its centre, and
// for the swatch the share of red pixels.
constexpr const char* kCheck = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
px = im.load()
cl, ct, cr, cb = map(int, sys.argv[2:6])
sl, st, sr, sb = map(int, sys.argv[6:10])
def red(p):
    return p[0] >= 230 and p[1] <= 40 and p[2] <= 40
mid = (ct + cb) // 2
edge = sum(1 for x in range(cr - 6, cr + 1) for y in range(mid - 8, mid + 9) if y != mid and red(px[x, y]))
centre = px[(cl + cr) // 2, mid - 1]
swatch = [red(px[x, y]) for x in range(sl, sr + 1) for y in range(st, sb + 1)]
print(edge, centre[0], centre[1], centre[2], sum(swatch) / len(swatch))
)";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(HsvShot, DISABLED_Show)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by HsvScreenshot";
    TestApplication();
    TFakeServices services;
    TfrmSolidColors dialog(services);
    dialog.Prepare(kPageHsv, RGB(255, 0, 0));
    dialog.move(40, 40);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The circle is drawn on the page's timer.
    QTest::qWait(600);
    auto* circle = Find<QWidget>(FormHSV(), hsvpage::ImageHS);
    auto* swatch = Find<QWidget>(FormHSV(), hsvpage::ImageRGB);
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(swatch, nullptr);
    std::ofstream(std::string(folder) + "/rects.txt")
        << shots::ScreenRect(*circle) << " " << shots::ScreenRect(*swatch) << "\n";
    EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / "hsv.png"));
    // The other two pages, for a person to look at.
    dialog.showPalettePage(kPageSpectroscope);
    QTest::qWait(300);
    EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / "spectroscope.png"));
    dialog.showPalettePage(kPageColorCharts);
    QTest::qWait(300);
    EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / "charts.png"));
}

TEST(HsvScreenshot, RedShowsAtTheCirclesRightEdgeAndInTheSwatch)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("hsv-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kFolderVariable, "HsvShot.DISABLED_Show", 800, 600))
        << "see " << (dir / "run.log");
    std::vector<std::string> arguments{(dir / "hsv.png").string()};
    std::ifstream rects(dir / "rects.txt");
    for (std::string value; rects >> value;) arguments.push_back(value);
    ASSERT_EQ(arguments.size(), 9u);

    std::istringstream found(shots::PythonOutput(dir, "check.py", kCheck, arguments));
    int edge = -1, r = -1, g = -1, b = -1;
    double swatch = 0;
    found >> edge >> r >> g >> b >> swatch;
    EXPECT_GE(edge, 20) << "red along the circle's right edge";
    // Saturation falls to nothing at the centre: a light grey there, not red.
    EXPECT_GE(g, 200);
    EXPECT_NEAR(r, g, 40);
    EXPECT_GT(swatch, 0.95) << "the swatch is red";
}
