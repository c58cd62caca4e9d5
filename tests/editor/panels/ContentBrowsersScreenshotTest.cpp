// The Objects dock on a virtual display, shot with ImageMagick's import: one category with an object on the
// machine and one still in the store. Pillow must find red caption pixels only under the missing object, and
// in each icon the thumbnail's teal top-left quarter filling 32 x 32 pixels with none of the magenta that
// lies beyond it. xvfb-run runs this test program again (the hidden case); the picture stays under the build
// folder (tests/objects-dock-shots) for a person to look at.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../MainWindowShot.h"
#include "../Screenshots.h"
#include "editor/frame/FrameNames.h"
#include "editor/models/ObjectLibrary.h"
#include "editor/frame/unitLib.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_OBJECTS_DOCK_SHOTS";

// For each "left top right bottom" line of argv[2] (an item of the list): the teal box's width and height,
// the teal and magenta pixel counts, and the red pixels below the icon.
constexpr const char* kJudge = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
px = im.load()
near = lambda p, c: max(abs(a - b) for a, b in zip(p, c)) <= 6
for line in open(sys.argv[2]):
    l, t, r, b = (int(v) for v in line.split())
    teal = [(x, y) for y in range(t, b) for x in range(l, r) if near(px[x, y], (30, 158, 158))]
    magenta = sum(1 for y in range(t, b) for x in range(l, r) if near(px[x, y], (200, 30, 200)))
    bottom = max(y for x, y in teal) if teal else t
    red = sum(1 for y in range(bottom + 1, b) for x in range(l, r)
              if px[x, y][0] >= 180 and px[x, y][1] <= 80 and px[x, y][2] <= 80)
    w = max(x for x, y in teal) - min(x for x, y in teal) + 1 if teal else 0
    h = bottom - min(y for x, y in teal) + 1 if teal else 0
    print(w, h, len(teal), magenta, red)
)";

// 64 x 64: the top-left quarter teal, the rest magenta.
void Thumbnail(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 200));
    QPainter(&image).fillRect(0, 0, 32, 32, QColor(30, 158, 158));
    ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
}

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(ObjectsDockShot, DISABLED_Show)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by ObjectsDockScreenshot";
    TMainWindowShot shot;
    ASSERT_TRUE(shot.Show());
    TfrmMain& window = shot.Window;
    const fs::path content(ContentFolder);
    Thumbnail(content / "Thumbnails/Objects/Space/TB_Moon.png");
    Thumbnail(content / "Thumbnails/Objects/Space/TB_Star.png");
    Thumbnail(content / "Objects/Space/Star.png");
    BuildObjectLibrary(window.Context());
    auto* dock = window.findChild<QDockWidget*>(QString::fromLatin1(frames::DockpanelLeft2.data()));
    ASSERT_NE(dock, nullptr);
    dock->show();
    dock->raise();
    auto* list = window.findChild<QListWidget*>(QString::fromLatin1(ctl::ListViewObjectView.data()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    list->clearSelection();
    QTest::qWait(800);
    std::ofstream items(fs::path(folder) / "items.txt");
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        const QPoint a = list->viewport()->mapToGlobal(r.topLeft());
        items << a.x() << ' ' << a.y() << ' ' << a.x() + r.width() << ' ' << a.y() + r.height() << '\n';
    }
    items.close();
    EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / "objects-dock.png"));
}

TEST(ObjectsDockScreenshot, OnlyTheMissingObjectHasARedCaptionAndEachIconShowsItsThumbnailsTopLeft)
{
    if (const std::string missing = shots::MissingTool(); !missing.empty())
        GTEST_SKIP() << missing << " is not installed (scripts/deps.sh --tests installs it)";
    const fs::path folder = shots::FreshFolder("objects-dock-shots");
    ASSERT_TRUE(
        shots::RunUnderVirtualDisplay(folder, kFolderVariable, "ObjectsDockShot.DISABLED_Show", 1280, 900))
        << "see " << (folder / "run.log");

    std::istringstream found(
        shots::PythonOutput(folder, "judge.py", kJudge,
                            {(folder / "objects-dock.png").string(), (folder / "items.txt").string()}));
    // Moon is missing (red), Star is on the machine (black); both icons are the teal quarter alone.
    for (const char* item : {"Moon", "Star"}) {
        SCOPED_TRACE(item);
        int width = 0, height = 0, teal = 0, magenta = 0, red = 0;
        found >> width >> height >> teal >> magenta >> red;
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 32);
        EXPECT_EQ(teal, 32 * 32);
        EXPECT_EQ(magenta, 0);
        if (std::string(item) == "Moon")
            EXPECT_GT(red, 10);
        else
            EXPECT_EQ(red, 0);
    }
}
