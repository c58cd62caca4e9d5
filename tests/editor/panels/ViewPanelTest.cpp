// The view's controls in the real window on the offscreen platform, driven as a user drives them: typing in
// the zoom box, the ribbon's zoom buttons, the wheel, the ruler corner, the mouse over the page, the View
// drop-down, the classic bars and the docks' widths.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/ViewCommands.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "engine/widgets/RsRulerWidgets.h"

namespace {

// Fixture that gives each test a fresh, shown main window built on fake services, with the ribbon
// already turned to the page that holds the zoom controls. Window is declared after Home and
// Services, so it is destroyed before them.
class ViewPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window = NewMainWindow(Services);
        Window->resize(1920, 800);  // wide enough for the Canvas page's bars to stand whole
        // A fatal failure inside SetUp skips the test body, so no test goes on to search a window
        // that never showed.
        ASSERT_TRUE(ShowMainWindow(*Window, Services));
        // The zoom controls live on the Canvas page of the ribbon.
        Window->SetValue(frames::AdvToolBarPager, 2);
        // Lets the page switch finish its queued work before a test looks at the ribbon, for
        // example when the ribbon test asserts that the zoom-in button is visible.
        QApplication::processEvents();
    }
    // Destroys the window here, before the fixture's other members, so it never outlives the fake
    // services it was built on.
    void TearDown() override { Window.reset(); }

    TdtpDocument& Document() { return Window->FDocument(); }
    QAction* Action(std::string_view name) { return Find<QAction>(*Window, name); }
    // Sends one wheel event to the centre of the view's viewport. The pixel delta is empty, so
    // only angle counts, in Qt's eighths of a degree: 120 is one standard notch. The y part zooms
    // and the x part scrolls sideways.
    void Wheel(QPoint angle)
    {
        QWidget* viewport = Window->DocumentFrame()->View()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent delivers the event synchronously, so the zoom or scroll has already changed
        // when Wheel returns.
        QApplication::sendEvent(viewport, &event);
    }

    TTestHome Home;
    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

TEST_F(ViewPanelTest, ATypedZoomAppliesOnEnterNotOnEachKey)
{
    auto* box = Find<QComboBox>(*Window, frames::AdvcbZoom);
    ASSERT_TRUE(box);
    // The list holds 11 preset zooms. The arrow-key test relies on index 4 being 100% and index 5
    // being 125%.
    EXPECT_EQ(box->count(), 11);
    QLineEdit* editor = box->lineEdit();
    editor->setFocus();
    editor->selectAll();
    const float before = Document().ZoomPercent();
    // Letters and the per cent sign do not reach the box.
    QTest::keyClicks(editor, QStringLiteral("2a5%0"));
    // The editor filters what is typed: from "2a5%0" only the digits 2, 5 and 0 are kept.
    EXPECT_EQ(editor->text(), QStringLiteral("250"));
    EXPECT_FLOAT_EQ(Document().ZoomPercent(), before) << "applied while typing";
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FLOAT_EQ(Document().ZoomPercent(), 250);
    // Once applied, the box shows the value again with its per cent sign.
    EXPECT_EQ(box->currentText(), QStringLiteral("250%"));

    // Leaving the box applies what was typed.
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("400"));
    // Moving the focus to the view takes it away from the editor. processEvents then lets the
    // focus change apply the typed 400.
    Window->DocumentFrame()->View()->setFocus();
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(Document().ZoomPercent(), 400);

    // The window going while the box has typed text and the keys applies nothing to the document that went
    // first.
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("5"));
    // Destroys the window while the editor still holds an unapplied "5". The test passes only if
    // teardown neither crashes nor writes into the destroyed document. TearDown's reset then has
    // nothing left to free.
    Window.reset();
}

TEST_F(ViewPanelTest, ArrowKeysInTheZoomBoxStepThroughTheList)
{
    auto* box = Find<QComboBox>(*Window, frames::AdvcbZoom);
    ASSERT_TRUE(box);
    // Starts from the preset at index 4, 100%, so one Down lands on the next preset, 125%. The
    // zoom changes at once, without Return.
    box->setCurrentIndex(4);  // 100%
    box->lineEdit()->setFocus();
    QTest::keyClick(box->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(box->currentText(), QStringLiteral("125%"));
    EXPECT_FLOAT_EQ(Document().ZoomPercent(), 125);
    QTest::keyClick(box->lineEdit(), Qt::Key_Up);
    EXPECT_FLOAT_EQ(Document().ZoomPercent(), 100);
}

TEST_F(ViewPanelTest, RibbonButtonsZoomAndStopAtTheLimits)
{
    auto* zoomIn = Find<QToolButton>(*Window, ctl::AdvGlowButton6);
    auto* zoomOut = Find<QToolButton>(*Window, ctl::AdvGlowButton10);
    auto* fitWidth = Find<QToolButton>(*Window, ctl::AdvGlowButton3);
    auto* fitPage = Find<QToolButton>(*Window, ctl::AdvGlowButton5);
    ASSERT_TRUE(zoomIn && zoomOut && fitWidth && fitPage);
    ASSERT_TRUE(zoomIn->isVisible());

    // The buttons step by ten per cent each way: 100 goes to 110 on zoom in, and 110 comes back to
    // 100 on zoom out.
    ApplyZoomText(Window->Context(), "100");
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_NEAR(Document().ZoomPercent(), 110, 1e-3);
    QTest::mouseClick(zoomOut, Qt::LeftButton);
    EXPECT_NEAR(Document().ZoomPercent(), 100, 1e-3);

    ApplyZoomText(Window->Context(), "950");
    // 950 × 1.1 would be 1045, so the zoom stops at the 1000 limit. At the limit both the ribbon
    // button and the menu action are disabled.
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_FLOAT_EQ(Document().ZoomPercent(), 1000);
    EXPECT_FALSE(zoomIn->isEnabled());
    EXPECT_FALSE(Action(cmd::mnuZoomIn)->isEnabled());

    // In this 1920-wide window, fitting the page width comes to 100%. Leaving the limit enables
    // zoom in again.
    QTest::mouseClick(fitWidth, Qt::LeftButton);
    EXPECT_FLOAT_EQ(Document().ZoomPercent(), 100);
    EXPECT_TRUE(zoomIn->isEnabled());
    ApplyZoomText(Window->Context(), "400");
    QTest::mouseClick(fitPage, Qt::LeftButton);
    EXPECT_LT(Document().ZoomPercent(), 400);
    // The box must show the fitted zoom in exactly the text ZoomText formats, whatever value the
    // fit gave.
    EXPECT_EQ(Find<QComboBox>(*Window, frames::AdvcbZoom)->currentText().toStdString(),
              ZoomText(Document().ZoomPercent()));
}

TEST_F(ViewPanelTest, TheWheelZoomsANotchAtATimeAndSidewaysScrolls)
{
    ApplyZoomText(Window->Context(), "200");
    // From 200, one notch up gives 220. Three quarter-size parts of 40 add up to one more step,
    // 220 × 1.1 = 242. One notch down divides by the same factor, giving 220 again.
    Wheel({0, 120});
    EXPECT_NEAR(Document().ZoomPercent(), 220, 1e-3);
    // A touchpad's small parts add up to one step.
    for (int i = 0; i < 3; ++i) Wheel({0, 40});
    EXPECT_NEAR(Document().ZoomPercent(), 242, 1e-3);
    Wheel({0, -120});
    EXPECT_NEAR(Document().ZoomPercent(), 220, 1e-3);

    const int scrollX = Document().ScrollX();
    // A sideways wheel leaves the zoom alone and only moves the horizontal scroll position.
    Wheel({-120, 0});
    EXPECT_NEAR(Document().ZoomPercent(), 220, 1e-3);
    EXPECT_NE(Document().ScrollX(), scrollX);
}

TEST_F(ViewPanelTest, CornerClicksCycleTheUnitsAndTheReadOutFollows)
{
    TRsRulerCorner* corner = Window->DocumentFrame()->RulerCorner();
    // The corner starts at inches. One click gives pixels, and three more return to inches, so the
    // clicks cycle through four units. Three clicks from inches reach centimetres.
    ASSERT_EQ(Document().RulerUnits(), ruInch);
    QTest::mouseClick(corner, Qt::LeftButton);
    EXPECT_EQ(Document().RulerUnits(), ruPixel);
    EXPECT_EQ(corner->Caption(), QStringLiteral("px"));
    EXPECT_EQ(Window->DocumentFrame()->RulerTop()->Units(), ruPixel);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(corner, Qt::LeftButton);
    EXPECT_EQ(Document().RulerUnits(), ruInch);
    QTest::mouseClick(corner, Qt::LeftButton);
    QTest::mouseClick(corner, Qt::LeftButton);
    QTest::mouseClick(corner, Qt::LeftButton);
    EXPECT_EQ(Document().RulerUnits(), ruCenti);

    // The mouse over the page's point one inch across and two down.
    QWidget* viewport = Window->DocumentFrame()->View()->viewport();
    // Page coordinates are in millimetres, so 25.4 and 50.8 are one and two inches.
    const TFloatPoint at = Document().CurrentPage()->ShapeToScreen({25.4f, 50.8f});
    QTest::mouseMove(viewport,
                     QPoint(static_cast<int>(std::lround(at.X)), static_cast<int>(std::lround(at.Y))));
    // Recomputes x from the rounded pixel the mouse actually reached, because the pointer can only
    // land on whole pixels.
    const double x = Document().CurrentPage()->ScreenToShape({std::round(at.X), std::round(at.Y)}).X;
    auto* labelX = Find<QLabel>(*Window, ctl::lblPositionX);
    auto* labelY = Find<QLabel>(*Window, ctl::lblPositionY);
    ASSERT_TRUE(labelX && labelY);
    // The labels read in centimetres, millimetres divided by ten. The 0.006 tolerance allows the
    // label's two-decimal rounding.
    EXPECT_NEAR(labelX->text().toDouble(), x / 10, 0.006);
    EXPECT_NEAR(labelX->text().toDouble(), 2.54, 0.1);
    EXPECT_NEAR(labelY->text().toDouble(), 5.08, 0.1);
    EXPECT_TRUE(labelX->isVisible());
}

TEST_F(ViewPanelTest, EachViewMenuItemShowsItsDock)
{
    auto* button = Find<QToolButton>(*Window, ctl::AdvPreviewViewMenu);
    ASSERT_TRUE(button && button->menu());
    const QList<QAction*> items = button->menu()->actions();
    ASSERT_EQ(items.size(), 6);
    // The dock each of the menu's six items should open, in the items' order.
    const std::string_view docks[] = {frames::DockpanelLeft2,  frames::DockPanelLeft3,
                                      frames::dockpanelLeft1,  frames::DockPanelRight2,
                                      frames::DockPanelRight1, frames::dockPanelRight3};
    // In Qt action text, && is the escape for a literal ampersand.
    EXPECT_EQ(items[2]->text(), QStringLiteral("Concept && Info"));
    for (int item = 0; item < 6; ++item) {
        // Closes every dock before each trigger, so a visible dock can only come from the item
        // just triggered.
        for (std::string_view dock : docks) Find<QDockWidget>(*Window, dock)->close();
        items[item]->trigger();
        QApplication::processEvents();
        auto* dock = Find<QDockWidget>(*Window, docks[item]);
        EXPECT_TRUE(dock->isVisible()) << docks[item];
    }
}

TEST_F(ViewPanelTest, RightDocksKeepTheirWidthBetweenLimits)
{
    for (std::string_view name :
         {frames::dockPanelRight3, frames::DockPanelRight2, frames::DockPanelRight1}) {
        auto* dock = Find<QDockWidget>(*Window, name);
        dock->show();
        dock->raise();
        // A request for 300 pixels is held to the 240-pixel maximum.
        Window->resizeDocks({dock}, {300}, Qt::Horizontal);
        QApplication::processEvents();
        EXPECT_EQ(dock->width(), 240) << name;
        // Below 100 pixels a dock stops at 100 or, where its title bar needs more, at that.
        Window->resizeDocks({dock}, {50}, Qt::Horizontal);
        QApplication::processEvents();
        EXPECT_GE(dock->width(), 100) << name;
        EXPECT_LT(dock->width(), 240) << name;
        // Floating, the dock itself is resized.
        dock->setFloating(true);
        dock->resize(300, 400);
        EXPECT_EQ(dock->width(), 240) << name;
        dock->resize(50, 400);
        EXPECT_GE(dock->width(), 100) << name;
        EXPECT_LT(dock->width(), 240) << name;
        dock->setFloating(false);
    }
}

TEST_F(ViewPanelTest, StandardFollowsItsBarAndRulersHide)
{
    auto* bar = Find<QToolBar>(*Window, frames::ToolBarStandard);
    QAction* standard = Action(cmd::mnuStandard);
    ASSERT_TRUE(standard->isCheckable());
    // The Standard bar starts hidden, so its menu item starts unchecked.
    EXPECT_FALSE(standard->isChecked());
    standard->trigger();
    EXPECT_TRUE(bar->isVisible());
    // The window's bar menu closes the bar: the item follows.
    bar->toggleViewAction()->trigger();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(standard->isChecked());
    bar->toggleViewAction()->trigger();
    EXPECT_TRUE(standard->isChecked());

    QAction* rulers = Action(cmd::mnuRuler);
    EXPECT_TRUE(rulers->isChecked());
    // Rulers start shown. Unchecking hides both the top ruler and the corner, and checking again
    // brings back the left ruler as well.
    rulers->trigger();
    EXPECT_FALSE(Window->DocumentFrame()->RulerTop()->isVisible());
    EXPECT_FALSE(Window->DocumentFrame()->RulerCorner()->isVisible());
    rulers->trigger();
    EXPECT_TRUE(Window->DocumentFrame()->RulerLeft()->isVisible());
}
