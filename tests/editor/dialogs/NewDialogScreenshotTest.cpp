// The New dialog on a virtual display, opened with a red background stored by an earlier New. ImageMagick's
// `import` takes the screen with the colour option chosen, and again after White is clicked. Pillow then
// looks inside the colour button for a block of pure red: there while the button is enabled, gone once it is
// disabled. xvfb-run runs this test program again (the hidden case) on the X server; the pictures stay under
// the build folder (tests/new-dialog-shots) for a person to look at. Skips only where a tool is absent.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/unitNew.h"
#include "engine/Units.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_NEW_DIALOG_SHOTS";

// Prints the side of the largest square of pure red (255, 0, 0) inside the box, found row by row.
constexpr const char* kFindRed = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert('RGB')
x0, y0, w, h = (int(v) for v in open(sys.argv[2]).read().split())
px = image.load()
rows = []
for y in range(y0, y0 + h):
    xs = [x for x in range(x0, x0 + w) if px[x, y] == (255, 0, 0)]
    rows.append(len(xs))
best = 0
run = 0
for count in rows:
    run = run + 1 if count > 0 else 0
    best = max(best, min(run, count))
print(best)
)";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(NewDialogShot, DISABLED_Show)
{
    const char* given = std::getenv(kFolderVariable);
    if (!given) GTEST_SKIP() << "run by NewDialogScreenshot";
    const std::string folder = given;
    TTestHome home;
    TestApplication();
    InitializeUnits();
    QCursor::setPos(0, 0);
    ProjectsFolder = folder + "/Projects";
    fs::create_directories(ProjectsFolder);
    TSettingsStore store;
    for (const auto& [name, value] :
         {std::pair{CanvasWidthValue, "100"}, std::pair{CanvasHeightValue, "50"},
          std::pair{CanvasMeasureTypeValue, "Mm"}, std::pair{CanvasResolutionValue, "300"},
          std::pair{CanvasOutputValue, "Background"}, std::pair{CanvasColorValue, "clRed"}})
        ASSERT_TRUE(store.WriteString(ProjectKey, name, value));

    TFakeServices services;
    TfrmNew dialog(services);
    dialog.move(100, 80);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(800);
    ASSERT_TRUE(shots::ShootScreen(fs::path(folder) / "colour.png"));
    auto* button = dialog.findChild<QWidget*>(QString::fromLatin1(newproject::cpbBackground.data()));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    std::ofstream(folder + "/button.box")
        << origin.x() << ' ' << origin.y() << ' ' << button->width() << ' ' << button->height() << '\n';

    dialog.findChild<QRadioButton*>(QString::fromLatin1(newproject::optWhite.data()))->click();
    EXPECT_FALSE(button->isEnabled());
    QTest::qWait(800);
    ASSERT_TRUE(shots::ShootScreen(fs::path(folder) / "white.png"));
    ProjectsFolder.clear();
}

TEST(NewDialogScreenshot, AStoredRedBackgroundShowsOnTheEnabledColourButton)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("new-dialog-shots");
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kFolderVariable, "NewDialogShot.DISABLED_Show", 1024, 768))
        << "see " << (dir / "run.log");

    const auto redSquare = [&](const char* shot) {
        int side = -1;
        std::istringstream(shots::PythonOutput(dir, "red.py", kFindRed,
                                               {(dir / shot).string(), (dir / "button.box").string()})) >>
            side;
        return side;
    };
    EXPECT_GE(redSquare("colour.png"), 10) << "the red swatch in " << (dir / "colour.png");
    EXPECT_EQ(redSquare("white.png"), 0) << "a disabled swatch shows no pure red: " << (dir / "white.png");
}
