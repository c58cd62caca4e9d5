// The application menu open on three recent projects, on a virtual display: in an ImageMagick `import`
// screenshot, Pillow must find the menu's light background where the window put each of the three entries,
// with text drawn in it. xvfb-run runs this test program again (the hidden case) on the X server; the picture
// stays under the build folder (tests/recent-shots) for a person to look at. Skips only where a tool is
// absent.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/commands/FrameNames.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_RECENT_SHOTS";

}  // namespace

// Runs only inside the virtual display that the test below starts; it writes the screen places of the three
// entries, one "left top width height" a line, beside the picture.
TEST(RecentMenuShot, DISABLED_Show)
{
    const char* folder = std::getenv(kFolderVariable);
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
    EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / "menu.png"));
    menu->hide();
}

TEST(RecentMenuScreenshot, TheApplicationMenuShowsThreeRecentProjects)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("recent-shots");
    ASSERT_TRUE(
        shots::RunUnderVirtualDisplay(dir, kFolderVariable, "RecentMenuShot.DISABLED_Show", 1024, 768))
        << "see " << (dir / "run.log");

    std::istringstream found(
        shots::PythonOutput(dir, "entries.py", shots::kMenuEntryLooks,
                            {(dir / "menu.png").string(), (dir / "entries.txt").string()}));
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
