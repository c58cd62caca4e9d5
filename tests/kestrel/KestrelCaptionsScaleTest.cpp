// Every caption of Kestrel's window shows whole, at scale 1 and at scale 2: this test program runs again (the
// hidden case below) on the offscreen platform with QT_SCALE_FACTOR set, shows the window as Kestrel does,
// measures each caption against the room its control leaves (tests/editor/ControlFit.h) and keeps a picture
// of the window under the build folder (tests/kestrel-caption-shots) for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../editor/ControlFit.h"
#include "kestrel/unitKestrel.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_KESTREL_CAPTION_SHOTS";
const fs::path kShots = fs::path(SC_BINARY_DIR) / "tests" / "kestrel-caption-shots";

}  // namespace

// Runs only in the program that the test below starts.
TEST(KestrelCaptionsShots, DISABLED_ShowTheWindow)
{
    const char* given = std::getenv(kFolderVariable);
    if (!given) GTEST_SKIP() << "run by KestrelCaptions";
    const fs::path folder = given;
    std::ofstream findings(folder / "findings.txt");
    TForm1 window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    for (const std::string& cut : fit::ClippedCaptions(window)) findings << cut << '\n';
    window.grab().save(QString::fromStdString((folder / "kestrel.png").string()));
}

TEST(KestrelCaptions, EveryCaptionShowsWholeAtScaleOneAndTwo)
{
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(std::string("scale ") + scale);
        const fs::path folder = kShots / (std::string("scale-") + scale);
        ASSERT_TRUE(fit::RunHiddenCaseAtScale("KestrelCaptionsShots.DISABLED_ShowTheWindow", kFolderVariable,
                                              scale, folder))
            << "see " << (folder / "run.log");
        EXPECT_TRUE(fs::exists(folder / "kestrel.png"));
        for (const std::string& cut : fit::FindingsIn(folder)) ADD_FAILURE() << "cut: " << cut;
    }
}
