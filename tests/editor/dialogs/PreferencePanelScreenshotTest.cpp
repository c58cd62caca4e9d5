// The Preference Panel on a virtual display, opened over a page coloured $0000FF (red). ImageMagick's
// `import` takes the screen; Pillow then looks inside the "Background Color" swatch for a block of pure red.
// xvfb-run runs this test program again (the hidden case) on the X server; the picture stays under the build
// folder (tests/preference-panel-shots) for a person to look at. Skips only where a tool is absent.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/frame/EditorState.h"
#include "editor/dialogs/unitCanvasSetup.h"
#include "editor/dialogs/unitGeneralSetup.h"
#include "editor/dialogs/unitPreferencePanel.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_PREFERENCE_PANEL_SHOTS";

// Prints the side of the largest square of pure red (255, 0, 0) inside the box, found row by row.
constexpr const char* kFindRed = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert('RGB')
x0, y0, w, h = (int(v) for v in open(sys.argv[2]).read().split())
px = image.load()
best = 0
run = 0
for y in range(y0, y0 + h):
    count = sum(1 for x in range(x0, x0 + w) if px[x, y] == (255, 0, 0))
    run = run + 1 if count > 0 else 0
    best = max(best, min(run, count))
print(best)
)";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(PreferencePanelShot, DISABLED_Show)
{
    const char* given = std::getenv(kFolderVariable);
    if (!given) GTEST_SKIP() << "run by PreferencePanelScreenshot";
    const std::string folder = given;
    TTestHome home;
    TestApplication();
    InitializeUnits();
    QCursor::setPos(0, 0);

    TdtpDocument document;
    document.NewDocument();
    document.CurrentPage()->SetPageColor(MakeTColor(0x0000FF));
    TEditorState state;
    TFakeServices services;
    TFakeFrames frames;
    TEditorContext ctx{document, state, services, frames};
    TfrmCanvasSetup canvas;
    TfrmGeneralSetup general;
    TfrmPreferencePanel panel(ctx, canvas, general);
    panel.move(100, 80);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTest::qWait(800);
    ASSERT_TRUE(shots::ShootScreen(fs::path(folder) / "panel.png"));
    auto* swatch = panel.findChild<QWidget*>(QString::fromLatin1(canvassetup::cpbBackground.data()));
    ASSERT_NE(swatch, nullptr);
    EXPECT_TRUE(swatch->isEnabled());
    const QPoint origin = swatch->mapToGlobal(QPoint(0, 0));
    std::ofstream(folder + "/swatch.box")
        << origin.x() << ' ' << origin.y() << ' ' << swatch->width() << ' ' << swatch->height() << '\n';
}

TEST(PreferencePanelScreenshot, ARedPageShowsOnTheBackgroundColourSwatch)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("preference-panel-shots");
    ASSERT_TRUE(
        shots::RunUnderVirtualDisplay(dir, kFolderVariable, "PreferencePanelShot.DISABLED_Show", 1024, 768))
        << "see " << (dir / "run.log");
    int side = -1;
    std::istringstream(shots::PythonOutput(dir, "red.py", kFindRed,
                                           {(dir / "panel.png").string(), (dir / "swatch.box").string()})) >>
        side;
    EXPECT_GE(side, 10) << "the red swatch in " << (dir / "panel.png");
}
