// Every caption of every dialog the main window opens shows whole, at scale 1 and at scale 2, and at the
// smallest size a dialog that can be resized allows: this test program runs again (the hidden case below) on
// the offscreen platform with QT_SCALE_FACTOR set, opens each dialog from the real main window as a person
// does, goes through its pages and tabs, measures each caption and each value in a box against the room its
// control leaves (tests/editor/ControlFit.h) and keeps a picture of each sight under the build folder
// (tests/dialog-caption-shots) for a person to look at.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../TestHome.h"
#include "../ControlFit.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../KeyDriving.h"
#include "../OfflineStartPage.h"
#include "../WindowFixture.h"
#include "content/ui/UnitHomepage.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/HelpCommands.h"
#include "editor/commands/LayerNames.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/dialogs/unitAboutUs.h"
#include "editor/dialogs/unitCanvasSetup.h"
#include "editor/dialogs/unitGeneralSetup.h"
#include "editor/dialogs/unitHistogram.h"
#include "editor/dialogs/unitLayer1.h"
#include "editor/dialogs/unitNew.h"
#include "editor/dialogs/unitPreferencePanel.h"
#include "editor/dialogs/unitSave.h"
#include "editor/dialogs/unitSolidColors.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Publisher.h"
#include "editor/frame/unitLib.h"
#include "editor/models/Histogram.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpBitmapShape.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderVariable = "SC_DIALOG_CAPTION_SHOTS";
const fs::path kShots = fs::path(SC_BINARY_DIR) / "tests" / "dialog-caption-shots";

// The program's services with its dialogs real, each over the window that asked.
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
    std::optional<TSaveDialogResult> RunSaveDialog(const TSaveDialogRequest& request) override
    {
        SaveDialogCaptions.push_back(request.Caption);
        return RunSaveDialogOver(QApplication::activeWindow(), *this, request);
    }
    void RunAboutBox() override
    {
        ++AboutBoxRuns;
        TfrmAboutUs box(FShell, PublisherTexts(), ProgramFolder, QApplication::activeWindow());
        box.exec();
    }
    void RunHistogram(TdtpShape& shape) override
    {
        HistogramShapes.push_back(&shape);
        TfmHistogram window(QApplication::activeWindow());
        window.showHistogram(shape);
        window.exec();
    }
    std::optional<TColor> RunColorPalettes(int page, TColor picked, const std::string& applyRefusal) override
    {
        PalettesRuns.push_back({page, picked});
        TfrmSolidColors dialog(*this, QApplication::activeWindow());
        return dialog.showColorPalettes(page, picked, applyRefusal);
    }
    std::optional<std::string> RunEditLayer(const std::string& name) override
    {
        EditLayerRuns.push_back(name);
        return RunEditLayerDialog(*this, name, QApplication::activeWindow());
    }
    // The first start page passes by itself; the one the person asks for again is the program's own.
    void RunStartPage(THomePageHost& host) override
    {
        TFakeServices::RunStartPage(host);
        if (StartPageRuns == 1) return;
        RunStartPageOver(host, OfflineStartPage(ContentFolder, ProgramFolder, ProjectsFolder));
    }
    std::unique_ptr<TfrmCanvasSetup> Canvas;
    std::unique_ptr<TfrmGeneralSetup> General;
    // Where the About box looks for its banner.
    std::string ProgramFolder;
};

// Where each sight goes: its findings, a line each under its name, and its picture.
struct TSights {
    std::ofstream Findings;
    fs::path Folder;
};

// What one sight of a dialog shows cut, and its picture.
void LookOnce(QWidget& dialog, const std::string& name, TSights& sights)
{
    QApplication::processEvents();
    for (const std::string& cut : fit::ClippedCaptions(dialog))
        sights.Findings << name << ": " << cut << '\n';
    for (const std::string& cut : fit::ClippedBoxes(dialog)) sights.Findings << name << ": " << cut << '\n';
    dialog.grab().save(QString::fromStdString((sights.Folder / (name + ".png")).string()));
}

// The dialog as it opened, then each tab of every tab page it shows, as a click on the tab brings it; and,
// where the dialog may be made smaller, all of that again at its smallest.
void Look(QWidget& dialog, const std::string& name, TSights& sights)
{
    const auto lookAtTabs = [&](const std::string& sight) {
        LookOnce(dialog, sight, sights);
        for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>()) {
            if (!tabs->isVisible()) continue;
            const int shown = tabs->currentIndex();
            for (int tab = 0; tab < tabs->count(); ++tab) {
                if (tab == shown) continue;
                tabs->setCurrentIndex(tab);
                LookOnce(dialog, sight + "-" + tabs->objectName().toStdString() + "-" + std::to_string(tab),
                         sights);
            }
            tabs->setCurrentIndex(shown);
        }
    };
    lookAtTabs(name);
    const QSize size = dialog.size();
    dialog.resize(1, 1);
    QApplication::processEvents();
    if (dialog.size() == size) return;
    lookAtTabs(name + "-smallest");
    dialog.resize(size);
}

void ClickRow(QListWidget& list, int row)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

// A click on the first row of the list whose column shows text (any row when text is empty).
void ClickItem(QTreeWidget& list, int column, const QString& text)
{
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list.topLevelItem(row);
        if (!item->text(column).contains(text, Qt::CaseInsensitive)) continue;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
        return;
    }
    ADD_FAILURE() << "no " << text.toStdString() << " in " << list.objectName().toStdString();
}

void Click(QWidget& root, std::string_view name)
{
    auto* button = Find<QAbstractButton>(root, name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// A picture on the page, selected and focused, for the dialogs that work on one.
void PlaceSelectedPicture(TfrmMain& window, const fs::path& folder)
{
    const fs::path file = folder / "teal.png";
    Picture(file, 20, 10);
    auto owned = std::make_unique<TdtpBitmapShape>();
    owned->Image().LoadFromFile(file.string());
    owned->SetDocBounds(5, 5, 20, 10);
    owned->SetName("Picture");
    TdtpBitmapShape& picture = *owned;
    TdtpDocument& document = window.FDocument();
    document.AddShape(std::move(owned));
    document.ToggleShapeSelection(&picture);
    document.SetFocusedShape(&picture);
    QApplication::processEvents();
}

// One dialog of the table: how a person opens it from the main window, and what they look at in it before it
// is closed again.
struct TDialogSight {
    const char* Name;
    std::function<void(TfrmMain&)> Open;
    std::function<void(QDialog&, TSights&)> LookAt;
};

const std::vector<TDialogSight>& Dialogs()
{
    static const std::vector<TDialogSight> dialogs = {
        // The ribbon's Canvas: the panel on its Canvas Setup page, then a click on "General" in its list.
        {"preference", [](TfrmMain& window) { Click(window, ctl::AdvGlowButton15); },
         [](QDialog& panel, TSights& sights) {
             Look(panel, "preference-canvas", sights);
             ClickRow(*Find<QListWidget>(panel, preferencepanel::ibarPreference), 1);
             Look(panel, "preference-general", sights);
             Click(panel, preferencepanel::btnCancel);
         }},
        {"new", [](TfrmMain& window) { Find<QAction>(window, cmd::AdvPreviewMainMenuItem0)->trigger(); },
         [](QDialog& dialog, TSights& sights) {
             Look(dialog, "new", sights);
             dialog.reject();
         }},
        {"save-as", [](TfrmMain& window) { Find<QAction>(window, cmd::AdvPreviewMainMenuItem3)->trigger(); },
         [](QDialog& dialog, TSights& sights) {
             Look(dialog, "save-as", sights);
             dialog.reject();
         }},
        // The quick export's wizard, each step reached with Next: the groups, the file types (PNG chosen),
        // its options, the size and the file's name; Cancel there writes nothing.
        {"export", [](TfrmMain& window) { Click(window, frames::AdvShapeButton6); },
         [](QDialog& wizard, TSights& sights) {
             Look(wizard, "export-groups", sights);
             ClickItem(*Find<QTreeWidget>(wizard, "cmblstGroup"), 0, QString());
             Click(wizard, "btnNext");
             ClickItem(*Find<QTreeWidget>(wizard, "cmblstFiletypes"), 1, QStringLiteral("PNG"));
             Look(wizard, "export-types", sights);
             for (const char* step : {"export-options", "export-size", "export-name"}) {
                 Click(wizard, "btnNext");
                 Look(wizard, step, sights);
             }
             Click(wizard, "btnCancel");
         }},
        // The Object Tools' Color button: the palettes on the Spectroscope, then each page clicked in the
        // list.
        {"palettes", [](TfrmMain& window) { Click(window, ctl::AdvGlowButton32); },
         [](QDialog& palettes, TSights& sights) {
             auto& list = *Find<QListWidget>(palettes, palettes::ibarPreferences);
             for (int row = 0; row < 3; ++row) {
                 ClickRow(list, row);
                 Look(palettes,
                      "palettes-" + list.item(row)->text().toLower().replace(' ', '-').toStdString(), sights);
             }
             Click(palettes, palettes::btnCancel);
         }},
        {"histogram", [](TfrmMain& window) { Find<QAction>(window, cmd::mnuHistogram)->trigger(); },
         [](QDialog& window, TSights& sights) {
             Look(window, "histogram", sights);
             Click(window, histogram::btnOk);
         }},
        {"about", [](TfrmMain& window) { Find<QAction>(window, cmd::AdvPreviewHelpMenuItem10)->trigger(); },
         [](QDialog& box, TSights& sights) {
             Look(box, "about", sights);
             box.reject();
         }},
        // The Home page's New Logo brings the start page back.
        {"start-page", [](TfrmMain& window) { Click(window, frames::AdvGlowButton20); },
         [](QDialog& page, TSights& sights) {
             Look(page, "start-page", sights);
             page.reject();
         }},
        // F2 on the Layers grid names the picture's layer anew.
        {"layer-name",
         [](TfrmMain& window) {
             auto* grid = Find<QTableWidget>(window, ctl::grdlayerOptions);
             grid->setFocus(Qt::TabFocusReason);
             QTest::keyClick(grid, Qt::Key_Home);
             QTest::keyClick(grid, Qt::Key_F2);
         },
         [](QDialog& dialog, TSights& sights) {
             Look(dialog, "layer-name", sights);
             dialog.reject();
         }},
    };
    return dialogs;
}

}  // namespace

// Runs only in the program that the test below starts.
TEST(DialogCaptionsShots, DISABLED_OpenEachDialog)
{
    const char* given = std::getenv(kFolderVariable);
    if (!given) GTEST_SKIP() << "run by DialogCaptionsAtBothScales";
    TSights sights{std::ofstream(fs::path(given) / "findings.txt"), given};
    TTestHome home;
    TestApplication();
    InitializeUnits();
    ProjectsFolder = (home.Root() / "Projects").string();
    TDialogServices services;
    services.ProgramFolder = (home.Root() / "program").string();
    TfrmMain window(services, {});
    window.resize(1366, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.StartPageRuns == 1; }));
    PlaceSelectedPicture(window, home.Root());

    for (const TDialogSight& dialog : Dialogs()) {
        SCOPED_TRACE(dialog.Name);
        // Nothing to keep first: New opens without asking to save the picture placed.
        window.FDocument().SetModified(false);
        bool opened = false;
        keys::DriveModal([&] { dialog.Open(window); },
                         [&](QDialog& shown) {
                             opened = true;
                             dialog.LookAt(shown, sights);
                         });
        EXPECT_TRUE(opened) << dialog.Name << " never opened";
    }
    ProjectsFolder.clear();
}

TEST(DialogCaptions, EveryCaptionShowsWholeAtScaleOneAndTwo)
{
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(std::string("scale ") + scale);
        const fs::path folder = kShots / (std::string("scale-") + scale);
        ASSERT_TRUE(fit::RunHiddenCaseAtScale("DialogCaptionsShots.DISABLED_OpenEachDialog", kFolderVariable,
                                              scale, folder))
            << "see " << (folder / "run.log");
        for (const char* shot :
             {"preference-canvas", "preference-general", "new", "save-as", "export-groups", "export-types",
              "export-options", "export-size", "export-name", "palettes-spectroscope",
              "palettes-color-charts", "palettes-hsv", "histogram", "about", "start-page", "layer-name"})
            EXPECT_TRUE(fs::exists(folder / (std::string(shot) + ".png"))) << shot;
        for (const std::string& cut : fit::FindingsIn(folder)) ADD_FAILURE() << "cut: " << cut;
    }
}
