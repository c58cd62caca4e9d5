// A red star selected on a virtual display, with the Shape Tools bar showing it: xvfb-run runs this test
// program again (the hidden case below), which shows the main window as the program does and shoots the
// screen with ImageMagick's import. Pillow, not this program, then looks for pure red inside the fill colour
// button and inside the page view. The picture stays under the build folder (tests/object-panel-shots) for
// a person to look at. Needs xvfb-run, import and python3-pil; skips only where one is absent.

#include <gtest/gtest.h>
#include <unistd.h>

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
#include "../PanelStandIns.h"
#include "editor/commands/FrameNames.h"
#include "editor/commands/PanelSync.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPolygonShape.h"

namespace fs = std::filesystem;

namespace {

bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

const fs::path kShots = fs::path(SC_BINARY_DIR) / "tests" / "object-panel-shots";

// Where a widget stands on the screen, in device pixels: left top right bottom.
std::string ScreenRect(const QWidget& widget)
{
    const qreal scale = widget.devicePixelRatioF();
    const QPoint at = widget.mapToGlobal(QPoint(0, 0));
    const auto px = [scale](int v) { return std::to_string(qRound(v * scale)); };
    return px(at.x()) + ' ' + px(at.y()) + ' ' + px(at.x() + widget.width() - 1) + ' ' +
           px(at.y() + widget.height() - 1);
}

// Exits 0 when the picture holds RGB(255, 0, 0) inside the rectangle.
constexpr const char* kFindRed = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert('RGB')
left, top, right, bottom = (int(v) for v in sys.argv[2:6])
box = image.crop((left, top, right + 1, bottom + 1))
sys.exit(0 if (255, 0, 0) in set(box.getdata()) else 1)
)";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(ObjectPanelsShots, DISABLED_ShowARedStar)
{
    const char* folder = std::getenv("SC_OBJECT_PANEL_SHOTS");
    if (!folder) GTEST_SKIP() << "run by RedStarInShapeTools";
    TestApplication();
    TTestHome home;
    InitializeUnits();
    TFakeServices services;
    TfrmMain window(services, {});
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setGeometry(window.screen()->availableGeometry());
    ASSERT_TRUE(QTest::qWaitFor([&services] { return services.StartPageRuns == 1; }));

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
    ASSERT_TRUE(fill && bar);
    ASSERT_TRUE(bar->isVisible()) << "Shape Tools is not shown for a star";
    const std::string dir(folder);
    ASSERT_EQ(std::system(("import -window root '" + dir + "/screen.png'").c_str()), 0);
    std::ofstream rects(dir + "/rects.txt");
    rects << ScreenRect(*fill) << '\n' << ScreenRect(*window.centralWidget()) << '\n';
}

TEST(ObjectPanelsScreenshots, RedStarInShapeTools)
{
    for (const char* tool : {"xvfb-run", "import", "/usr/bin/python3"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-pil is not installed";
    fs::remove_all(kShots);
    fs::create_directories(kShots);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string serverNumber = std::to_string(100 + (getpid() + 300) % 800);
    const std::string command = "SC_OBJECT_PANEL_SHOTS='" + kShots.string() +
                                "' ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb xvfb-run -a -n " +
                                serverNumber + " -s '-screen 0 1600x1000x24' '" + self +
                                "' --gtest_filter=ObjectPanelsShots.DISABLED_ShowARedStar "
                                "--gtest_also_run_disabled_tests > '" +
                                (kShots / "run.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (kShots / "run.log");

    std::ofstream(kShots / "find_red.py") << kFindRed;
    std::ifstream rects(kShots / "rects.txt");
    std::string fill, view;
    ASSERT_TRUE(std::getline(rects, fill) && std::getline(rects, view));
    const std::string find = "/usr/bin/python3 '" + (kShots / "find_red.py").string() + "' '" +
                             (kShots / "screen.png").string() + "' ";
    EXPECT_EQ(std::system((find + fill).c_str()), 0) << "no red in the fill colour button " << fill;
    EXPECT_EQ(std::system((find + view).c_str()), 0) << "no red star in the page view " << view;
}
