// The Preference Panel's window on the offscreen platform: its controls under their names, the pages that
// outlive each panel, Enter, Escape and the leave rules, the General page showing the choices last applied,
// and the ribbon's Canvas opening the panel over the real window.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/PageCommands.h"
#include "editor/models/PreferenceCommands.h"
#include "editor/commands/ViewCommands.h"
#include "editor/dialogs/unitCanvasSetup.h"
#include "editor/dialogs/unitGeneralSetup.h"
#include "editor/dialogs/unitPreferencePanel.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/SettingsStore.h"

namespace {

// Looks the control up among all descendants by object name, so controls on a hidden page are
// found too. The string_view is passed with its length, so the name need not end in a null. A
// missing control records a failure that names it but does not stop the test, and the caller gets
// null.
template <class T>
T* Child(QWidget& parent, std::string_view name)
{
    auto* found = parent.findChild<T*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Members are built in the order they are declared. The application exists before the two page
// widgets, and the context is built from the document, state, services and frames declared above
// it.
class PreferencePanelTest : public ::testing::Test {
protected:
    // An A4 page in millimetres at 300 DPI. The first test expects these values to show as width
    // 210, size A4, unit Mm, and the DPI test counts on 300 as the value a refused entry leaves
    // alone.
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
        Document.NewDocument();
        Document.SetRenderDPI(300);
        Document.SetRulerUnits(ruMilli);
        Document.CurrentPage()->SetDocWidth(210);
        Document.CurrentPage()->SetDocHeight(297);
    }
    void TearDown() override
    {
        // Each test pushes the prompts it expects, and the fake services remove each one as it is
        // shown, so anything left over is a message that never appeared.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
    }
    // The panel is built over the fixture's own Canvas and General pages. The test waits until the
    // panel is the active window because key clicks only reach the focused control of the active
    // window. The unique_ptr destroys the panel when its scope ends, and the outlive test relies
    // on that.
    std::unique_ptr<TfrmPreferencePanel> Open()
    {
        auto panel = std::make_unique<TfrmPreferencePanel>(Ctx, Canvas, General);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        return panel;
    }

    // The pages are widgets: the application comes first.
    const bool ApplicationMade = [] {
        TestApplication();
        return true;
    }();
    TTestHome Home;
    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    // Declared after the members it is built from. Moving it above them would build it from
    // objects that are not yet constructed.
    TEditorContext Ctx{Document, State, Services, Frames};
    TfrmCanvasSetup Canvas;
    TfrmGeneralSetup General;
};

}  // namespace

TEST_F(PreferencePanelTest, OpensOnTheCanvasSetupPageFilledFromThePage)
{
    auto panel = Open();
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Preference Panel"));
    // Its own size, or larger where the pages' labels need more room.
    EXPECT_GE(panel->width(), kPreferencePanelWidth);
    EXPECT_GE(panel->height(), kPreferencePanelHeight);
    EXPECT_EQ(Child<QLabel>(*panel, preferencepanel::lblTitle)->text(), QStringLiteral("Canvas Setup"));
    auto* items = Child<QListWidget>(*panel, preferencepanel::ibarPreference);
    ASSERT_EQ(items->count(), 2);
    EXPECT_EQ(items->item(1)->text(), QStringLiteral("General"));
    EXPECT_TRUE(Canvas.isVisible());
    EXPECT_FALSE(General.isVisible());
    // The page sits at (5, 21) inside the panel.
    EXPECT_EQ(Canvas.pos(), QPoint(5, 21));
    EXPECT_EQ(Child<QLineEdit>(*panel, canvassetup::txtWidth)->text(), QStringLiteral("210"));
    EXPECT_EQ(Child<QComboBox>(*panel, canvassetup::cmbPageSizes)->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(Child<QComboBox>(*panel, canvassetup::cmbMesure)->currentText(), QStringLiteral("Mm"));
    EXPECT_TRUE(Child<QRadioButton>(*panel, canvassetup::optWhite)->isChecked());
    EXPECT_FALSE(Child<QWidget>(*panel, canvassetup::cpbBackground)->isEnabled());
    EXPECT_EQ(Child<QDoubleSpinBox>(*panel, canvassetup::spintGridSize)->maximum(), 50);
    // The General page's button is found through the panel while that page is hidden, so both
    // pages are in the panel's tree at once.
    EXPECT_EQ(Child<QAbstractButton>(*panel, generalsetup::btnClearMyProjectList)->text(),
              QStringLiteral("&Clear My Projects List"));

    // A click at the centre of row 1 switches to General, which shows one page and hides the
    // other.
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(1)).center());
    EXPECT_EQ(Child<QLabel>(*panel, preferencepanel::lblTitle)->text(), QStringLiteral("General"));
    EXPECT_TRUE(General.isVisible());
    EXPECT_FALSE(Canvas.isVisible());
}

// The pages live on after the panel; Escape drops what was typed, the next opening fills the page again.
TEST_F(PreferencePanelTest, ThePagesOutliveThePanelAndEscapeAppliesNothing)
{
    {
        auto panel = Open();
        auto* width = Child<QLineEdit>(*panel, canvassetup::txtWidth);
        width->setFocus();
        width->selectAll();
        // The width box drops what is not a number. From "1a0,0.5." the letter, the comma and the
        // second dot are refused, leaving "100.5".
        QTest::keyClicks(width, "1a0,0.5.");
        EXPECT_EQ(width->text(), QStringLiteral("100.5"));
        QTest::keyClick(width, Qt::Key_Escape);
        EXPECT_FALSE(panel->isVisible());
    }
    // Destroying the panel leaves the page without a parent, so it survives to be reused.
    EXPECT_EQ(Canvas.parentWidget(), nullptr);
    EXPECT_EQ(Document.CurrentPage()->PageWidth(), 210);
    auto panel = Open();
    // The next opening refills the page from the document, so the 100.5 typed before Escape is
    // gone.
    EXPECT_EQ(Child<QLineEdit>(*panel, canvassetup::txtWidth)->text(), QStringLiteral("210"));
}

TEST_F(PreferencePanelTest, EnterAppliesAndARefusedBoxTakesTheFocus)
{
    auto panel = Open();
    auto* resolution = Child<QLineEdit>(*panel, canvassetup::txtResolution);
    resolution->setFocus();
    resolution->selectAll();
    QTest::keyClicks(resolution, "24");
    // A resolution of 24 is below the limit of 25. Return then shows this one information message,
    // the panel stays open, and the DPI stays at 300.
    Services.ExpectedPrompts.push_back({"Cannot enter reslution less than 25.", mtInformation, mrOk});
    QTest::keyClick(resolution, Qt::Key_Return);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(Document.RenderDPI(), 300);

    auto* width = Child<QLineEdit>(*panel, canvassetup::txtWidth);
    width->setFocus();
    // Moving the focus away gives the refused box its chance to take the focus back through the
    // event loop. qWaitFor then polls until that has happened.
    QTest::qWait(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return resolution->hasFocus(); })) << "the refused box takes the focus";

    resolution->selectAll();
    QTest::keyClicks(resolution, "150");
    // Leaving an emptied width brings the focus back; Cancel stays reachable.
    width->setFocus();
    width->selectAll();
    // Deleting the selected text empties the width. Leaving the empty box returns the focus to it,
    // as the wait below shows.
    QTest::keyClick(width, Qt::Key_Delete);
    Child<QCheckBox>(*panel, canvassetup::chkLandscape)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return width->hasFocus(); }));
    QTest::keyClicks(width, "100");
    // Enter on the keypad applies just as Return does. Both edits land at once: DPI 150 and width
    // 100.
    QTest::keyClick(width, Qt::Key_Enter);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(Document.RenderDPI(), 150);
    EXPECT_EQ(Document.CurrentPage()->PageWidth(), 100);
}

TEST_F(PreferencePanelTest, ReopeningShowsTheGeneralChoicesLastApplied)
{
    // The radio buttons are named group plus index, so group rgInsertShapes with index 0 finds
    // "rgInsertShapes0".
    const auto choose = [](QWidget& panel, std::string_view group, int index) {
        const std::string name = std::string(group) + std::to_string(index);
        auto* button = Child<QRadioButton>(panel, name);
        ASSERT_NE(button, nullptr);
        button->click();
    };
    const auto chosen = [](QWidget& panel, std::string_view group, int index) {
        return Child<QRadioButton>(panel, std::string(group) + std::to_string(index))->isChecked();
    };
    {
        auto panel = Open();
        // Page 1 is General, the second row of the list.
        panel->showPreferencePage(1);
        choose(*panel, generalsetup::rgInsertShapes, 0);
        choose(*panel, generalsetup::rgHotzoneScrolling, 2);
        // OK writes the choices through. Index 0 sets InsertShapeMode to 0, and hotzone index 2
        // becomes hzsWhenMouseDown.
        panel->btnOkClick();
        EXPECT_FALSE(panel->isVisible());
    }
    EXPECT_EQ(State.InsertShapeMode, 0);
    EXPECT_EQ(Document.HotzoneScrolling(), hzsWhenMouseDown);
    {
        auto panel = Open();
        // Checked before the General page is shown, so the choice is already on the page when the
        // panel opens.
        EXPECT_TRUE(chosen(*panel, generalsetup::rgInsertShapes, 0));
        panel->showPreferencePage(1);
        choose(*panel, generalsetup::rgInsertShapes, 1);
        choose(*panel, generalsetup::rgMultiSelectMethod, 0);
        // reject drops both changes.
        panel->reject();
    }
    auto panel = Open();
    // Insert shapes is still 0 from the first OK, and multi-select is still 1, its value before,
    // since only its rejected change chose 0.
    EXPECT_TRUE(chosen(*panel, generalsetup::rgInsertShapes, 0));
    EXPECT_TRUE(chosen(*panel, generalsetup::rgMultiSelectMethod, 1));
    EXPECT_TRUE(chosen(*panel, generalsetup::rgHotzoneScrolling, 2));
    EXPECT_EQ(State.InsertShapeMode, 0);
}

// The ribbon's Canvas in the real window opens the panel; its OK makes the canvas transparent, and the Canvas
// Tool bar's boxes follow.
TEST(PreferencePanelWindowTest, TheRibbonsCanvasOpensThePanelAndOkSetsTheCanvasBoxes)
{
    TTestHome home;
    TestApplication();
    InitializeUnits();
    TFakeServices services;
    TfrmMain window(services, {});
    window.show();
    // Start-up work ends with one run of the start page; waiting for it keeps that work from
    // overlapping the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.StartPageRuns == 1; }));
    TfrmCanvasSetup canvas;
    TfrmGeneralSetup general;
    bool opened = false;
    // Stands in for the real preferences run. It builds a panel parented to the window over the
    // context it is given and clicks through it while the ribbon's click is still being handled.
    services.OnPreferencesIn = [&](TEditorContext& ctx, TPreferencesPage) {
        TfrmPreferencePanel panel(ctx, canvas, general, &window);
        panel.show();
        opened = true;
        Child<QRadioButton>(panel, canvassetup::optTransparent)->click();
        Child<QCheckBox>(panel, canvassetup::chkShowGrid)->click();
        // Clicking OK accepts the panel, which applies the transparent background and the grid box
        // to the window's document.
        Child<QPushButton>(panel, preferencepanel::btnOk)->click();
        EXPECT_EQ(panel.result(), QDialog::Accepted);
    };
    auto* canvasButton = Find<QToolButton>(window, ctl::AdvGlowButton15);
    canvasButton->click();
    ASSERT_EQ(services.PreferencesRuns.size(), 1u);
    EXPECT_TRUE(opened);
    // A transparent canvas sets the document's helper method to hmPattern. The Canvas Tool bar's
    // boxes follow the panel: transparent is checked and the grid box the panel clicked is
    // unchecked.
    EXPECT_EQ(window.FDocument().HelperMethod(), hmPattern);
    EXPECT_TRUE(Find<QCheckBox>(window, ctl::ChkTransparent)->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(window, ctl::chkShwGrid)->isChecked());
}

// What an earlier run's OK stored is what the next start begins with; a value outside its group is ignored.
TEST(PreferencePanelWindowTest, TheNextStartReadsTheGeneralChoicesBack)
{
    TTestHome home;
    TestApplication();
    InitializeUnits();
    TSettingsStore store;
    // Settings are written before the window exists, so only its start-up reading can bring them
    // in.
    ASSERT_TRUE(store.WriteString(ProjectKey, "Insert Shape Mode", "0"));
    ASSERT_TRUE(store.WriteString(ProjectKey, "Multiple Shapes Selection", "0"));
    ASSERT_TRUE(store.WriteString(ProjectKey, "Hotzone Scrolling", "3"));
    TFakeServices services;
    TfrmMain window(services, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.StartPageRuns == 1; }));
    EXPECT_EQ(window.State().InsertShapeMode, 0);
    // The stored "0" for multiple selection becomes msmCtrl.
    EXPECT_EQ(window.FDocument().MultiSelectMethod(), msmCtrl);
    TdtpDocument untouched;
    // A cleared document gives the default hotzone scrolling. The stored "3" lies outside the
    // group, so the window must keep that default.
    untouched.Clear();
    EXPECT_EQ(window.FDocument().HotzoneScrolling(), untouched.HotzoneScrolling());
}
