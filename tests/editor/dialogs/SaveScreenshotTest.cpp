// The Save dialog over the main window on a virtual display, opened by Save As. Two
// ImageMagick `import` screenshots are taken while it is open: one with the dialog in place and one with it
// moved off the screen, so that the main window looks the same in both. Pillow finds the dialog where the two
// differ and the main window as what is not the black root, and the dialog must be 440 x 305 and centred on
// the window. xvfb-run runs this test program again (the hidden case) on the X server; the pictures stay
// under the build folder (tests/save-shots) for a person to look at. Skips only where a tool is absent.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../Screenshots.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/unitSave.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

namespace fs = std::filesystem;

namespace {

const QRect kMainWindow(120, 90, 1000, 700);

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(SaveDialogShot, DISABLED_Show)
{
    const char* shots = std::getenv("SC_SAVE_SHOTS");
    if (!shots) GTEST_SKIP() << "run by SaveDialogScreenshot";
    const std::string folder = shots;
    TestApplication();
    InitializeUnits();
    QCursor::setPos(0, 0);
    ProjectsFolder = folder + "/Projects";
    fs::create_directories(fs::path(ProjectsFolder) / "Orbit");
    TFakeServices services;
    TfrmMain window(services, std::vector<std::string>{});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.StartPageRuns == 1; }));
    window.setGeometry(kMainWindow);
    QTest::qWait(800);

    bool shot = false;
    services.OnSaveDialog = [&](const TSaveDialogRequest& request) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmSave*>(QApplication::activeModalWidget());
            if (!dialog) return;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(800);
            shot = shots::ShootScreen(fs::path(folder) / "save.png");
            dialog->move(-3000, -3000);
            QTest::qWait(800);
            shot = shots::ShootScreen(fs::path(folder) / "under.png") && shot;
            std::ofstream(folder + "/geometry.txt") << "main " << window.x() << " " << window.y() << " "
                                                    << window.width() << " " << window.height() << "\n";
            dialog->reject();
        });
        // Without a window manager no window becomes the active one the program opens its dialogs over.
        return RunSaveDialogOver(&window, services, request);
    };
    // Without a window manager the window may never become the active one that keys need: the command runs
    // as its menu item runs it (the keys are tested offscreen).
    window.findChild<QAction*>(QString::fromLatin1(cmd::mnuSaveAs.data()))->trigger();
    EXPECT_TRUE(shot);
    EXPECT_EQ(services.SaveDialogCaptions, std::vector<std::string>{"Save As"});
    ProjectsFolder.clear();
}

TEST(SaveDialogScreenshot, TheDialogIsCentredOnTheMainWindow)
{
    if (const std::string missing = shots::MissingTool(); !missing.empty())
        GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path folder = shots::FreshFolder("save-shots");
    const shots::TDisplay display{.Width = 1280,
                                  .Height = 1024,
                                  .BlackRoot = true,
                                  .Environment = {{"HOME", folder.string()},
                                                  {"XDG_CONFIG_HOME", (folder / ".config").string()},
                                                  {"XDG_DATA_HOME", (folder / ".local/share").string()}}};
    ASSERT_TRUE(
        shots::RunUnderVirtualDisplay(folder, "SC_SAVE_SHOTS", "SaveDialogShot.DISABLED_Show", display))
        << "see " << (folder / "run.log");

    // The dialog: where the two pictures differ. The main window: what is not the black root.
    std::istringstream found(shots::PythonOutput(
        folder, "find.py",
        "import sys\n"
        "from PIL import Image, ImageChops\n"
        "shown = Image.open(sys.argv[1]).convert('RGB')\n"
        "under = Image.open(sys.argv[2]).convert('RGB')\n"
        "d = ImageChops.difference(shown, under).getbbox() or (0, 0, 0, 0)\n"
        "m = under.convert('L').point(lambda v: 255 if v else 0).getbbox() or (0, 0, 0, 0)\n"
        "print(d[0], d[1], d[2] - d[0], d[3] - d[1], m[0], m[1], m[2] - m[0], m[3] - m[1])\n",
        {(folder / "save.png").string(), (folder / "under.png").string()}));
    int left = 0, top = 0, width = 0, height = 0, mainLeft = 0, mainTop = 0, mainWidth = 0, mainHeight = 0;
    found >> left >> top >> width >> height >> mainLeft >> mainTop >> mainWidth >> mainHeight;
    EXPECT_EQ(mainLeft, kMainWindow.left());
    EXPECT_EQ(mainTop, kMainWindow.top());
    EXPECT_EQ(mainWidth, kMainWindow.width());
    EXPECT_EQ(mainHeight, kMainWindow.height());
    EXPECT_EQ(width, kSaveDialogWidth);
    EXPECT_EQ(height, kSaveDialogHeight);
    EXPECT_NEAR(2 * left + width, 2 * mainLeft + mainWidth, 2);
    EXPECT_NEAR(2 * top + height, 2 * mainTop + mainHeight, 2);
}
