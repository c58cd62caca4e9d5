// New with the Transparent answer, on a virtual display: the application menu's "New" is triggered in the
// real window, and ImageMagick's import takes the screen before and after. Pillow then looks for the
// checkerboard of a transparent page inside the document view: none on the white page before, 8-pixel
// squares after. xvfb-run runs this test program again (the hidden case below) on the X server. The pictures
// stay under the build folder (tests/new-shots) for a person to look at. Needs xvfb-run, import and Pillow.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"

namespace fs = std::filesystem;

namespace {

// Prints how many alternations between the two checker colours, each a run of 8 pixels, the rows of the box
// hold at most: a white page has none, a transparent one a run across the whole page.
constexpr const char* kFindChecker = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert('RGB')
x0, y0, w, h = (int(v) for v in open(sys.argv[2]).read().split())
px = image.load()
def kind(x, y):
    p = px[x, y]
    if p == (255, 255, 255):
        return 'w'
    if p == (176, 176, 176):
        return 'g'
    return None
best = 0
for y in range(y0, y0 + h):
    runs = []
    x = x0
    while x < x0 + w:
        k = kind(x, y)
        end = x
        while end < x0 + w and kind(end, y) == k:
            end += 1
        runs.append((k, end - x))
        x = end
    # Inner runs only: the first and last may be cut by the page's edge.
    count = 0
    for i in range(1, len(runs) - 1):
        k, length = runs[i]
        if k is not None and length == 8 and runs[i - 1][0] not in (None, k):
            count += 1
            best = max(best, count)
        else:
            count = 0
print(best)
)";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(NewShots, DISABLED_ShowATransparentNew)
{
    const char* folder = std::getenv("SC_NEW_SHOTS");
    if (!folder) GTEST_SKIP() << "run by NewScreenshot";
    TestApplication();
    TTestHome home;
    InitializeUnits();
    TFakeServices services;
    TfrmMain window(services, {});
    window.move(0, 0);
    window.resize(1200, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.StartPageRuns == 1; }));

    const auto shoot = [&](const char* name) {
        QTest::qWait(800);
        EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / name));
    };
    shoot("before.png");
    services.NewAnswer = TNewDialogResult{.Background = TNewBackground::Transparent};
    auto* item = window.findChild<QAction*>(
        QString::fromLatin1(cmd::AdvPreviewMainMenuItem0.data(), cmd::AdvPreviewMainMenuItem0.size()));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_EQ(window.FDocument().HelperMethod(), hmPattern);
    shoot("after.png");

    auto* view =
        window.findChild<QWidget*>(QString::fromLatin1(frames::FDocument.data(), frames::FDocument.size()));
    ASSERT_NE(view, nullptr);
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    std::ofstream(std::string(folder) + "/view.box")
        << origin.x() << ' ' << origin.y() << ' ' << view->width() << ' ' << view->height() << '\n';
}

TEST(NewScreenshot, ATransparentNewShowsTheCheckerboardOnThePage)
{
    if (const std::string missing = shots::MissingTool(); !missing.empty())
        GTEST_SKIP() << missing << " is not installed (scripts/deps.sh --tests installs it)";
    const fs::path folder = shots::FreshFolder("new-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(folder, "SC_NEW_SHOTS", "NewShots.DISABLED_ShowATransparentNew",
                                              1280, 960))
        << "see " << (folder / "run.log");

    const auto alternations = [&](const char* shot) {
        int found = -1;
        std::istringstream(shots::PythonOutput(folder, "checker.py", kFindChecker,
                                               {(folder / shot).string(), (folder / "view.box").string()})) >>
            found;
        return found;
    };
    EXPECT_EQ(alternations("before.png"), 0) << "a white page shows no checkerboard";
    // The 5-inch page is hundreds of pixels wide at any zoom that fits the view: dozens of squares.
    EXPECT_GE(alternations("after.png"), 20)
        << "the transparent page's squares in " << (folder / "after.png");
}
