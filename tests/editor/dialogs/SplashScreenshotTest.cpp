// The start splash on a virtual display with a red "Splash.JPG" of 900 x 600 made by ImageMagick beside it:
// in an ImageMagick `import` screenshot Pillow must find the red filling the splash's 451 x 274 picture (all
// but the bar over it), and the 456 x 280 splash that holds it in the middle of the screen. xvfb-run runs
// this test program again (the hidden case) on the X server; the picture stays under the build folder
// (tests/splash-shots) for a person to look at. Skips only where a tool is absent.

#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/dialogs/unitProgress.h"
#include "engine/Units.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_SPLASH_SHOTS";
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(SplashShot, DISABLED_Show)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by SplashScreenshot";
    TestApplication();
    InitializeUnits();
    TfrmProgress splash(std::string(folder) + "/");
    splash.ShowAtOnce();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    splash.Advance(40);
    QTest::qWait(500);
    EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / "splash.png"));
}

TEST(SplashScreenshot, TheRedSplashJpgFillsThePictureInTheMiddleOfTheScreen)
{
    const std::string missing = shots::MissingTool({"xvfb-run", "import", "convert", "/usr/bin/python3"});
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("splash-shots");
    const fs::path red = dir / "red.jpg";
    ASSERT_EQ(std::system(("convert -size 900x600 xc:red '" + red.string() + "'").c_str()), 0);
    fs::rename(red, dir / kSplashFileName);
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kFolderVariable, "SplashShot.DISABLED_Show", kScreenWidth,
                                              kScreenHeight))
        << "see " << (dir / "run.log");

    // Red: each channel within 19 of pure red.
    const shots::TColourBox picture = shots::ColourBoxes(dir / "splash.png", {{"#FF0000", 19}})[0];
    EXPECT_EQ(picture.Width, 451);
    EXPECT_EQ(picture.Height, 274);
    // All of the picture but the bar (275 x 21) and its outline.
    EXPECT_GE(picture.Count, 451 * 274 - 277 * 23);
    EXPECT_LE(picture.Count, 451 * 274 - 275 * 21 + 2 * (275 + 21));
    // The splash holds the picture one pixel in; its 456 x 280 stand in the middle of the screen.
    EXPECT_NEAR(picture.Left - 1 + 456 / 2, kScreenWidth / 2, 1);
    EXPECT_NEAR(picture.Top - 1 + 280 / 2, kScreenHeight / 2, 1);
}
