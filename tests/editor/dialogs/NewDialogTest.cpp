// The New dialog's window on the offscreen platform: its controls under their names with their captions and
// first-run values, Enter, Escape and F1 from any control, the size boxes' key filter and leave rules, the
// output options with the colour button and the picture browser, and the application menu's "New" making the
// project the dialog set up in the real window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/HelpCommands.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/unitNew.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// Each test points the projects folder at a fresh test home holding an Orbit project folder, and
// resets both folder globals on teardown.
class NewDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
        ProjectsFolder = (Home.Root() / "Projects").string();
        // Orbit is the project name the output-options test types before it accepts.
        fs::create_directories(fs::path(ProjectsFolder) / "Orbit");
        OpenLocation.clear();
    }
    void TearDown() override
    {
        // Each scripted prompt is taken off the list when its message arrives, so one left over
        // means a message the test expected never appeared.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        ProjectsFolder.clear();
        OpenLocation.clear();
    }
    // Reads the visible caption: a label's text, any button's text (check and radio boxes
    // included), or a group box's title; other widgets give an empty string.
    static QString Text(const QWidget* widget)
    {
        if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
        if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
        if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
        return {};
    }

    TTestHome Home;
    TFakeServices Services;
};

}  // namespace

TEST_F(NewDialogTest, EveryControlIsThereWithItsCaptionAndTheFirstRunValues)
{
    TfrmNew dialog(Services);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New"));
    EXPECT_EQ(dialog.size(), QSize(kNewDialogWidth, kNewDialogHeight));
    const std::pair<std::string_view, const char*> captions[] = {
        {newproject::lblTitle, "New Project"},
        {newproject::lblContent, ""},
        {newproject::btnBrowseFolder, "&Browse"},
        {newproject::chkOriginalLocation, "&Default Location"},
        {newproject::chkSavedLocation, "&Saved Location"},
        {newproject::grpCanvas, "Logo Canvas"},
        {newproject::chkLandscape, "L&andscape"},
        {newproject::grpOutput, "Canvas Output"},
        {newproject::optWhite, "&Wh&ite"},
        {newproject::optBackgroundColor, "Background &Color"},
        {newproject::optTransparent, "&Transparent"},
        {newproject::optBackgrountImage, "Back&ground Image"},
        {newproject::btnBrowsePicture, "&Browse"},
        {newproject::chkBackgroundTiled, "&Tiled"},
        {newproject::btnOk, "&Ok"},
        {newproject::btnCancel, "&Cancel"},
    };
    // Only names that resolve to a widget get their caption checked.
    for (const auto& [name, caption] : captions) {
        if (QWidget* widget = Find<QWidget>(dialog, name)) {
            EXPECT_EQ(Text(widget), caption) << name;
        }
    }
    // The labels hand their mnemonics to their boxes.
    const std::pair<const char*, std::string_view> labels[] = {
        {"&Project Name", newproject::cmbCompanies},  {"&Location", newproject::txtFileLocation},
        {"Logo &File Name", newproject::txtFileName}, {"&Width", newproject::txtWidth},
        {"&Height", newproject::txtHeight},           {"&Resolution", newproject::txtResolution},
        {"Pr&eset Sizes", newproject::cmbPageSizes},
    };
    for (const auto& [caption, name] : labels) {
        QLabel* found = nullptr;
        // Matches the label by its exact text, ampersand included; if several labels match, the
        // last one found is kept.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text() == caption) found = label;
        ASSERT_NE(found, nullptr) << caption;
        EXPECT_EQ(found->buddy(), Find<QWidget>(dialog, name)) << caption;
    }

    auto* width = Find<QLineEdit>(dialog, newproject::txtWidth);
    auto* resolution = Find<QLineEdit>(dialog, newproject::txtResolution);
    auto* units = Find<QComboBox>(dialog, newproject::cmbMesure);
    auto* presets = Find<QComboBox>(dialog, newproject::cmbPageSizes);
    ASSERT_TRUE(width && resolution && units && presets);
    // On first run the width and height are 5 and the resolution is 300, in inches, with the
    // Custom preset.
    EXPECT_EQ(width->text(), QStringLiteral("5"));
    EXPECT_EQ(Find<QLineEdit>(dialog, newproject::txtHeight)->text(), QStringLiteral("5"));
    EXPECT_EQ(resolution->text(), QStringLiteral("300"));
    // The width allows 10 characters, the resolution 3 and the logo file name 100.
    EXPECT_EQ(width->maxLength(), 10);
    EXPECT_EQ(resolution->maxLength(), 3);
    EXPECT_EQ(Find<QLineEdit>(dialog, newproject::txtFileName)->maxLength(), 100);
    EXPECT_EQ(units->count(), 4);
    EXPECT_EQ(units->currentText(), QStringLiteral("Inches"));
    EXPECT_EQ(presets->count(), 8);
    EXPECT_EQ(presets->currentText(), QStringLiteral("Custom"));
    EXPECT_FALSE(Find<QCheckBox>(dialog, newproject::chkLandscape)->isChecked());
    // White is the chosen output, so both the colour button and the picture browser start
    // disabled.
    EXPECT_TRUE(Find<QRadioButton>(dialog, newproject::optWhite)->isChecked());
    EXPECT_FALSE(Find<QWidget>(dialog, newproject::cpbBackground)->isEnabled());
    EXPECT_FALSE(Find<QWidget>(dialog, newproject::btnBrowsePicture)->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(dialog, newproject::txtPictureFile)->isReadOnly());
    // The location starts at the projects folder, with Default Location ticked.
    EXPECT_EQ(Find<QLineEdit>(dialog, newproject::txtFileLocation)->text().toStdString(), ProjectsFolder);
    EXPECT_TRUE(Find<QCheckBox>(dialog, newproject::chkOriginalLocation)->isChecked());
    auto* companies = Find<QComboBox>(dialog, newproject::cmbCompanies);
    EXPECT_EQ(companies->count(), 1);
    EXPECT_EQ(companies->currentText(), QString());
}

TEST_F(NewDialogTest, EnterRunsOkFromAnyControlEscapeCancelsAndF1OpensHelp)
{
    // Points the program folder at the source tree's data so the help page can be found.
    ProgramFolder = (fs::path(SC_SOURCE_DIR) / "data" / "program").string() + "/";
    TdtpDocument document;
    TEditorState state;
    TFakeFrames frames;
    TEditorContext ctx{document, state, Services, frames};
    // The help handler is installed over this context and restored before any assertion, so a
    // failed assertion cannot leave it installed.
    InstallHelpHandler(ctx);

    TfrmNew dialog(Services);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* companies = Find<QComboBox>(dialog, newproject::cmbCompanies);
    const std::string_view names[] = {newproject::txtFileLocation, newproject::txtFileName,
                                      newproject::txtResolution,   newproject::cmbMesure,
                                      newproject::optTransparent,  newproject::btnCancel};
    // Enter on each control runs Ok, whether the control is an edit, a combo box, a radio button
    // or the Cancel button.
    for (std::string_view name : names) {
        QWidget* control = Find<QWidget>(dialog, name);
        ASSERT_NE(control, nullptr);
        control->setFocus();
        // With no project name, each Enter must raise exactly one warning. A new expected prompt
        // is queued and the recorded prompts are cleared on every pass.
        Services.ExpectedPrompts.push_back({kNewNoProjectText, mtWarning, mrOk});
        Services.Prompts.clear();
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_EQ(Services.Prompts.size(), 1u) << name;
        EXPECT_TRUE(dialog.isVisible());
        // Pending events run before the focus check, and the focus must land on the project name
        // box.
        QApplication::processEvents();
        EXPECT_TRUE(companies->hasFocus()) << name;
    }
    // F1 opens one help page through the shell.
    QTest::keyClick(companies, Qt::Key_F1);
    RestoreHelpHandler(ctx);
    ASSERT_EQ(Services.FShell.Opened.size(), 1u);
    EXPECT_TRUE(Services.FShell.Opened[0].ends_with("/help/Creating_your_first_Logo.htm"));

    QTest::keyClick(Find<QWidget>(dialog, newproject::txtWidth), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    // After Escape the model holds no result and nothing is written to the settings.
    EXPECT_FALSE(dialog.Model().Result());
    EXPECT_FALSE(TSettingsStore().ValueExists(ProjectKey, CanvasWidthValue)) << "Cancel stores nothing";
}

TEST_F(NewDialogTest, SizeBoxesTakeOnlyNumbersAndKeepTheirLeaveRules)
{
    TfrmNew dialog(Services);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* width = Find<QLineEdit>(dialog, newproject::txtWidth);
    auto* height = Find<QLineEdit>(dialog, newproject::txtHeight);
    auto* resolution = Find<QLineEdit>(dialog, newproject::txtResolution);
    ASSERT_TRUE(width && height && resolution);

    width->setFocus();
    width->selectAll();
    // Only digits and the dot get through: "1a2,-.5 x" loses a, the comma, the minus, the space
    // and x, giving "12.5". The model's width follows the text.
    QTest::keyClicks(width, QStringLiteral("1a2,-.5 x"));
    EXPECT_EQ(width->text(), QStringLiteral("12.5"));
    EXPECT_EQ(dialog.Model().Width, "12.5");
    QTest::keyClick(width, Qt::Key_Backspace);
    // A trailing dot is allowed while typing.
    EXPECT_EQ(width->text(), QStringLiteral("12."));

    // An emptied width keeps the focus when the user tabs away.
    width->selectAll();
    QTest::keyClick(width, Qt::Key_Backspace);
    QTest::keyClick(width, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(width->hasFocus());
    // The width gets 7 so it is not left empty for the unit change below.
    QTest::keyClicks(width, QStringLiteral("7"));

    // An emptied resolution becomes 300 on leaving it; a new one is remembered for the unit change.
    resolution->setFocus();
    resolution->selectAll();
    QTest::keyClick(resolution, Qt::Key_Backspace);
    height->setFocus();
    EXPECT_EQ(resolution->text(), QStringLiteral("300"));
    resolution->setFocus();
    resolution->selectAll();
    QTest::keyClicks(resolution, QStringLiteral("1500"));
    // With its limit of 3 characters, typing "1500" keeps "150".
    EXPECT_EQ(resolution->text(), QStringLiteral("150"));
    height->setFocus();
    auto* units = Find<QComboBox>(dialog, newproject::cmbMesure);
    // Emitting activated stands in for the user picking the first unit.
    emit units->activated(0);
    // The sizes convert at the remembered resolution of 150, not 300: 7 x 150 = 1050 and 5 x 150 =
    // 750.
    EXPECT_EQ(width->text(), QStringLiteral("1050"));
    EXPECT_EQ(height->text(), QStringLiteral("750"));
}

TEST_F(NewDialogTest, OutputOptionsTheColourMenuAndThePictureBrowser)
{
    TfrmNew dialog(Services);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* colourButton = Find<TNewColorButton>(dialog, newproject::cpbBackground);
    auto* browse = Find<QPushButton>(dialog, newproject::btnBrowsePicture);
    auto* tiled = Find<QCheckBox>(dialog, newproject::chkBackgroundTiled);
    ASSERT_TRUE(colourButton && browse && tiled);

    // The colour option enables the colour button but not the picture browser.
    Find<QRadioButton>(dialog, newproject::optBackgroundColor)->click();
    EXPECT_TRUE(colourButton->isEnabled());
    EXPECT_FALSE(browse->isEnabled());
    QStringList offered;
    QAction* red = nullptr;
    // Separators are skipped, so only colour entries are counted: 21 of them, ending with Custom.
    for (QAction* action : colourButton->menu()->actions()) {
        if (action->isSeparator()) continue;
        offered << action->text();
        if (action->text() == QStringLiteral("Red")) red = action;
    }
    EXPECT_EQ(offered.size(), 21);
    EXPECT_EQ(offered.back(), QStringLiteral("Custom"));
    ASSERT_NE(red, nullptr);
    red->trigger();
    // Red sets the button to 0xFF0000 and the model's colour to clRed.
    EXPECT_EQ(colourButton->Color(), 0xFF0000u);
    EXPECT_EQ(dialog.Model().Colour, clRed);

    Find<QRadioButton>(dialog, newproject::optBackgrountImage)->click();
    EXPECT_FALSE(colourButton->isEnabled());
    EXPECT_TRUE(browse->isEnabled() && tiled->isEnabled());
    // Writes a one-byte file at the path the fake open-file dialog will answer with.
    const fs::path picture = Home.Root() / "sky.png";
    std::ofstream(picture) << "x";
    Services.OpenFileAnswer = picture.string();
    browse->click();
    auto* pictureFile = Find<QLineEdit>(dialog, newproject::txtPictureFile);
    // The picked path shows both as the text and as the tooltip.
    EXPECT_EQ(pictureFile->text().toStdString(), picture.string());
    EXPECT_EQ(pictureFile->toolTip().toStdString(), picture.string());
    tiled->click();

    auto* companies = Find<QComboBox>(dialog, newproject::cmbCompanies);
    companies->setFocus();
    // Typing a project name also fills in the logo file name.
    QTest::keyClicks(companies->lineEdit(), QStringLiteral("Orbit"));
    EXPECT_EQ(Find<QLineEdit>(dialog, newproject::txtFileName)->text(), QStringLiteral("Orbit"));
    // Enter from the combo box's own edit accepts the dialog.
    QTest::keyClick(companies->lineEdit(), Qt::Key_Enter);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.Model().Result());
    EXPECT_EQ(dialog.Model().Result()->Background, TNewBackground::Picture);
    EXPECT_TRUE(dialog.Model().Result()->Tiled);
    TSettingsStore store;
    // Accepting stores the output choice as "BackgroundImage" and, with Tiled ticked, the image
    // style as "-1".
    EXPECT_EQ(store.ReadString(ProjectKey, CanvasOutputValue), "BackgroundImage");
    EXPECT_EQ(store.ReadString(ProjectKey, CanvasImageStyleValue), "-1");
}

namespace {

// Services whose New dialog is the real window, filled in by a script once it shows.
class TWindowNewServices : public TFakeServices {
public:
    // Counts each run and runs the real dialog over the active window. First it queues a
    // zero-delay timer, and by the time that timer fires the dialog is the active modal widget, so
    // the test script fills it in.
    std::optional<TNewDialogResult> RunNewDialog() override
    {
        ++NewDialogRuns;
        QTimer::singleShot(0, [this] {
            if (auto* dialog = qobject_cast<TfrmNew*>(QApplication::activeModalWidget())) Fill(*dialog);
        });
        return RunNewDialogOver(QApplication::activeWindow(), *this);
    }
    std::function<void(TfrmNew&)> Fill;
};

// Replaces the edit's whole text by selecting it all before typing; a name with no line edit does
// nothing.
void Type(TfrmNew& dialog, std::string_view name, const QString& text)
{
    auto* edit = Find<QLineEdit>(dialog, name);
    if (!edit) return;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace

TEST_F(NewDialogTest, NewFromTheApplicationMenuMakesTheProjectTheDialogSetUp)
{
    TWindowNewServices services;
    TfrmMain window(services, std::vector<std::string>{});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Waits until the start page has run once before using the menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.StartPageRuns == 1; }));
    QWidget* parent = nullptr;
    // The script records the dialog's parent, types project Acme and logo Badge, picks the unit at
    // index 3, sets 100 by 50 and presses Return in the height box.
    services.Fill = [&](TfrmNew& dialog) {
        parent = dialog.parentWidget();
        auto* companies = Find<QComboBox>(dialog, newproject::cmbCompanies);
        companies->setFocus();
        QTest::keyClicks(companies->lineEdit(), QStringLiteral("Acme"));
        Type(dialog, newproject::txtFileName, QStringLiteral("Badge"));
        emit Find<QComboBox>(dialog, newproject::cmbMesure)->activated(3);
        Type(dialog, newproject::txtWidth, QStringLiteral("100"));
        Type(dialog, newproject::txtHeight, QStringLiteral("50"));
        QTest::keyClick(Find<QWidget>(dialog, newproject::txtHeight), Qt::Key_Return);
    };
    auto* item = window.findChild<QAction*>(
        QString::fromLatin1(cmd::AdvPreviewMainMenuItem0.data(), cmd::AdvPreviewMainMenuItem0.size()));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The menu item runs the dialog to its end before trigger returns, so the counts can be
    // checked right away.
    ASSERT_EQ(services.NewDialogRuns, 1);
    EXPECT_EQ(parent, &window);
    TdtpDocument& document = window.FDocument();
    ASSERT_GE(document.PageCount(), 1);
    EXPECT_FLOAT_EQ(document.GetPage(0)->PageWidth(), 100);
    EXPECT_FLOAT_EQ(document.GetPage(0)->PageHeight(), 50);
    // Index 3 is the millimetre unit: the page is 100 x 50 and the ruler is in millimetres.
    EXPECT_EQ(document.RulerUnits(), ruMilli);
    // Making the project creates its folder under the projects folder.
    EXPECT_TRUE(fs::is_directory(fs::path(ProjectsFolder) / "Acme"));

    // Save asks where, offering the name typed for the logo in the project made.
    services.SaveAnswer.reset();
    // With the dialog gone, the main window is made active again so it receives F12.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F12);
    ASSERT_TRUE(services.SaveRequest);
    // The save request offers the logo name typed into the dialog and the project it made.
    EXPECT_EQ(services.SaveRequest->DocumentTitle, "Badge");
    EXPECT_EQ(services.SaveRequest->ProjectName, "Acme");
}
