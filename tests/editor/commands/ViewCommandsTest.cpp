// The view commands over a document without a window and recorded frames: the zoom steps and their limits,
// the zoom boxes' texts, the wheel, the ruler units, the read-out, page sizes, the canvas boxes, the classic
// bars and the docks.

#include <gtest/gtest.h>

#include "../EditorFakes.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/ViewCommands.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"

namespace {

// Fixture with no window: a document, editor state, fake services and recording frames. Commands
// run on Ctx write frame states that the tests read back. Ctx is declared last because members are
// built in declaration order, and it binds the other four by reference.
class ViewCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeUnits(); }

    // A frame no command has touched has no Enabled value and counts as enabled here. The fit
    // check in the zoom-out test uses value_or(false) instead, so there only an explicit enable
    // passes.
    bool Enabled(std::string_view name) const { return Frames.State(name).Enabled.value_or(true); }
    std::string Shown(std::string_view name) const
    {
        // The recorded value as text, for example "1000%" in a zoom box.
        return Frames.State(name).Value.toString().toStdString();
    }

    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    TEditorContext Ctx{Document, State, Services, Frames};
};

}  // namespace

// From 950, one step in lands on the 1000% limit. The in item and button then disable, zoom out
// stays enabled, and a second call still leaves 1000.
TEST_F(ViewCommandsTest, ZoomInStopsAtOneThousandPercentAndDisablesItself)
{
    Document.SetZoomPercent(950);
    mnuZoomInClick(Ctx);
    EXPECT_FLOAT_EQ(Document.ZoomPercent(), 1000);
    EXPECT_FALSE(Enabled(cmd::mnuZoomIn));
    EXPECT_FALSE(Enabled(cmd::tbtnZoomIn));
    EXPECT_TRUE(Enabled(cmd::mnuZoomOut));
    EXPECT_EQ(Shown(frames::AdvcbZoom), "1000%");

    mnuZoomInClick(Ctx);
    EXPECT_FLOAT_EQ(Document.ZoomPercent(), 1000);
    EXPECT_FALSE(Enabled(cmd::mnuZoomIn));
}

// 10.5 / 1.1 is about 9.545, which is below 10 yet is kept once, with the box showing "10%" and
// zoom out disabled. Only the next step out sets exactly 10.
TEST_F(ViewCommandsTest, ZoomOutStepsBelowTenPercentOnceThenSetsTen)
{
    Document.SetZoomPercent(10.5f);
    mnuZoomOutClick(Ctx);
    EXPECT_NEAR(Document.ZoomPercent(), 10.5 / 1.1, 1e-4);
    EXPECT_FALSE(Enabled(cmd::mnuZoomOut));
    EXPECT_EQ(Shown(frames::cmbZoom), "10%");

    mnuZoomOutClick(Ctx);
    EXPECT_FLOAT_EQ(Document.ZoomPercent(), 10);
    EXPECT_FALSE(Enabled(cmd::mnuZoomOut));
    EXPECT_FALSE(Enabled(cmd::tbtnZoomOut));
    EXPECT_TRUE(Enabled(cmd::mnuZoomIn));
    // At the lower limit the four fit items must have been enabled explicitly, since an untouched
    // state counts as false in this check.
    for (std::string_view fit : {cmd::mnuZoomWidth, cmd::tbtnZoomWidth, cmd::mnuZoomPage, cmd::tbtnZoomPage})
        EXPECT_TRUE(Frames.State(fit).Enabled.value_or(false)) << fit;
}

TEST_F(ViewCommandsTest, ZoomBoxTextsAppliedOnEnterOrPick)
{
    struct TCase {
        const char* Text;
        float Expected;
    };
    // Every case starts from 333. Texts outside 10..1000 give 100 ("5%", "1001", "9.9"). Texts
    // with no number leave 333 ("abc", "", "%"). Spaces and a doubled '%' are ignored, "99.5"
    // gives 100, and "12,4" gives 12.
    const TCase cases[] = {
        {"5%", 100},   {"250%", 250}, {" 250 % ", 250}, {"abc", 333}, {"", 333},
        {"%", 333},    {"1001", 100}, {"9.9", 100},     {"10", 10},   {"1000%", 1000},
        {"99.5", 100}, {"12,4", 12},  {"400%%", 400},
    };
    for (const TCase& c : cases) {
        Document.SetZoomPercent(333);
        ApplyZoomText(Ctx, c.Text);
        EXPECT_FLOAT_EQ(Document.ZoomPercent(), c.Expected) << '"' << c.Text << '"';
    }
}

TEST_F(ViewCommandsTest, ArrowKeyInAZoomBoxIgnoresValuesOutsideTheRange)
{
    struct TCase {
        float Zoom;
        bool Up;
        const char* Text;
        float Expected;
    };
    // Values outside 10..1000 and non-numbers leave the zoom as it was. At 10, an up key ignores
    // "25%" while a down key takes it. At 1000 it is the other way round: up takes "800%", down
    // ignores it.
    const TCase cases[] = {
        {333, true, "250%", 250},    {333, false, "400%", 400}, {333, false, "5%", 333},
        {333, true, "1001%", 333},   {333, true, "abc", 333},   {10, true, "25%", 10},
        {1000, false, "800%", 1000}, {10, false, "25%", 25},    {1000, true, "800%", 800},
    };
    for (const TCase& c : cases) {
        Document.SetZoomPercent(c.Zoom);
        ZoomBoxArrowKeyUp(Ctx, c.Up, c.Text);
        EXPECT_FLOAT_EQ(Document.ZoomPercent(), c.Expected) << c.Zoom << (c.Up ? " up " : " down ") << c.Text;
    }
}

TEST_F(ViewCommandsTest, ZoomBoxTakesOnlyTheCharactersOfANumber)
{
    // Digits, the point, Enter, Backspace and Tab pass. Letters, '%', '-', space and comma are
    // refused, so a typed comma never reaches ApplyZoomText even though it handles "12,4".
    for (char32_t key : {U'0', U'9', U'.', U'\r', U'\b', U'\t'})
        EXPECT_TRUE(ZoomBoxAcceptsChar(key)) << int(key);
    for (char32_t key : {U'a', U'%', U'-', U' ', U','}) EXPECT_FALSE(ZoomBoxAcceptsChar(key)) << int(key);
}

TEST_F(ViewCommandsTest, ZoomListHasElevenPercentages)
{
    // The eleven texts go, in ascending order, into the items of AdvcbZoom.
    fillZoomList(Ctx);
    const std::vector<std::string> expected = {"10%",  "25%",  "50%",  "75%",  "100%", "125%",
                                               "150%", "200%", "400%", "800%", "1000%"};
    EXPECT_EQ(Frames.State(frames::AdvcbZoom).Items, expected);
}

TEST_F(ViewCommandsTest, WheelMakesOneStepAFullNotch)
{
    struct TCase {
        std::vector<int> Deltas;
        std::vector<int> Steps;
    };
    // Each case sums to a full 120 before a step is made. Four times 40 reaches 120 on the third
    // call and then leaves 40. With {100, -120}, the 100 is dropped when the direction turns, so
    // -120 alone steps back once. With {-100, 20, 100}, the turn drops -100, and 20 + 100 then
    // make one step.
    const TCase cases[] = {
        {{120}, {1}},
        {{-120}, {-1}},
        {{360}, {3}},
        {{40, 40, 40, 40}, {0, 0, 1, 0}},
        {{-15, -15, -15, -15, -15, -15, -15, -15}, {0, 0, 0, 0, 0, 0, 0, -1}},
        // A turn the other way does not pay back what the last turn left.
        {{100, -120}, {0, -1}},
        {{-100, 20, 100}, {0, 0, 1}},
    };
    for (const TCase& c : cases) {
        // A fresh state per case, so a remainder carried by one case cannot leak into the next.
        TEditorState state;
        std::vector<int> steps;
        for (int delta : c.Deltas) steps.push_back(WheelZoomSteps(state, delta));
        EXPECT_EQ(steps, c.Steps) << c.Deltas.size() << " deltas from " << c.Deltas.front();
    }
}

// Starting from centimetres, the cycle runs inch, pixel, millimetre, centimetre. Each click writes
// the unit's int to the top, left and corner rulers.
TEST_F(ViewCommandsTest, FourCornerClicksComeBackToTheFirstUnit)
{
    Document.SetRulerUnits(ruCenti);
    const TRulerUnit expected[] = {ruInch, ruPixel, ruMilli, ruCenti};
    for (TRulerUnit units : expected) {
        rsrCornerClick(Ctx);
        EXPECT_EQ(Document.RulerUnits(), units);
        for (std::string_view ruler : {frames::rsrTop, frames::rsrLeft, frames::rsrCorner})
            EXPECT_EQ(Frames.Value(ruler).toInt(), static_cast<int>(units)) << ruler;
    }
}

TEST_F(ViewCommandsTest, MeasureUnitByNameAndNothingForAnotherName)
{
    Document.SetRulerUnits(ruPixel);
    // Only the exact names below are known. "Feet", and "mm" in a different case from "Mm", change
    // nothing and record no frame state at all.
    ApplyMeasureUnit(Ctx, "Feet");
    ApplyMeasureUnit(Ctx, "mm");
    EXPECT_EQ(Document.RulerUnits(), ruPixel);
    EXPECT_TRUE(Frames.States.empty());

    const std::pair<const char*, TRulerUnit> names[] = {
        {"Inches", ruInch}, {"Cm", ruCenti}, {"Mm", ruMilli}, {"Pixels", ruPixel}};
    for (const auto& [name, units] : names) {
        ApplyMeasureUnit(Ctx, name);
        EXPECT_EQ(Document.RulerUnits(), units) << name;
        EXPECT_EQ(Frames.Value(frames::rsrCorner).toInt(), static_cast<int>(units)) << name;
    }
}

TEST_F(ViewCommandsTest, ReadOutShowsTheMouseAsAPointOfThePageInTheRulersUnit)
{
    Document.NewDocument();
    // At 300 dpi, one inch is 300 render pixels, which is where the pixel case's 300 and 600 come
    // from.
    Document.SetRenderDPI(300);
    Document.SetScreenDpm(10);
    TdtpPage* page = Document.CurrentPage();
    ASSERT_NE(page, nullptr);
    // The view's left edge at the page's left edge, so that whole pixels are whole tenths of millimetres.
    Document.SetWindowLeft(page->DocLeft());
    Document.SetWindowTop(page->DocTop());
    // The client pixel over the page's point (25.4 mm, 50.8 mm): one inch and two inches in.
    const TFloatPoint client = page->ShapeToScreen({25.4f, 50.8f});
    // Both coordinates must be whole pixels, or rounding them for ShowMousePosition would move the
    // point off one and two inches.
    ASSERT_NEAR(client.X, std::round(client.X), 1e-3);
    ASSERT_NEAR(client.Y, std::round(client.Y), 1e-3);
    struct TCase {
        TRulerUnit Units;
        const char* X;
        const char* Y;
    };
    const TCase cases[] = {
        {ruCenti, "2.54", "5.08"}, {ruMilli, "25.4", "50.8"}, {ruInch, "1", "2"}, {ruPixel, "300", "600"}};
    for (const TCase& c : cases) {
        Document.SetRulerUnits(c.Units);
        ShowMousePosition(Ctx, static_cast<int>(std::round(client.X)),
                          static_cast<int>(std::round(client.Y)));
        EXPECT_EQ(Frames.State(ctl::lblPositionX).Caption, c.X) << c.Units;
        EXPECT_EQ(Frames.State(ctl::lblPositionY).Caption, c.Y) << c.Units;
    }

    // Without a page there is no point to show.
    Document.DeletePage(0);
    ASSERT_EQ(Document.CurrentPage(), nullptr);
    // The states are cleared first, so emptiness afterwards shows that ShowMousePosition wrote
    // nothing without a page.
    Frames.States.clear();
    ShowMousePosition(Ctx, 10, 10);
    EXPECT_TRUE(Frames.States.empty());
}

TEST_F(ViewCommandsTest, AUsersClickOnTransparentModifiesTheDocumentABoxSetFromCodeDoesNot)
{
    // Set from code, the transparent box changes state but not Modified. A user click on grid or
    // transparent switches the other off, sets the helper method, and marks the document.
    SetCanvasBoxes(Ctx, true, false);
    EXPECT_TRUE(State.TransparentCanvas);
    EXPECT_FALSE(Document.Modified());

    chkShwGridClick(Ctx, true);
    EXPECT_FALSE(State.TransparentCanvas);
    EXPECT_EQ(Document.HelperMethod(), hmGrid);
    EXPECT_TRUE(Document.Modified());

    // Reset so the next check sees only what switching the grid off does, which is setting hmNone
    // without a change mark.
    Document.SetModified(false);
    chkShwGridClick(Ctx, false);
    EXPECT_EQ(Document.HelperMethod(), hmNone);
    EXPECT_FALSE(Document.Modified()) << "the grid is not saved";

    ChkTransparentClick(Ctx, true);
    EXPECT_TRUE(State.TransparentCanvas);
    EXPECT_EQ(Document.HelperMethod(), hmPattern);
    EXPECT_TRUE(Document.Modified());
}

TEST_F(ViewCommandsTest, CheckItemsShowRulersGridAndBars)
{
    // These commands read the check state set beforehand rather than toggling it. Formatting shows
    // only its own bar, and ClassicBarVisibilityChanged copies a bar's visibility back to its menu
    // check.
    Frames.SetChecked(cmd::mnuRuler, false);
    mnuRulerClick(Ctx);
    for (std::string_view ruler : {frames::rsrTop, frames::rsrLeft, frames::rsrCorner})
        EXPECT_FALSE(Frames.FrameVisible(ruler)) << ruler;

    Frames.SetChecked(cmd::mnuGrid, true);
    mnuGridClick(Ctx);
    EXPECT_EQ(Document.HelperMethod(), hmGrid);
    Frames.SetChecked(cmd::mnuGrid, false);
    mnuGridClick(Ctx);
    EXPECT_EQ(Document.HelperMethod(), hmNone);

    Frames.SetChecked(cmd::mnuFormatting, true);
    mnuFormattingClick(Ctx);
    EXPECT_TRUE(Frames.FrameVisible(frames::ToolBarFormatting));
    EXPECT_FALSE(Frames.FrameVisible(frames::ToolBarStandard));

    ClassicBarVisibilityChanged(Ctx, frames::ToolBarFormatting, false);
    EXPECT_FALSE(Frames.Checked(cmd::mnuFormatting));
    ClassicBarVisibilityChanged(Ctx, frames::ToolBarStandard, true);
    EXPECT_TRUE(Frames.Checked(cmd::mnuStandard));
}

TEST_F(ViewCommandsTest, ViewMenuItemsShowTheirDocks)
{
    // The item number indexes this list, in this order, from 0 to 5.
    const std::string_view docks[] = {frames::DockpanelLeft2,  frames::DockPanelLeft3,
                                      frames::dockpanelLeft1,  frames::DockPanelRight2,
                                      frames::DockPanelRight1, frames::dockPanelRight3};
    for (int item = 0; item < 6; ++item) {
        AdvPreviewViewMenuMenuItemClick(Ctx, item);
        EXPECT_TRUE(Frames.FrameVisible(docks[item])) << item;
    }
    // Counted before the two out-of-range items, so an equal count shows that 6 and -1 recorded
    // nothing.
    const size_t shown = Frames.States.size();
    AdvPreviewViewMenuMenuItemClick(Ctx, 6);
    AdvPreviewViewMenuMenuItemClick(Ctx, -1);
    EXPECT_EQ(Frames.States.size(), shown);
}
