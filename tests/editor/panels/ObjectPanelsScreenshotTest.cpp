// A red star selected on a virtual display, with the Shape Tools bar showing it, and the same window with
// nothing selected. Pillow looks for pure red inside the fill colour button and inside the page view, and
// compares the Advanced Tools column of the two pictures: a selection must change what it shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../MainWindowShot.h"
#include "../PanelStandIns.h"
#include "../Screenshots.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/PanelSync.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_OBJECT_PANEL_SHOTS";

// Exits 0 when the picture holds RGB(255, 0, 0) inside the rectangle.
constexpr const char* kFindRed = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert('RGB')
left, top, right, bottom = (int(v) for v in sys.argv[2].split())
box = image.crop((left, top, right + 1, bottom + 1))
sys.exit(0 if (255, 0, 0) in set(box.getdata()) else 1)
)";

// Exits 0 when at least a tenth of the rectangle's pixels differ between the two pictures.
constexpr const char* kDiffers = R"(
import sys
from PIL import Image, ImageChops
left, top, right, bottom = (int(v) for v in sys.argv[3].split())
a, b = (Image.open(p).convert('RGB').crop((left, top, right + 1, bottom + 1)) for p in sys.argv[1:3])
changed = sum(1 for p in ImageChops.difference(a, b).getdata() if p != (0, 0, 0))
sys.exit(0 if changed * 10 >= a.width * a.height else 1)
)";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(ObjectPanelsShots, DISABLED_ShowARedStar)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by RedStarInShapeTools";
    TMainWindowShot shot;
    ASSERT_TRUE(shot.Show());
    TfrmMain& window = shot.Window;
    const fs::path dir(folder);
    QTest::qWait(500);
    ASSERT_TRUE(shots::ShootScreen(dir / "nothing-selected.png"));

    auto star = std::make_unique<TdtpStarShape>();
    TdtpStarShape* placed = star.get();
    GiveEffectStack(*placed);
    window.FDocument().AddShape(std::move(star));
    placed->SetDocBounds(20, 20, 60, 60);
    placed->SetFillColor(RGB(255, 0, 0));
    placed->SetSelected(true);
    window.FDocument().SetFocusedShape(placed);
    window.Controller().FDocumentSelectionChanged();
    QTest::qWait(800);

    const auto* fill = window.findChild<QWidget*>(QString::fromLatin1(ctl::CpbshapesFillColor.data()));
    const auto* bar = window.findChild<QWidget*>(QString::fromLatin1(frames::AdvFormatShape.data()));
    const auto* advanced = window.findChild<QWidget*>(QString::fromLatin1(frames::dockPanelRight3.data()));
    ASSERT_TRUE(fill && bar && advanced);
    ASSERT_TRUE(bar->isVisible()) << "Shape Tools is not shown for a star";
    ASSERT_TRUE(shots::ShootScreen(dir / "star-selected.png"));
    std::ofstream rects(dir / "rects.txt");
    rects << shots::ScreenRect(*fill) << '\n'
          << shots::ScreenRect(*window.centralWidget()) << '\n'
          << shots::ScreenRect(*advanced) << '\n';
}

TEST(ObjectPanelsScreenshots, RedStarInShapeTools)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("object-panel-shots");
    ASSERT_TRUE(
        shots::RunUnderVirtualDisplay(dir, kFolderVariable, "ObjectPanelsShots.DISABLED_ShowARedStar", 1920, 1000))
        << "see " << (dir / "run.log");

    std::ifstream rects(dir / "rects.txt");
    std::string fill, view, advanced;
    ASSERT_TRUE(std::getline(rects, fill) && std::getline(rects, view) && std::getline(rects, advanced));
    const std::string star = (dir / "star-selected.png").string();
    EXPECT_EQ(shots::RunPython(dir, "find_red.py", kFindRed, {star, fill}), 0)
        << "no red in the fill colour button " << fill;
    EXPECT_EQ(shots::RunPython(dir, "find_red.py", kFindRed, {star, view}), 0)
        << "no red star in the page view " << view;
    EXPECT_EQ(shots::RunPython(dir, "differs.py", kDiffers,
                               {(dir / "nothing-selected.png").string(), star, advanced}),
              0)
        << "the Advanced Tools column " << advanced << " looks the same with and without a selected star";
}
