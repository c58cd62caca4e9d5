// The Save dialog's window on the offscreen platform: its controls under their names, Enter running OK once
// from any control, the project list never taking the typed text, the boxes moving the location, and the
// three save keys of the main window opening it with their captions.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/unitSave.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh home with a Projects folder holding an Orbit project. ProjectsFolder and
// SaveLocation are globals, so TearDown empties them to keep one test's folders out of the next.
class SaveDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
        ProjectsFolder = (Home.Root() / "Projects").string();
        fs::create_directories(fs::path(ProjectsFolder) / "Orbit");
    }
    void TearDown() override
    {
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        ProjectsFolder.clear();
        SaveLocation.clear();
    }

    TTestHome Home;
    TFakeServices Services;
};

// What a Save dialog showed when it opened.
struct TShownDialog {
    // What a dialog showed, copied in a timer while it was still open. Mode stays -1 until a
    // dialog is seen.
    std::string Caption, Title;
    int Mode = -1;
    QSize Size;
    QWidget* Parent = nullptr;
};

}  // namespace

TEST_F(SaveDialogTest, EnterInAnyControlRunsOkOnceAndTheTypedProjectIsNoNewItem)
{
    // The document title seeds the file name, and the location starts at the projects folder with
    // the original-location box checked.
    TfrmSave dialog(Services, {.Caption = "Save", .PageNames = {"Page 1"}, .DocumentTitle = "Badge"});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save"));
    EXPECT_EQ(dialog.size(), QSize(kSaveDialogWidth, kSaveDialogHeight));
    EXPECT_EQ(Find<QLabel>(dialog, save::lblTitle)->text(), QStringLiteral("Save"));
    auto* companies = Find<QComboBox>(dialog, save::cmbCompanies);
    auto* fileName = Find<QLineEdit>(dialog, save::txtFileName);
    auto* location = Find<QLineEdit>(dialog, save::txtFileLocation);
    ASSERT_TRUE(companies && fileName && location);
    EXPECT_EQ(fileName->text(), QStringLiteral("Badge"));
    EXPECT_EQ(location->text().toStdString(), ProjectsFolder);
    EXPECT_TRUE(location->isReadOnly());
    EXPECT_TRUE(Find<QCheckBox>(dialog, save::chkOriginalLocation)->isChecked());
    EXPECT_EQ(companies->count(), 1);

    // The project is empty: each Enter gives the one message and puts the focus on the project.
    QWidget* controls[] = {companies->lineEdit(),
                           fileName,
                           location,
                           Find<QCheckBox>(dialog, save::chkSavedLocation),
                           Find<QComboBox>(dialog, save::cmbPreviewPage),
                           Find<QPushButton>(dialog, save::btnBrowseFolder),
                           Find<QPushButton>(dialog, save::btnCancel)};
    // Each pass expects exactly one scripted warning. Clearing Prompts first lets the count show
    // that one Return ran OK once, even for controls such as buttons and combo boxes that handle
    // Return themselves.
    for (QWidget* control : controls) {
        ASSERT_NE(control, nullptr);
        control->setFocus();
        Services.ExpectedPrompts.push_back({kSaveNoProjectText, mtWarning, mrOk});
        Services.Prompts.clear();
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_EQ(Services.Prompts.size(), 1u) << control->objectName().toStdString();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(companies->hasFocus()) << control->objectName().toStdString();
    }

    // A typed project names the file; Enter in the project field saves without adding it to the list.
    companies->lineEdit()->selectAll();
    // Typing a project replaces the file name, so "Badge" becomes "Acme".
    QTest::keyClicks(companies->lineEdit(), QStringLiteral("Acme"));
    EXPECT_EQ(fileName->text(), QStringLiteral("Acme"));
    // Enter in the combo's own editor must not add "Acme" as an item, so the count stays at one.
    // The saved result names the project, and its folder is created under the projects folder.
    QTest::keyClick(companies->lineEdit(), Qt::Key_Enter);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(companies->count(), 1);
    ASSERT_TRUE(dialog.Model().Result());
    EXPECT_EQ(dialog.Model().Result()->Project, "Acme");
    EXPECT_TRUE(fs::is_directory(fs::path(ProjectsFolder) / "Acme"));
}

TEST_F(SaveDialogTest, TheBoxesAndThePickerMoveTheLocationAndEscapeCancels)
{
    const std::string saved = (Home.Root() / "Saved").string();
    fs::create_directories(saved);
    // Stores the saved location that the saved-location box moves to.
    SaveSaveLocation(saved);
    TfrmSave dialog(Services, {.Caption = "Save As", .Mode = kSaveModeSaveAs, .ProjectName = "Orbit"});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* location = Find<QLineEdit>(dialog, save::txtFileLocation);
    auto* original = Find<QCheckBox>(dialog, save::chkOriginalLocation);
    auto* savedBox = Find<QCheckBox>(dialog, save::chkSavedLocation);
    ASSERT_TRUE(location && original && savedBox);
    EXPECT_EQ(Find<QComboBox>(dialog, save::cmbCompanies)->currentText(), QStringLiteral("Orbit"));

    // The two boxes act as a pair. Checking the saved one shows that folder, also as the tooltip,
    // and clears the original one.
    savedBox->click();
    EXPECT_EQ(location->text().toStdString(), saved);
    EXPECT_EQ(location->toolTip().toStdString(), saved);
    EXPECT_FALSE(original->isChecked());
    // The fake picker answers with this folder and records its title and start folder, joined by
    // "|". The start is the current location, the saved folder.
    Services.FolderAnswer = ProjectsFolder;
    Find<QPushButton>(dialog, save::btnBrowseFolder)->click();
    EXPECT_EQ(Services.FolderPickers, std::vector<std::string>{"Select Destination Folder|" + saved});
    // Picking the projects folder itself puts the boxes back on the original location.
    EXPECT_EQ(location->text().toStdString(), ProjectsFolder);
    EXPECT_TRUE(original->isChecked());
    EXPECT_FALSE(savedBox->isChecked());

    // Escape in the read-only location box rejects, and no result is kept.
    QTest::keyClick(location, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Model().Result());
}

TEST_F(SaveDialogTest, CtrlSF12AndCtrlShiftTOpenItOverTheMainWindowWithTheirCaptions)
{
    TfrmMain window(Services, std::vector<std::string>{});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Services.StartPageRuns == 1; }));

    std::vector<TShownDialog> shown;
    Services.OnSaveDialog = [&](const TSaveDialogRequest& request) {
        // Runs inside the modal loop that RunSaveDialogOver starts. It records the open dialog and
        // rejects it, so each key's command returns before the next key is pressed.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmSave*>(QApplication::activeModalWidget());
            if (!dialog) return;
            shown.push_back({dialog->windowTitle().toStdString(),
                             Find<QLabel>(*dialog, save::lblTitle)->text().toStdString(),
                             dialog->Model().Mode(), dialog->size(), dialog->parentWidget()});
            dialog->reject();
        });
        return RunSaveDialogOver(QApplication::activeWindow(), Services, request);
    };
    // An untitled document: Save asks where. An edit marks it changed and the window hears of it, which
    // enables Save.
    window.FDocument().SetModified(true);
    window.Controller().FDocumentDocumentChanged();
    // A key reaches the window's commands while it is the active window again.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // The dialog took the activation, and keys reach the window's commands only while it is active
    // again.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F12);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);

    ASSERT_EQ(shown.size(), 3u);
    const std::pair<const char*, int> expected[] = {
        {"Save", kSaveModeProject}, {"Save As", kSaveModeSaveAs}, {"Save As Template", kSaveModeTemplate}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].Caption, expected[i].first);
        EXPECT_EQ(shown[i].Title, expected[i].first);
        EXPECT_EQ(shown[i].Mode, expected[i].second);
        EXPECT_EQ(shown[i].Size, QSize(kSaveDialogWidth, kSaveDialogHeight));
        EXPECT_EQ(shown[i].Parent, &window);
    }
    // Cancelled: nothing was saved.
    EXPECT_TRUE(window.FDocument().Modified());
}
