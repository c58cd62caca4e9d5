// The ribbon at twice the scale on a virtual display, shot as the export wizard's stages are: xvfb-run runs
// this test program again (the hidden case below) with QT_SCALE_FACTOR=2; it shows the main window as the
// program does, opens the Color page, shoots the screen with ImageMagick's import and draws the "Shadow"
// caption alone. The caption on the screen must be the caption alone: nothing of a neighbouring tool bar
// over it. The pictures stay under the build folder (tests/ribbon-shots) for a person to look at. Needs
// xvfb-run and import; skips only where one is absent.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "MainWindowShot.h"
#include "Screenshots.h"
#include "editor/frame/FrameNames.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

namespace fs = std::filesystem;

namespace {

bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

const fs::path kShots = fs::path(SC_BINARY_DIR) / "tests" / "ribbon-shots";
constexpr const char* kCaption = "AdvToolBarShadowToolCaption";
constexpr const char* kCollapsedCaption = "AdvToolBarShadowToolCollapsed";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(RibbonScaleShots, DISABLED_ShowTheColorPage)
{
    const char* folder = std::getenv("SC_RIBBON_SHOTS");
    if (!folder) GTEST_SKIP() << "run by RibbonAtScaleTwo";
    TMainWindowShot shot;
    ASSERT_TRUE(shot.Show());
    TfrmMain& window = shot.Window;
    window.SetValue(frames::AdvToolBarPager, 1);
    QTest::qWait(600);

    auto* page = window.findChild<QWidget*>(QString::fromLatin1(frames::AdvToolBarPage2.data()));
    ASSERT_NE(page, nullptr);
    const std::string dir(folder);
    ASSERT_EQ(std::system(("import -window root '" + dir + "/screen.png'").c_str()), 0);
    // Each shown caption drawn alone, at the screen's scale, and where it stands on the screen in device
    // pixels.
    std::ofstream list(dir + "/captions.txt");
    // A bar the row has no room for shows its caption on the button it collapsed to.
    for (QWidget* caption : page->findChildren<QWidget*>()) {
        if (!caption->isVisible() || !(caption->objectName().endsWith(QStringLiteral("Caption")) ||
                                       caption->objectName().endsWith(QStringLiteral("Collapsed"))))
            continue;
        const QString name = caption->objectName();
        ASSERT_TRUE(caption->grab().save(QString::fromStdString(dir + "/") + name + QStringLiteral(".png")));
        const qreal scale = caption->devicePixelRatioF();
        const QPoint at = caption->mapToGlobal(QPoint(0, 0));
        list << name.toStdString() << ' ' << qRound(at.x() * scale) << ' ' << qRound(at.y() * scale) << ' '
             << scale << '\n';
    }
}

TEST(RibbonScaleScreenshots, EveryCaptionOfTheColorPageIsWholeAtScaleTwo)
{
    for (const char* tool : {"xvfb-run", "import"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    fs::remove_all(kShots);
    fs::create_directories(kShots);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Display numbers are searched from one of this process's own, so that screenshot tests running at the
    // same time do not race for the same free number.
    const std::string serverNumber = std::to_string(100 + (getpid() + 200) % 800);
    // The X platform's own libraries keep a little memory for the life of the process; leaks are not this
    // run's concern.
    const std::string command =
        "SC_RIBBON_SHOTS='" + kShots.string() +
        "' ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 xvfb-run -a -n " + serverNumber +
        " -s '-screen 0 1280x960x24' '" + self +
        "' --gtest_filter=RibbonScaleShots.DISABLED_ShowTheColorPage "
        "--gtest_also_run_disabled_tests > '" +
        (kShots / "run.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (kShots / "run.log");

    const QImage screen = QImage(QString::fromStdString((kShots / "screen.png").string()))
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(screen.isNull());
    std::ifstream list(kShots / "captions.txt");
    std::string name;
    int left = 0, top = 0;
    double scale = 0;
    std::set<std::string> names;
    while (list >> name >> left >> top >> scale) {
        SCOPED_TRACE(name);
        names.insert(name);
        EXPECT_DOUBLE_EQ(scale, 2);
        const QImage alone = QImage(QString::fromStdString((kShots / (name + ".png")).string()))
                                 .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(alone.isNull());
        ASSERT_GE(left, 0);
        ASSERT_GE(top, 0);
        // A caption beyond the screen's edge is scrolled away, not covered.
        if (left + alone.width() > screen.width()) continue;
        ASSERT_LE(top + alone.height(), screen.height());

        // The caption's ink alone: dark pixels. Each must be on the screen as drawn, and the screen must show
        // no ink of anything else inside the caption's box.
        const auto ink = [](QRgb c) { return qGray(c) < 128; };
        int inkPixels = 0, lost = 0, foreign = 0;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x) {
                const QRgb want = alone.pixel(x, y), got = screen.pixel(left + x, top + y);
                inkPixels += ink(want);
                lost += ink(want) && !ink(got);
                foreign += !ink(want) && ink(got);
            }
        EXPECT_GT(inkPixels, 100) << "no caption drawn";
        EXPECT_EQ(lost, 0) << "caption pixels hidden on the screen";
        EXPECT_EQ(foreign, 0) << "something drawn over the caption";
    }
    EXPECT_EQ(names.count(kCaption) + names.count(kCollapsedCaption), 1u) << "the Shadow caption is not shown";
}
