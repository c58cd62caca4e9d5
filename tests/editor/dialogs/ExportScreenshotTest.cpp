// The export wizard on a virtual display, one screenshot per stage, taken as the start-up screenshot is:
// xvfb-run runs this test program again (the hidden case below) on the X server, which shows the wizard at
// each stage and shoots the screen with ImageMagick's import. The pictures stay under the build folder
// (tests/export-shots) for a person to look at. Needs xvfb-run and import; skips only where one is absent.

#include <gtest/gtest.h>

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
#include "../Screenshots.h"
#include "editor/dialogs/unitExport.h"

namespace fs = std::filesystem;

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
        EXPECT_TRUE(shots::ShootScreen(fs::path(folder) / ("stage" + std::to_string(stage) + ".png")));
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
    if (const std::string missing = shots::MissingTool({"xvfb-run", "import"}, false); !missing.empty())
        GTEST_SKIP() << missing << " is not installed (scripts/deps.sh installs it)";
    const fs::path shotsFolder = shots::FreshFolder("export-shots");
    EXPECT_TRUE(shots::RunUnderVirtualDisplay(shotsFolder, "SC_EXPORT_SHOTS",
                                              "ExportWizardShots.DISABLED_ShowEachStage", 800, 600))
        << "see " << (shotsFolder / "run.log");

    std::set<quint64> looks;
    for (int stage = 1; stage <= 6; ++stage) {
        const fs::path file = shotsFolder / ("stage" + std::to_string(stage) + ".png");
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
