// The real program started on a virtual display: the screenshot must show the blank page, white, on the
// view's colour, with the rulers around the view. Needs xvfb-run, xwininfo (x11-utils) and ImageMagick's
// import; it skips, saying which is missing, only where one of them is truly absent. The pictures stay in
// the build folder under tests/startup-shots/<test>.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>

#include "../TestHome.h"
#include "Screenshots.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"

namespace fs = std::filesystem;

namespace {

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

// A run of pixels along a line, from First to Last.
struct TRun {
    int First = 0;
    int Last = -1;
    int Length() const { return Last - First + 1; }
};

}  // namespace

// The program started on a virtual display with the given project (none when empty), and the screen taken
// once its window is up and painted.
class StartUpScreenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = shots::MissingTool({"xvfb-run", "xwininfo", "import", "xdotool"}, false);
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
        ASSERT_TRUE(fs::exists(Program)) << Program;
        InitializeUnits();
        Folder = shots::FreshFolder(std::string("startup-shots/") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // Under a loaded machine the window may not be painted when the picture is taken; a picture without the
    // view's colour is taken again.
    QImage Shoot(const std::string& project)
    {
        QImage image;
        for (int attempt = 0; attempt < 3; ++attempt) {
            image = ShootOnce(project);
            if (!image.isNull() && ViewPixels(image) > int64_t(image.width()) * image.height() / 50) break;
        }
        return image;
    }

    static int64_t ViewPixels(const QImage& image)
    {
        int64_t count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += IsViewColor(image, x, y);
        return count;
    }

    QImage ShootOnce(const std::string& project)
    {
        const fs::path shot = Folder / "startup.png";
        const fs::path script = Folder / "shoot.sh";
        // The tests run on the offscreen platform; the program must use the virtual display instead.
        std::ofstream(script) << "QT_QPA_PLATFORM=xcb \"$1\" $3 & pid=$!\n"
                                 "for i in $(seq 1 150); do xwininfo -name Sigilcraft >/dev/null 2>&1 && "
                                 "break; sleep 0.2; done\n"
                                 "sleep 3\n"
                                 // The start page opens over the window at every start, under the box that
                                 // says no content store is reachable: Esc closes the box, then leaves the
                                 // page as its Cancel does.
                                 "for i in 1 2; do xdotool key Escape; sleep 1; done\n"
                                 "sleep 1\n"
                                 "import -window root \"$2\"\n"
                                 "kill $pid; wait $pid 2>/dev/null; true\n";
        std::filesystem::remove(shot);
        EXPECT_TRUE(
            shots::RunOnVirtualDisplay({"sh", script.string(), Program.string(), shot.string(), project},
                                       Folder / "run.log", shots::TDisplay{.Width = 1280, .Height = 960}))
            << "see " << (Folder / "run.log");
        QImage image(QString::fromStdString(shot.string()));
        EXPECT_FALSE(image.isNull()) << "no screenshot at " << shot;
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // The white page inside the area the view colour covers: its extent across and down.
    static std::pair<TRun, TRun> Page(const QImage& image, int& viewTop)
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
        viewTop = top;
        TRun across{right, left}, down{bottom, top};
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (IsWhite(image, x, y)) {
                    across = {std::min(across.First, x), std::max(across.Last, x)};
                    down = {std::min(down.First, y), std::max(down.Last, y)};
                }
        return {across, down};
    }

    // The number labels of the top ruler over the page's width: groups of dark columns in the label rows of
    // the ruler, which sits right above the view.
    static int RulerLabelsOver(const QImage& image, int viewTop, const TRun& across)
    {
        int groups = 0;
        int lastDark = -100;
        for (int x = across.First - 2; x <= across.Last + 12; ++x) {
            bool dark = false;
            for (int y = viewTop - 22; y <= viewTop - 10; ++y) {
                const QColor c = image.pixelColor(x, y);
                dark = dark || c.red() + c.green() + c.blue() < 300;
            }
            if (!dark) continue;
            if (x - lastDark > 3) ++groups;
            lastDark = x;
        }
        return groups;
    }

    TTestHome Home;
    fs::path Folder;  // the pictures, kept for a person to look at
    const fs::path Program = fs::path(SC_BINARY_DIR) / "app" / "sigilcraft";
};

TEST_F(StartUpScreenshot, ShowsTheSquareWhitePageOnTheViewColourUnderRulersInInches)
{
    const QImage image = Shoot("");
    int viewTop = 0;
    const auto [across, down] = Page(image, viewTop);
    EXPECT_GT(across.Length(), 100);
    EXPECT_NEAR(across.Length(), down.Length(), 2);
    // 127 mm is five inches: the labels 0 to 5 stand over the page (centimetres would give 0 to 12).
    EXPECT_EQ(RulerLabelsOver(image, viewTop, across), 6);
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
    int viewTop = 0;
    const auto [across, down] = Page(image, viewTop);
    EXPECT_GT(down.Length(), 50);
    EXPECT_NEAR(across.Length(), 2 * down.Length(), 3);
}
