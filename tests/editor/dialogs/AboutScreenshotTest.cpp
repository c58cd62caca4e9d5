// The About box on a virtual display with a one-colour "About.JPG" made by ImageMagick beside it: Pillow must
// find that colour filling the banner's 476 x 93 pixels at the top of the box in an ImageMagick `import`
// screenshot. xvfb-run runs this test program again (the hidden case) on the X server; the picture stays
// under the build folder (tests/about-shots) for a person to look at. Skips only where a tool is absent.

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/dialogs/unitAboutUs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_ABOUT_SHOTS";
// Sea green, far from any colour of the box itself.
constexpr const char* kBannerColour = "#2E8B57";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(AboutBoxShot, DISABLED_Show)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by AboutBoxScreenshot";
    TestApplication();
    TFakeShell shell;
    // The pointer stays off the links, so the picture shows them at rest.
    QCursor::setPos(0, 0);
    TfrmAboutUs box(shell, PublisherTexts(), std::string(folder) + "/");
    box.move(40, 40);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::qWait(500);
    EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / "about.png"));
}

TEST(AboutBoxScreenshot, TheAboutPictureFillsTheBanner)
{
    const std::string missing = shots::MissingTool({"xvfb-run", "import", "convert", "/usr/bin/python3"});
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("about-shots");
    ASSERT_EQ(std::system(("convert -size 476x93 'xc:" + std::string(kBannerColour) + "' -quality 95 '" +
                           (dir / "About.JPG").string() + "'")
                              .c_str()),
              0);
    ASSERT_TRUE(shots::RunUnderVirtualDisplay(dir, kFolderVariable, "AboutBoxShot.DISABLED_Show", 800, 600))
        << "see " << (dir / "run.log");

    const shots::TColourBox banner = shots::ColourBoxes(dir / "about.png", {{kBannerColour, 6}})[0];
    EXPECT_EQ(banner.Width, 476);
    EXPECT_EQ(banner.Height, 93);
    EXPECT_EQ(banner.Count, 476 * 93);
    // The banner heads the box: its left edge is the box's, a title bar's height or less below where it went.
    EXPECT_NEAR(banner.Left, 40, 12);
    EXPECT_GE(banner.Top, 40);
    EXPECT_LT(banner.Top, 40 + 60);
}
