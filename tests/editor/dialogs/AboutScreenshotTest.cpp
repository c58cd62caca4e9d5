// The About box on a virtual display with a one-colour "About.JPG" made by ImageMagick beside it: Pillow must
// find that colour filling the banner's 476 x 93 pixels at the top of the box in an ImageMagick `import`
// screenshot. xvfb-run runs this test program again (the hidden case) on the X server; the picture stays
// under the build folder (tests/about-shots) for a person to look at. Skips only where a tool is absent.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCursor>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/dialogs/unitAboutUs.h"

namespace fs = std::filesystem;

namespace {

bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

const fs::path kShots = fs::path(SC_BINARY_DIR) / "tests" / "about-shots";
// Sea green, far from any colour of the box itself.
constexpr const char* kBannerColour = "#2E8B57";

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
TEST(AboutBoxShot, DISABLED_Show)
{
    const char* folder = std::getenv("SC_ABOUT_SHOTS");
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
    EXPECT_EQ(std::system(("import -window root '" + std::string(folder) + "/about.png'").c_str()), 0);
}

TEST(AboutBoxScreenshot, TheAboutPictureFillsTheBanner)
{
    for (const char* tool : {"xvfb-run", "import", "convert", "/usr/bin/python3"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "Pillow is not installed (python3-pil)";
    fs::remove_all(kShots);
    fs::create_directories(kShots);
    ASSERT_EQ(std::system(("convert -size 476x93 'xc:" + std::string(kBannerColour) + "' -quality 95 '" +
                           (kShots / "About.JPG").string() + "'")
                              .c_str()),
              0);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Display numbers are searched from one of this process's own, so that screenshot tests running at the
    // same time do not race for the same free number.
    const std::string serverNumber = std::to_string(100 + (getpid() + 200) % 800);
    const std::string command =
        "SC_ABOUT_SHOTS='" + kShots.string() +
        "' ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb xvfb-run -a -n " + serverNumber +
        " -s '-screen 0 800x600x24' '" + self +
        "' --gtest_filter=AboutBoxShot.DISABLED_Show --gtest_also_run_disabled_tests > '" +
        (kShots / "run.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (kShots / "run.log");

    // The box of pixels within a small distance of the banner colour, and how many there are.
    const std::string script = (kShots / "banner.py").string();
    std::ofstream(script)
        << "import sys\n"
           "from PIL import Image\n"
           "im = Image.open(sys.argv[1]).convert('RGB')\n"
           "want = tuple(int(sys.argv[2][i:i + 2], 16) for i in (1, 3, 5))\n"
           "w, h = im.size\n"
           "px = im.load()\n"
           "hits = [(x, y) for y in range(h) for x in range(w)\n"
           "        if max(abs(a - b) for a, b in zip(px[x, y], want)) <= 6]\n"
           "if not hits:\n"
           "    print('0 0 0 0 0')\n"
           "else:\n"
           "    xs = [p[0] for p in hits]; ys = [p[1] for p in hits]\n"
           "    print(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, len(hits))\n";
    std::istringstream found(Output("/usr/bin/python3 '" + script + "' '" + (kShots / "about.png").string() +
                                    "' '" + kBannerColour + "'"));
    int left = 0, top = 0, width = 0, height = 0, count = 0;
    found >> left >> top >> width >> height >> count;
    EXPECT_EQ(width, 476);
    EXPECT_EQ(height, 93);
    EXPECT_EQ(count, 476 * 93);
    // The banner heads the box: its left edge is the box's, a title bar's height or less below where it went.
    EXPECT_NEAR(left, 40, 12);
    EXPECT_GE(top, 40);
    EXPECT_LT(top, 40 + 60);
}
