// The real program started on a virtual display: the screenshot must show the blank page, white, on the
// view's colour, with the rulers around the view. Needs xvfb-run, xwininfo (x11-utils) and ImageMagick's
// import; it skips, saying which is missing, only where one of them is truly absent.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../TestHome.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"

namespace fs = std::filesystem;

namespace {

bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The view colour of the main window's document: $FEE2CB as a colour value, blue in the high byte.
const QColor kViewColor(203, 226, 254);

bool IsViewColor(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == kViewColor;
}

bool IsWhite(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(255, 255, 255);
}

// The longest run of white pixels with the view colour right before and right after it, along a line.
template <class Pixel>
int LongestWhiteRunInView(int length, Pixel pixel)
{
    int best = 0;
    for (int start = 1; start < length; ++start) {
        if (pixel(start) != 1 || pixel(start - 1) != 2) continue;
        int end = start;
        while (end < length && pixel(end) == 1) ++end;
        if (end < length && pixel(end) == 2) best = std::max(best, end - start);
        start = end;
    }
    return best;
}

}  // namespace

// The program started on a virtual display with the given project (none when empty), and the screen taken
// once its window is up and painted.
class StartUpScreenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"xvfb-run", "xwininfo", "import"})
            if (!HasTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
        ASSERT_TRUE(fs::exists(Program)) << Program;
        InitializeUnits();
    }

    QImage Shoot(const std::string& project)
    {
        const fs::path shot = Home.Root() / "startup.png";
        const fs::path script = Home.Root() / "shoot.sh";
        // The tests run on the offscreen platform; the program must use the virtual display instead.
        std::ofstream(script) << "QT_QPA_PLATFORM=xcb \"$1\" $3 & pid=$!\n"
                                 "for i in $(seq 1 150); do xwininfo -name Sigilcraft >/dev/null 2>&1 && "
                                 "break; sleep 0.2; done\n"
                                 "sleep 3\n"
                                 "import -window root \"$2\"\n"
                                 "kill $pid; wait $pid 2>/dev/null; true\n";
        const std::string command = "xvfb-run -a -s '-screen 0 1280x960x24' sh '" + script.string() + "' '" +
                                    Program.string() + "' '" + shot.string() + "' '" + project +
                                    "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        QImage image(QString::fromStdString(shot.string()));
        EXPECT_FALSE(image.isNull()) << "no screenshot at " << shot;
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // The width and height of the white page through the middle of the view, which the view colour frames.
    static std::pair<int, int> PageSize(const QImage& image)
    {
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        int64_t viewPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (IsViewColor(image, x, y)) {
                    ++viewPixels;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        EXPECT_GT(viewPixels, int64_t(image.width()) * image.height() / 50) << "the view colour hardly shows";
        const int midY = (top + bottom) / 2, midX = (left + right) / 2;
        const auto kind = [&](int x, int y) {
            return IsWhite(image, x, y) ? 1 : IsViewColor(image, x, y) ? 2 : 0;
        };
        return {LongestWhiteRunInView(image.width(), [&](int x) { return kind(x, midY); }),
                LongestWhiteRunInView(image.height(), [&](int y) { return kind(midX, y); })};
    }

    TTestHome Home;
    const fs::path Program = fs::path(SC_BINARY_DIR) / "app" / "sigilcraft";
};

TEST_F(StartUpScreenshot, ShowsTheSquareWhitePageOnTheViewColour)
{
    const QImage image = Shoot("");
    const auto [width, height] = PageSize(image);
    EXPECT_GT(width, 100);
    EXPECT_NEAR(width, height, 2);
}

TEST_F(StartUpScreenshot, OpensTheProjectGivenOnTheCommandLine)
{
    // A page twice as wide as it is high, written by the engine alone.
    const fs::path project = Home.Root() / "Wide.mkw";
    {
        TdtpDocument document;
        document.NewDocument();
        document.SetDefaultPageWidth(120);
        document.SetDefaultPageHeight(60);
        document.SaveToFile(project.string());
    }
    const QImage image = Shoot(project.string());
    const auto [width, height] = PageSize(image);
    EXPECT_GT(height, 50);
    EXPECT_NEAR(width, 2 * height, 3);
}
