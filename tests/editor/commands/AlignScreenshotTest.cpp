// Align Top on a virtual display: three rectangles of different heights, red, green and blue, standing at
// different heights, aligned by the Alignment dock's button. ImageMagick's import takes the screen, and
// Pillow finds the three colours' top edges on one pixel row and their bottom edges on three. xvfb-run runs
// this test program again (the hidden case below) on the X server. The picture stays under the build folder
// (tests/align-shots) for a person to look at. Needs xvfb-run, import and Pillow.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../MainWindowShot.h"
#include "../Screenshots.h"
#include "editor/commands/EditCommands.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "platform/Colors.h"

namespace fs = std::filesystem;

namespace {

// For each of red, green and blue: the first and last rows of the canvas rectangle (argv[2..5]) where at
// least five pixels are clearly that colour.
constexpr const char* kEdges = R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
left, top, right, bottom = (int(v) for v in sys.argv[2:6])
px = im.load()
def strong(p, c):
    return p[c] > 180 and all(p[i] < 90 for i in range(3) if i != c)
for c, name in enumerate(('red', 'green', 'blue')):
    rows = [y for y in range(top, bottom + 1)
            if sum(strong(px[x, y], c) for x in range(left, right + 1)) >= 5]
    print(name, rows[0] if rows else -1, rows[-1] if rows else -1)
)PY";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(AlignShots, DISABLED_AlignTopOfThreeShapes)
{
    const char* folder = std::getenv("SC_ALIGN_SHOTS");
    if (!folder) GTEST_SKIP() << "run by AlignScreenshot";
    TMainWindowShot shot;
    ASSERT_TRUE(shot.Show());
    TfrmMain& window = shot.Window;
    TdtpDocument& document = window.FDocument();
    struct TBox {
        float Left, Top, Height;
        uint32_t Colour;  // as TColor: 0x00BBGGRR
    };
    const TBox boxes[] = {{10, 20, 30, 0x0000FF}, {45, 50, 15, 0x00FF00}, {80, 35, 50, 0xFF0000}};
    for (const TBox& box : boxes) {
        auto owned = std::make_unique<TdtpRectangleShape>();
        TdtpRectangleShape* shape = owned.get();
        document.AddShape(std::move(owned));
        shape->SetDocBounds(box.Left, box.Top, 30, box.Height);
        shape->SetFillColor(MakeTColor(box.Colour));
        shape->SetUseOutline(false);
        BuildEffectStack(window.Context(), shape);
        shape->SetSelected(true);
    }
    document.ZoomToPage();
    QApplication::processEvents();
    auto* top = Find<QToolButton>(window, ctl::AdvBtnTop);
    ASSERT_NE(top, nullptr);
    QTest::mouseClick(top, Qt::LeftButton);
    // Without the selection's handles over the edges.
    document.ClearSelection();
    QTest::qWait(800);
    QApplication::processEvents();
    std::ofstream(fs::path(folder) / "canvas.box")
        << shots::ScreenRect(*window.DocumentFrame()->View()->viewport()) << '\n';
    EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / "aligned.png"));
}

TEST(AlignScreenshot, AlignTopPutsTheTopEdgesOfThreeShapesOnOneRow)
{
    if (const std::string missing = shots::MissingTool(); !missing.empty())
        GTEST_SKIP() << missing << " is not installed (scripts/deps.sh --tests installs it)";
    const fs::path folder = shots::FreshFolder("align-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(folder, "SC_ALIGN_SHOTS",
                                              "AlignShots.DISABLED_AlignTopOfThreeShapes", 1280, 960))
        << "see " << (folder / "run.log");
    std::string box;
    std::getline(std::ifstream(folder / "canvas.box"), box);
    std::vector<std::string> arguments{(folder / "aligned.png").string()};
    std::istringstream words(box);
    for (std::string word; words >> word;) arguments.push_back(word);
    ASSERT_EQ(arguments.size(), 5u) << box;
    std::istringstream report(shots::PythonOutput(folder, "edges.py", kEdges, arguments));
    std::map<std::string, std::pair<int, int>> edges;
    for (std::string name; report >> name;) report >> edges[name].first >> edges[name].second;
    ASSERT_EQ(edges.size(), 3u) << "see " << (folder / "edges.py.log");
    for (const auto& [name, edge] : edges) EXPECT_GT(edge.first, 0) << name << " is not on the canvas";
    EXPECT_EQ(edges["red"].first, edges["green"].first);
    EXPECT_EQ(edges["red"].first, edges["blue"].first);
    // Heights of 15, 30 and 50 mm end on three rows, in that order.
    EXPECT_LT(edges["green"].second, edges["red"].second);
    EXPECT_LT(edges["red"].second, edges["blue"].second);
}
