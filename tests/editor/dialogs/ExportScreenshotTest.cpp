// The export wizard on a virtual display, one screenshot per stage, taken as the start-up screenshot is:
// xvfb-run runs this test program again (the hidden case below) on the X server, which shows the wizard at
// each stage and shoots the screen with ImageMagick's import. The pictures stay under the build folder
// (tests/export-shots) for a person to look at. Needs xvfb-run and import; skips only where one is absent.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "../EditorTestApp.h"
#include "../ExportFakes.h"
#include "editor/dialogs/unitExport.h"

namespace fs = std::filesystem;

namespace {

bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

const fs::path kShots = fs::path(SC_BINARY_DIR) / "tests" / "export-shots";

}  // namespace

// Runs only inside the virtual display that the test below starts.
TEST(ExportWizardShots, DISABLED_ShowEachStage)
{
    const char* folder = std::getenv("SC_EXPORT_SHOTS");
    if (!folder) GTEST_SKIP() << "run by ExportWizardScreenshots";
    TestApplication();
    TTestHome home;
    InitializeUnits();
    ProjectsFolder = (home.Root() / "Projects").string();
    TdtpDocument document;
    BuildExportScene(document, 20);
    TEditorState state;
    state.DocumentTitle = "Logo";
    TFakeServices services;
    TFakeFrames frames;
    TQtExportServices exportServices;
    TfrmExport wizard(TEditorContext{document, state, services, frames}, exportServices, kExportModeQuick);
    exportServices.Bar = wizard.ProgressBar();
    wizard.move(40, 40);
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("btnNext"));
    const auto shoot = [&](int stage) {
        wizard.Refresh();
        QTest::qWait(400);
        const std::string file = std::string(folder) + "/stage" + std::to_string(stage) + ".png";
        EXPECT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0);
    };
    TExportModel& model = wizard.Model();
    model.SelectGroup(1);
    shoot(1);
    next->click();
    model.SelectFileType(2);  // png
    shoot(2);
    next->click();
    shoot(3);
    next->click();
    model.SetResize(erPercentage);
    model.Percentage = 20;
    shoot(4);
    next->click();
    model.EditFileLocation((home.Root() / "out").string());
    shoot(5);
    services.ExpectedPrompts.push_back({"", mtInformation, mrOk});
    next->click();
    EXPECT_EQ(model.ExportStage, 6);
    shoot(6);
}

TEST(ExportWizardScreenshots, EachStageShowsOnAVirtualDisplay)
{
    for (const char* tool : {"xvfb-run", "import"})
        if (!HasTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    fs::remove_all(kShots);
    fs::create_directories(kShots);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Display numbers are searched from one of this process's own, so that screenshot tests running at the
    // same time do not race for the same free number.
    const std::string serverNumber = std::to_string(100 + (getpid() + 400) % 800);
    // The X platform's own libraries keep a little memory for the life of the process; leaks are not this
    // run's concern.
    const std::string command = "SC_EXPORT_SHOTS='" + kShots.string() +
                                "' ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb xvfb-run -a -n " +
                                serverNumber + " -s '-screen 0 800x600x24' '" + self +
                                "' --gtest_filter=ExportWizardShots.DISABLED_ShowEachStage "
                                "--gtest_also_run_disabled_tests > '" +
                                (kShots / "run.log").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "see " << (kShots / "run.log");

    std::set<quint64> looks;
    for (int stage = 1; stage <= 6; ++stage) {
        const fs::path file = kShots / ("stage" + std::to_string(stage) + ".png");
        QImage image(QString::fromStdString(file.string()));
        ASSERT_FALSE(image.isNull()) << file;
        image = image.convertToFormat(QImage::Format_RGB32);
        // Something is drawn: more than a handful of colours, and each stage looks different.
        std::set<QRgb> colours;
        quint64 sum = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                colours.insert(image.pixel(x, y));
                sum = sum * 31 + image.pixel(x, y);
            }
        EXPECT_GT(colours.size(), 8u) << file;
        looks.insert(sum);
    }
    EXPECT_EQ(looks.size(), 6u);
}
