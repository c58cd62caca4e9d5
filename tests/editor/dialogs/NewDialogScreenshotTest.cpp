// The New dialog on a virtual display, opened with a red background stored by an earlier New. ImageMagick's
// `import` takes the screen with the colour option chosen, and again after White is clicked. Pillow then
// looks inside the colour button for a block of pure red: there while the button is enabled, gone once it is
// disabled. xvfb-run runs this test program again (the hidden case) on the X server; the pictures stay under
// the build folder (tests/new-dialog-shots) for a person to look at. Skips only where a tool is absent.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QRadioButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/commands/unitLib.h"
#include "editor/dialogs/unitNew.h"
#include "engine/Units.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

const fs::path kShots = fs::path(SC_BINARY_DIR) / "tests" / "new-dialog-shots";

bool Shoot(const std::string& folder, const char* name)
{
    return std::system(("import -window root '" + folder + "/" + name + "'").c_str()) == 0;
}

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
    const char* shots = std::getenv("SC_NEW_DIALOG_SHOTS");
    if (!shots) GTEST_SKIP() << "run by NewDialogScreenshot";
    const std::string folder = shots;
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
    ASSERT_TRUE(Shoot(folder, "colour.png"));
    auto* button = dialog.findChild<QWidget*>(QString::fromLatin1(newproject::cpbBackground.data()));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    std::ofstream(folder + "/button.box")
        << origin.x() << ' ' << origin.y() << ' ' << button->width() << ' ' << button->height() << '\n';

    dialog.findChild<QRadioButton*>(QString::fromLatin1(newproject::optWhite.data()))->click();
    EXPECT_FALSE(button->isEnabled());
    QTest::qWait(800);
    ASSERT_TRUE(Shoot(folder, "white.png"));
    ProjectsFolder.clear();
}

TEST(NewDialogScreenshot, AStoredRedBackgroundShowsOnTheEnabledColourButton)
{
    for (const char* tool : {"xvfb-run", "import", "/usr/bin/python3"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "Pillow is not installed (python3-pil)";
    fs::remove_all(kShots);
    fs::create_directories(kShots);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Display numbers are searched from one of this process's own, so that screenshot tests running at the
    // same time do not race for the same free number.
    const std::string serverNumber = std::to_string(100 + (getpid() + 500) % 800);
    const std::string command =
        "SC_NEW_DIALOG_SHOTS='" + kShots.string() + "' HOME='" + kShots.string() + "' XDG_CONFIG_HOME='" +
        (kShots / ".config").string() + "' XDG_DATA_HOME='" + (kShots / ".local/share").string() +
        "' ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb xvfb-run -a -n " + serverNumber +
        " -s '-screen 0 1024x768x24' '" + self +
        "' --gtest_filter=NewDialogShot.DISABLED_Show --gtest_also_run_disabled_tests > '" +
        (kShots / "run.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (kShots / "run.log");

    const fs::path script = kShots / "red.py";
    std::ofstream(script) << kFindRed;
    const auto redSquare = [&](const char* shot) {
        const fs::path result = kShots / (std::string(shot) + ".txt");
        EXPECT_EQ(std::system(("/usr/bin/python3 '" + script.string() + "' '" + (kShots / shot).string() +
                               "' '" + (kShots / "button.box").string() + "' > '" + result.string() + "'")
                                  .c_str()),
                  0);
        int side = -1;
        std::ifstream(result) >> side;
        return side;
    };
    EXPECT_GE(redSquare("colour.png"), 10) << "the red swatch in " << (kShots / "colour.png");
    EXPECT_EQ(redSquare("white.png"), 0) << "a disabled swatch shows no pure red: " << (kShots / "white.png");
}
