// The application menu open on three recent projects, on a virtual display: in an ImageMagick `import`
// screenshot, Pillow must find the menu's light background where the window put each of the three entries,
// with text drawn in it. xvfb-run runs this test program again (the hidden case) on the X server; the picture
// stays under the build folder (tests/recent-shots) for a person to look at. Skips only where a tool is
// absent.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/commands/FrameNames.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

const fs::path kShots = fs::path(SC_BINARY_DIR) / "tests" / "recent-shots";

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

// Runs only inside the virtual display that the test below starts; it writes the screen places of the three
// entries, one "left top width height" a line, beside the picture.
TEST(RecentMenuShot, DISABLED_Show)
{
    const char* folder = std::getenv("SC_RECENT_SHOTS");
    if (!folder) GTEST_SKIP() << "run by RecentMenuScreenshot";
    TestApplication();
    InitializeUnits();
    TTestHome home;
    TSettingsStore store;
    const char* paths[] = {"/home/ana/Logos/Harbour Cafe/Harbour Cafe.mkw", "/home/ana/Logos/a&b/a&b.mkw",
                           "/home/ana/Logos/Northwind/Northwind Trail.mkw"};
    ASSERT_TRUE(store.WriteString(RecentFilesKey, MruCountValue, "3"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(store.WriteString(RecentFilesKey, std::to_string(i + 1), paths[i]));

    TFakeServices services;
    TfrmMain window(services, {});
    window.move(0, 0);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.StartPageRuns == 1; }));
    QTest::qWait(300);
    auto* button = Find<QToolButton>(window, frames::AdvPreviewMainMenu);
    auto* menu = Find<QMenu>(window, frames::AdvPreviewMainMenuPopup);
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::qWait(500);

    std::ofstream places(std::string(folder) + "/entries.txt");
    for (QAction* action : menu->actions()) {
        if (!action->data().isValid()) continue;
        const QRect place = action->isVisible() ? menu->actionGeometry(action) : QRect();
        const QPoint at = menu->mapToGlobal(place.topLeft());
        places << at.x() << " " << at.y() << " " << place.width() << " " << place.height() << "\n";
    }
    places.close();
    EXPECT_EQ(std::system(("import -window root '" + std::string(folder) + "/menu.png'").c_str()), 0);
    menu->hide();
}

TEST(RecentMenuScreenshot, TheApplicationMenuShowsThreeRecentProjects)
{
    for (const char* tool : {"xvfb-run", "import", "/usr/bin/python3"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "Pillow is not installed (python3-pil)";
    fs::remove_all(kShots);
    fs::create_directories(kShots);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string serverNumber = std::to_string(100 + (getpid() + 400) % 800);
    const std::string command =
        "SC_RECENT_SHOTS='" + kShots.string() +
        "' ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb xvfb-run -a -n " + serverNumber +
        " -s '-screen 0 1024x768x24' '" + self +
        "' --gtest_filter=RecentMenuShot.DISABLED_Show --gtest_also_run_disabled_tests > '" +
        (kShots / "run.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (kShots / "run.log");

    // For each entry: the share of its pixels that are light (the menu's ground) and the number of dark ones
    // (its text).
    const std::string script = (kShots / "entries.py").string();
    std::ofstream(script)
        << "import sys\n"
           "from PIL import Image\n"
           "im = Image.open(sys.argv[1]).convert('L')\n"
           "px = im.load()\n"
           "for line in open(sys.argv[2]):\n"
           "    x, y, w, h = map(int, line.split())\n"
           "    if w <= 0 or h <= 0:\n"
           "        print(0, 0); continue\n"
           "    cells = [px[i, j] for j in range(y, y + h) for i in range(x, x + w)]\n"
           "    print(sum(c > 200 for c in cells) / len(cells), sum(c < 100 for c in cells))\n";
    std::istringstream found(Output("/usr/bin/python3 '" + script + "' '" + (kShots / "menu.png").string() +
                                    "' '" + (kShots / "entries.txt").string() + "'"));
    int entries = 0;
    for (double light = 0; found >> light;) {
        int dark = 0;
        found >> dark;
        ++entries;
        EXPECT_GT(light, 0.6) << "entry " << entries;
        EXPECT_GT(dark, 30) << "entry " << entries;
    }
    EXPECT_EQ(entries, 3);
}
