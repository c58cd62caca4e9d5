// The Save dialog over the main window on a virtual display, opened by Save As. Two
// ImageMagick `import` screenshots are taken while it is open: one with the dialog in place and one with it
// moved off the screen, so that the main window looks the same in both. Pillow finds the dialog where the two
// differ and the main window as what is not the black root, and the dialog must be 440 x 305 and centred on
// the window. xvfb-run runs this test program again (the hidden case) on the X server; the pictures stay
// under the build folder (tests/save-shots) for a person to look at. Skips only where a tool is absent.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/unitLib.h"
#include "editor/dialogs/unitSave.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

namespace fs = std::filesystem;

namespace {

bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

const fs::path kShots = fs::path(SC_BINARY_DIR) / "tests" / "save-shots";
const QRect kMainWindow(120, 90, 1000, 700);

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

bool Shoot(const std::string& folder, const char* name)
{
    return std::system(("import -window root '" + folder + "/" + name + "'").c_str()) == 0;
}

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
            shot = Shoot(folder, "save.png");
            dialog->move(-3000, -3000);
            QTest::qWait(800);
            shot = Shoot(folder, "under.png") && shot;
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
    for (const char* tool : {"xvfb-run", "import", "/usr/bin/python3"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "Pillow is not installed (python3-pil)";
    fs::remove_all(kShots);
    fs::create_directories(kShots);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Display numbers are searched from one of this process's own, so that screenshot tests running at the
    // same time do not race for the same free number.
    const std::string serverNumber = std::to_string(100 + (getpid() + 300) % 800);
    const std::string command =
        "SC_SAVE_SHOTS='" + kShots.string() + "' HOME='" + kShots.string() + "' XDG_CONFIG_HOME='" +
        (kShots / ".config").string() + "' XDG_DATA_HOME='" + (kShots / ".local/share").string() +
        "' ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb xvfb-run -a -n " + serverNumber +
        " -s '-screen 0 1280x1024x24 -br' '" + self +
        "' --gtest_filter=SaveDialogShot.DISABLED_Show --gtest_also_run_disabled_tests > '" +
        (kShots / "run.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (kShots / "run.log");

    // The dialog: where the two pictures differ. The main window: what is not the black root.
    const std::string script = (kShots / "find.py").string();
    std::ofstream(script)
        << "import sys\n"
           "from PIL import Image, ImageChops\n"
           "shown = Image.open(sys.argv[1]).convert('RGB')\n"
           "under = Image.open(sys.argv[2]).convert('RGB')\n"
           "d = ImageChops.difference(shown, under).getbbox() or (0, 0, 0, 0)\n"
           "m = under.convert('L').point(lambda v: 255 if v else 0).getbbox() or (0, 0, 0, 0)\n"
           "print(d[0], d[1], d[2] - d[0], d[3] - d[1], m[0], m[1], m[2] - m[0], m[3] - m[1])\n";
    std::istringstream found(Output("/usr/bin/python3 '" + script + "' '" + (kShots / "save.png").string() +
                                    "' '" + (kShots / "under.png").string() + "'"));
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
