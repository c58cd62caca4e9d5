// The start splash on a virtual display with a red "Splash.JPG" of 900 x 600 made by ImageMagick beside it:
// in an ImageMagick `import` screenshot Pillow must find the red filling the splash's 451 x 274 picture (all
// but the bar over it), and the 456 x 280 splash that holds it in the middle of the screen. xvfb-run runs
// this test program again (the hidden case) on the X server; the picture stays under the build folder
// (tests/splash-shots) for a person to look at. Skips only where a tool is absent.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../EditorTestApp.h"
#include "editor/dialogs/unitProgress.h"
#include "engine/Units.h"

namespace fs = std::filesystem;

namespace {

bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

const fs::path kShots = fs::path(SC_BINARY_DIR) / "tests" / "splash-shots";
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

std::string Output(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string output;
    char buffer[256];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    return output;
}

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(SplashShot, DISABLED_Show)
{
    const char* folder = std::getenv("SC_SPLASH_SHOTS");
    if (!folder) GTEST_SKIP() << "run by SplashScreenshot";
    TestApplication();
    InitializeUnits();
    TfrmProgress splash(std::string(folder) + "/");
    splash.ShowAtOnce();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    splash.Advance(40);
    QTest::qWait(500);
    EXPECT_EQ(std::system(("import -window root '" + std::string(folder) + "/splash.png'").c_str()), 0);
}

TEST(SplashScreenshot, TheRedSplashJpgFillsThePictureInTheMiddleOfTheScreen)
{
    for (const char* tool : {"xvfb-run", "import", "convert", "/usr/bin/python3"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "Pillow is not installed (python3-pil)";
    fs::remove_all(kShots);
    fs::create_directories(kShots);
    const fs::path red = kShots / "red.jpg";
    ASSERT_EQ(std::system(("convert -size 900x600 xc:red '" + red.string() + "'").c_str()), 0);
    fs::rename(red, kShots / kSplashFileName);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Display numbers are searched from one of this process's own, so that screenshot tests running at the
    // same time do not race for the same free number.
    const std::string serverNumber = std::to_string(100 + (getpid() + 300) % 800);
    const std::string command =
        "SC_SPLASH_SHOTS='" + kShots.string() +
        "' ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb xvfb-run -a -n " + serverNumber +
        " -s '-screen 0 " + std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24' '" +
        self + "' --gtest_filter=SplashShot.DISABLED_Show --gtest_also_run_disabled_tests > '" +
        (kShots / "run.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (kShots / "run.log");

    // The box of the red pixels and their number.
    const std::string script = (kShots / "red.py").string();
    std::ofstream(script) << "import sys\n"
                             "from PIL import Image\n"
                             "im = Image.open(sys.argv[1]).convert('RGB')\n"
                             "w, h = im.size\n"
                             "px = im.load()\n"
                             "hits = [(x, y) for y in range(h) for x in range(w)\n"
                             "        if px[x, y][0] > 235 and px[x, y][1] < 20 and px[x, y][2] < 20]\n"
                             "if not hits:\n"
                             "    print('0 0 0 0 0')\n"
                             "else:\n"
                             "    xs = [p[0] for p in hits]; ys = [p[1] for p in hits]\n"
                             "    print(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, "
                             "len(hits))\n";
    std::istringstream found(
        Output("/usr/bin/python3 '" + script + "' '" + (kShots / "splash.png").string() + "'"));
    int left = 0, top = 0, width = 0, height = 0, count = 0;
    found >> left >> top >> width >> height >> count;
    EXPECT_EQ(width, 451);
    EXPECT_EQ(height, 274);
    // All of the picture but the bar (275 x 21) and its outline.
    EXPECT_GE(count, 451 * 274 - 277 * 23);
    EXPECT_LE(count, 451 * 274 - 275 * 21 + 2 * (275 + 21));
    // The splash holds the picture one pixel in; its 456 x 280 stand in the middle of the screen.
    EXPECT_NEAR(left - 1 + 456 / 2, kScreenWidth / 2, 1);
    EXPECT_NEAR(top - 1 + 280 / 2, kScreenHeight / 2, 1);
}
