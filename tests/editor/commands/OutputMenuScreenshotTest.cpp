// The application menu open on its "Print..." item, whose sub-menu shows "Print...", "PDF..." and
// "Document...", on a virtual display: in an ImageMagick `import` screenshot, Pillow must find the menu's
// light ground where the window put each of the three sub-items, with text drawn in it. xvfb-run runs this
// test program again (the hidden case); the picture stays under the build folder (tests/output-shots) for a
// person to look at. Skips only where a tool is absent.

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
#include "editor/models/OutputCommands.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_OUTPUT_SHOTS";

}  // namespace

// Runs only inside the virtual display that the test below starts; it writes the screen places of the three
// sub-items, one "left top width height" a line, beside the picture.
TEST(OutputMenuShot, DISABLED_Show)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by OutputMenuScreenshot";
    TestApplication();
    InitializeUnits();
    TTestHome home;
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
    auto* item = Find<QAction>(window, cmd::AdvPreviewMainMenuItem7);
    menu->setActiveAction(item);
    auto* print = Find<QMenu>(window, frames::AdvPreviewMainMenuItem7Popup);
    print->popup(menu->mapToGlobal(menu->actionGeometry(item).topRight()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(print));
    QTest::qWait(500);

    EXPECT_TRUE(shots::ShootMenuEntries(*print, folder));
    print->hide();
    menu->hide();
}

TEST(OutputMenuScreenshot, ThePrintItemOpensOnPrintPdfAndDocument)
{
    const std::string missing = shots::MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path dir = shots::FreshFolder("output-shots");
    ASSERT_TRUE(
        shots::RunUnderVirtualDisplay(dir, kFolderVariable, "OutputMenuShot.DISABLED_Show", 1024, 768))
        << "see " << (dir / "run.log");

    const std::vector<shots::TEntryLooks> looks = shots::MenuEntryLooks(dir);
    for (size_t i = 0; i < looks.size(); ++i) {
        EXPECT_GT(looks[i].Light, 0.5) << "entry " << i + 1;
        EXPECT_GT(looks[i].Dark, 20) << "entry " << i + 1;
    }
    EXPECT_EQ(looks.size(), 3u);
}
