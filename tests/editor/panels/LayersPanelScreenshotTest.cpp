// The Layers dock on a virtual display: three rectangles, the middle one selected, shot with ImageMagick's
// import; Pillow then finds the selected row's light blue only behind that row's name and opacity cells.
// xvfb-run runs this test program again (the hidden case below) on the X server. The picture stays under the
// build folder (tests/layers-shots) for a person to look at. Needs xvfb-run, import and Pillow.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../MainWindowShot.h"
#include "../PanelStandIns.h"
#include "../Screenshots.h"
#include "editor/commands/LayerNames.h"
#include "editor/panels/LayersPanel.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace fs = std::filesystem;

namespace {

// argv[2] holds one line per grid cell: "row column left top right bottom" (screen pixels, right and bottom
// outside). Prints "row column count" for each cell whose inside holds the colour, then "outside count" for
// the colour anywhere else on the screen, then "cell pixels" of one name cell.
constexpr const char* kFindRowColour = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert('RGB')
px = image.load()
cells = [tuple(int(v) for v in line.split()) for line in open(sys.argv[2]) if line.strip()]
target = (166, 202, 240)
inside = set()
for row, column, left, top, right, bottom in cells:
    count = 0
    for y in range(top, bottom):
        for x in range(left, right):
            if px[x, y] == target:
                count += 1
                inside.add((x, y))
    if count:
        print(row, column, count)
outside = 0
width, height = image.size
for y in range(height):
    for x in range(width):
        if px[x, y] == target and (x, y) not in inside:
            outside += 1
print('outside', outside)
row, column, left, top, right, bottom = [c for c in cells if c[0] == 1 and c[1] == 3][0]
print('cell', (right - left) * (bottom - top))
)";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(LayersPanelShots, DISABLED_ShowThreeRowsTheMiddleSelected)
{
    const char* folder = std::getenv("SC_LAYERS_SHOTS");
    if (!folder) GTEST_SKIP() << "run by LayersPanelScreenshot";
    TMainWindowShot shot;
    ASSERT_TRUE(shot.Show());
    TfrmMain& window = shot.Window;
    TdtpDocument& document = window.FDocument();
    for (int i = 0; i < 3; ++i) {
        auto shape = std::make_unique<TdtpRectangleShape>();
        TdtpShape* placed = shape.get();
        GiveEffectStack(*placed);
        document.AddShape(std::move(shape));
        placed->SetDocBounds(10.0f + 25 * i, 20, 20, 20);
        SetDefaultLayerName(window.Context(), placed);
    }
    document.ClearSelection();
    document.GetShape(1)->SetSelected(true);
    auto* grid = window.findChild<TLayerGrid*>(QString::fromLatin1(ctl::grdlayerOptions.data()));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 3);
    ASSERT_TRUE(grid->isVisible());
    QTest::qWait(800);

    std::ofstream cells(std::string(folder) + "/cells.txt");
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < lcOrder; ++column) {
            const QRect rect = grid->visualItemRect(grid->item(row, column));
            const QPoint topLeft = grid->viewport()->mapToGlobal(rect.topLeft());
            cells << row << ' ' << column << ' ' << topLeft.x() << ' ' << topLeft.y() << ' '
                  << topLeft.x() + rect.width() << ' ' << topLeft.y() + rect.height() << '\n';
        }
    cells.close();
    EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / "layers.png"));
}

TEST(LayersPanelScreenshot, TheSelectedRowsNameAndOpacityAloneAreLightBlue)
{
    if (const std::string missing = shots::MissingTool(); !missing.empty())
        GTEST_SKIP() << missing << " is not installed (scripts/deps.sh --tests installs it)";
    const fs::path folder = shots::FreshFolder("layers-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(folder, "SC_LAYERS_SHOTS",
                                              "LayersPanelShots.DISABLED_ShowThreeRowsTheMiddleSelected"))
        << "see " << (folder / "run.log");

    const std::string found =
        shots::PythonOutput(folder, "colour.py", kFindRowColour,
                            {(folder / "layers.png").string(), (folder / "cells.txt").string()});
    std::istringstream lines(found);
    std::map<std::string, int> counts;
    std::string a, b;
    int count = 0;
    int cellPixels = 0;
    int outside = -1;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        words >> a;
        if (a == "outside") {
            words >> outside;
        } else if (a == "cell") {
            words >> cellPixels;
        } else {
            words >> b >> count;
            counts[a + "," + b] = count;
        }
    }
    ASSERT_GT(cellPixels, 0) << found;
    EXPECT_EQ(outside, 0) << found;
    ASSERT_EQ(counts.size(), 2u) << "the colour in other cells: " << found;
    // Behind the text: most of the cell.
    EXPECT_GT(counts["1,3"], cellPixels / 2) << found;
    EXPECT_GT(counts["1,4"], cellPixels / 4) << found;
}
