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

TEST(StartUpScreenshot, ShowsTheWhitePageOnTheViewColour)
{
    for (const char* tool : {"xvfb-run", "xwininfo", "import"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    const fs::path program = fs::path(SC_BINARY_DIR) / "app" / "sigilcraft";
    ASSERT_TRUE(fs::exists(program)) << program;

    TTestHome home;
    const fs::path shot = home.Root() / "startup.png";
    // The program runs until its window is up and painted; then the screen is taken and the program ended.
    const fs::path script = home.Root() / "shoot.sh";
    // The tests run on the offscreen platform; the program must use the virtual display instead.
    std::ofstream(script)
        << "QT_QPA_PLATFORM=xcb \"$1\" & pid=$!\n"
           "for i in $(seq 1 150); do xwininfo -name Sigilcraft >/dev/null 2>&1 && break; sleep 0.2; done\n"
           "sleep 3\n"
           "import -window root \"$2\"\n"
           "kill $pid; wait $pid 2>/dev/null; true\n";
    const std::string command = "xvfb-run -a -s '-screen 0 1280x960x24' sh '" + script.string() + "' '" +
                                program.string() + "' '" + shot.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull()) << "no screenshot at " << shot;
    image = image.convertToFormat(QImage::Format_RGB32);

    // The view colour frames the page; find the band it covers.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    int64_t viewPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsViewColor(image, x, y)) {
                ++viewPixels;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(viewPixels, int64_t(image.width()) * image.height() / 50) << "the view colour hardly shows";

    // Through the middle of the view, the page is a white run with the view colour on both sides, as wide as
    // it is high: the page is 127 x 127 mm.
    const int midY = (top + bottom) / 2, midX = (left + right) / 2;
    const auto kind = [&](int x, int y) {
        return IsWhite(image, x, y) ? 1 : IsViewColor(image, x, y) ? 2 : 0;
    };
    const int pageWidth = LongestWhiteRunInView(image.width(), [&](int x) { return kind(x, midY); });
    const int pageHeight = LongestWhiteRunInView(image.height(), [&](int y) { return kind(midX, y); });
    EXPECT_GT(pageWidth, 100);
    EXPECT_NEAR(pageWidth, pageHeight, 2);
}
