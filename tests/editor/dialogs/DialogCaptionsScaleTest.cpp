// Every caption of the Preference Panel's two pages and of the New dialog shows whole, at scale 1 and at
// scale 2: this test program runs again (the hidden case below) on the offscreen platform with
// QT_SCALE_FACTOR set, opens each dialog from the real main window as a person does, measures each caption
// against the room its control leaves (tests/editor/ControlFit.h) and keeps a picture of each dialog under
// the build folder (tests/dialog-caption-shots) for a person to look at.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../../TestHome.h"
#include "../ControlFit.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../KeyDriving.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/dialogs/unitCanvasSetup.h"
#include "editor/dialogs/unitGeneralSetup.h"
#include "editor/dialogs/unitNew.h"
#include "editor/dialogs/unitPreferencePanel.h"
#include "editor/frame/FrameNames.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_DIALOG_CAPTION_SHOTS";
const fs::path kShots = fs::path(SC_BINARY_DIR) / "tests" / "dialog-caption-shots";

// The program's services with its New dialog and Preference Panel real, over the window that asked.
class TDialogServices : public TFakeServices {
public:
    std::optional<TNewDialogResult> RunNewDialog() override
    {
        ++NewDialogRuns;
        return RunNewDialogOver(QApplication::activeWindow(), *this);
    }
    void RunPreferences(TEditorContext& ctx, TPreferencesPage page) override
    {
        PreferencesRuns.push_back(page);
        if (!Canvas) Canvas = std::make_unique<TfrmCanvasSetup>();
        if (!General) General = std::make_unique<TfrmGeneralSetup>();
        TfrmPreferencePanel panel(ctx, *Canvas, *General, QApplication::activeWindow());
        panel.exec();
    }
    std::unique_ptr<TfrmCanvasSetup> Canvas;
    std::unique_ptr<TfrmGeneralSetup> General;
};

// What one dialog shows cut, each finding on a line of its own under the dialog's name, and its picture.
void Look(QDialog& dialog, const std::string& name, std::ofstream& findings, const fs::path& folder)
{
    QApplication::processEvents();
    for (const std::string& cut : fit::ClippedCaptions(dialog)) findings << name << ": " << cut << '\n';
    dialog.grab().save(QString::fromStdString((folder / (name + ".png")).string()));
}

}  // namespace

// Runs only in the program that the test below starts.
TEST(DialogCaptionsShots, DISABLED_OpenEachDialog)
{
    const char* given = std::getenv(kFolderVariable);
    if (!given) GTEST_SKIP() << "run by DialogCaptionsAtBothScales";
    const fs::path folder = given;
    std::ofstream findings(folder / "findings.txt");
    TTestHome home;
    TestApplication();
    InitializeUnits();
    TDialogServices services;
    TfrmMain window(services, {});
    window.resize(1366, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.StartPageRuns == 1; }));

    // The ribbon's Canvas: the panel on its Canvas Setup page, then a click on "General" in its list.
    keys::DriveModal(
        [&] {
            auto* canvas = Find<QToolButton>(window, ctl::AdvGlowButton15);
            QTest::mouseClick(canvas, Qt::LeftButton);
        },
        [&](QDialog& panel) {
            Look(panel, "preference-canvas", findings, folder);
            auto* list = Find<QListWidget>(panel, preferencepanel::ibarPreference);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(1)).center());
            Look(panel, "preference-general", findings, folder);
            QTest::mouseClick(Find<QPushButton>(panel, preferencepanel::btnCancel), Qt::LeftButton);
        });
    ASSERT_EQ(services.PreferencesRuns.size(), 1u);

    keys::DriveModal([&] { Find<QAction>(window, cmd::AdvPreviewMainMenuItem0)->trigger(); },
                     [&](QDialog& dialog) {
                         Look(dialog, "new", findings, folder);
                         dialog.reject();
                     });
    EXPECT_EQ(services.NewDialogRuns, 1);
}

TEST(DialogCaptions, EveryCaptionShowsWholeAtScaleOneAndTwo)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(std::string("scale ") + scale);
        const fs::path folder = kShots / (std::string("scale-") + scale);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string command = std::string(kFolderVariable) + "='" + folder.string() +
                                    "' QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=" + scale + " '" + self +
                                    "' --gtest_filter=DialogCaptionsShots.DISABLED_OpenEachDialog "
                                    "--gtest_also_run_disabled_tests > '" +
                                    (folder / "run.log").string() + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (folder / "run.log");
        for (const char* shot : {"preference-canvas", "preference-general", "new"})
            EXPECT_TRUE(fs::exists(folder / (std::string(shot) + ".png"))) << shot;
        std::ifstream findings(folder / "findings.txt");
        ASSERT_TRUE(findings.good());
        for (std::string line; std::getline(findings, line);) ADD_FAILURE() << "cut: " << line;
    }
}
