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
#include "editor/frame/FrameNames.h"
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

    // Only the recent projects' entries: they carry their project.
    EXPECT_TRUE(shots::ShootMenuEntries(*menu, folder, [](const QAction& a) { return a.data().isValid(); }));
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

    const std::vector<shots::TEntryLooks> looks = shots::MenuEntryLooks(dir);
    for (size_t i = 0; i < looks.size(); ++i) {
        EXPECT_GT(looks[i].Light, 0.6) << "entry " << i + 1;
        EXPECT_GT(looks[i].Dark, 30) << "entry " << i + 1;
    }
    EXPECT_EQ(looks.size(), 3u);
}
