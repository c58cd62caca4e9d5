// The start splash and the wait window on the offscreen platform: where their parts sit, which picture the
// splash shows for what lies in the program's folder (pictures made by ImageMagick), how its bar moves, and
// the wait window's caption and bar.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../../TestHome.h"
#include "../EditorTestApp.h"
#include "editor/dialogs/unitExport.h"
#include "editor/dialogs/unitPro.h"
#include "editor/dialogs/unitProgress.h"
#include "engine/Units.h"

namespace fs = std::filesystem;

namespace {

// Asks the shell whether the tool is on the PATH, so the red-picture test skips rather than fails
// without ImageMagick.
bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The picture label and the progress bar, in splash coordinates.
const QRect kPicture(1, 1, 451, 274);
const QRect kBar(34, 207, 275, 21);

// The share of the picture's pixels, the bar's excepted, that are (nearly) pure red.
double RedShare(const QImage& shot)
{
    // The bounds run inclusive over 451 x 274. The bar and its one-pixel outline, 277 x 23, are
    // skipped, which leaves all at 123574 - 6371 = 117203, never zero.
    int red = 0, all = 0;
    for (int y = kPicture.top(); y <= kPicture.bottom(); ++y)
        for (int x = kPicture.left(); x <= kPicture.right(); ++x) {
            if (kBar.adjusted(-1, -1, 1, 1).contains(x, y)) continue;
            const QColor c = shot.pixelColor(x, y);
            ++all;
            red += c.red() > 240 && c.green() < 16 && c.blue() < 16;
        }
    return double(red) / all;
}

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
    }
    // The splash takes its folder as a prefix, so the trailing slash is needed before the file
    // name is appended.
    std::string Folder() const { return Home.Root().string() + "/"; }
    fs::path SplashFile() const { return Home.Root() / kSplashFileName; }

    TTestHome Home;
};

}  // namespace

TEST_F(SplashTest, PartsSitWhereTheyBelong)
{
    TfrmProgress splash(Folder());
    // The frameless splash is 456 x 280, with the picture one pixel in.
    EXPECT_EQ(splash.size(), QSize(456, 280));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Find<QLabel>(splash, "imgSplash")->geometry(), kPicture);
    EXPECT_EQ(Find<QWidget>(splash, "shSplash")->geometry(), QRect(0, 0, 454, 277));
    QProgressBar* bar = Find<QProgressBar>(splash, "pbarLoad");
    EXPECT_EQ(bar->geometry(), kBar);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(SplashTest, StartUpStepsFillTheBarToExactlyAHundred)
{
    TfrmProgress splash(Folder());
    QProgressBar* bar = Find<QProgressBar>(splash, "pbarLoad");
    std::vector<int> positions;
    // Advance adds to the bar: 4 at the start, then 12 steps of 8, reaching 4 + 96 = 100 exactly.
    splash.Advance(4);
    positions.push_back(bar->value());
    for (int i = 0; i < 12; ++i) {
        splash.Advance(8);
        positions.push_back(bar->value());
    }
    EXPECT_EQ(positions, (std::vector<int>{4, 12, 20, 28, 36, 44, 52, 60, 68, 76, 84, 92, 100}));
}

TEST_F(SplashTest, SplashJpgReplacesTheBuiltInPictureOnlyWhenItReads)
{
    if (!HasTool("convert")) GTEST_SKIP() << "ImageMagick is not installed (scripts/deps.sh installs it)";
    const QImage builtIn = TfrmProgress::BuiltInPicture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(builtIn.size(), QSize(451, 274));

    const std::string red = (Home.Root() / "red.jpg").string();
    ASSERT_EQ(std::system(("convert -size 900x600 xc:red '" + red + "'").c_str()), 0);
    std::string redBytes;
    {
        std::ifstream in(red, std::ios::binary);
        redBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Guards against convert writing an empty or tiny file, which would make the cut-short case
    // meaningless.
    ASSERT_GT(redBytes.size(), 200u);

    struct TCase {
        const char* Name;
        std::string Bytes;  // none: no file at all
        bool Red;
    };
    const TCase cases[] = {
        {"no file", "", false},
        {"a red JPEG", redBytes, true},
        {"a JPEG cut short", redBytes.substr(0, redBytes.size() / 3), false},
        {"text", "no picture here", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removed each time so a file from the previous case cannot stay behind for a case meant
        // to have none.
        fs::remove(SplashFile());
        if (!c.Bytes.empty()) std::ofstream(SplashFile(), std::ios::binary) << c.Bytes;
        TfrmProgress splash(Folder());
        const QImage shown =
            Find<QLabel>(splash, "imgSplash")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        if (c.Red) {
            // A red file that reads fills more than 99.9 % of the picture outside the bar. Any
            // other case must show the built-in picture exactly, with under 1 % red.
            EXPECT_GT(RedShare(splash.grab().toImage()), 0.999);
        } else {
            EXPECT_EQ(shown, builtIn);
            EXPECT_LT(RedShare(splash.grab().toImage()), 0.01);
        }
    }
}

TEST_F(SplashTest, AFileTooLargeToBeASplashIsNotRead)
{
    {
        std::ofstream file(SplashFile(), std::ios::binary);
    }
    // An empty file stretched to one byte past the limit. Its size alone must keep it from being
    // read.
    fs::resize_file(SplashFile(), kMaxSplashFileBytes + 1);
    TfrmProgress splash(Folder());
    EXPECT_EQ(Find<QLabel>(splash, "imgSplash")->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              TfrmProgress::BuiltInPicture().convertToFormat(QImage::Format_RGB32));
}

TEST_F(SplashTest, WaitWindowIsSigilcraftWhateverItWasCalledAndShowsTheExportsProgress)
{
    TQtExportServices services;
    {
        Tfrmpro wait;
        // frmpro points at the live wait window while it exists and is null after it is destroyed.
        EXPECT_EQ(frmpro, &wait);
        EXPECT_EQ(wait.size(), QSize(459, 106));
        QLabel* label = Find<QLabel>(wait, "Label1");
        EXPECT_EQ(label->text(), QStringLiteral("Please Wait ..."));
        EXPECT_EQ(label->pos(), QPoint(80, 16));
        QProgressBar* bar = Find<QProgressBar>(wait, "advpro");
        EXPECT_EQ(bar->geometry(), QRect(76, 41, 297, 25));
        EXPECT_EQ(bar->maximum(), 100);

        wait.setWindowTitle(QStringLiteral("Exporting"));
        wait.show();
        // Each show resets the caption to "Sigilcraft", whatever title was set before.
        EXPECT_EQ(wait.windowTitle(), QStringLiteral("Sigilcraft"));
        wait.hide();
        wait.setWindowTitle(QStringLiteral("Sending"));
        wait.show();
        EXPECT_EQ(wait.windowTitle(), QStringLiteral("Sigilcraft"));

        // The export services drive the wait window's bar through frmpro.
        services.SetWaitProgress(55);
        EXPECT_EQ(bar->value(), 55);
    }
    // Once the window is destroyed, frmpro is null, and the call after this must still return
    // without error.
    EXPECT_EQ(frmpro, nullptr);
    // With the window gone the export goes on without it.
    services.SetWaitProgress(65);
}
