// The colour palettes window's commands with scripted services: Apply hands the picked colour to the colour
// button of the target as a user's change would (the selection takes it), without a selection it only
// keeps the colour; Cancel and closing leave the shapes and the picked colour as they were. The callers
// set the target and the starting colour from their own button.

#include "SelectionCommandsFixture.h"
#include "editor/commands/ColorFill.h"
#include "editor/models/ColorPalettes.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

// Two distinct colours, so a starting colour is never mistaken for the applied one.
const TColor kOrange = RGB(255, 128, 0);
const TColor kTeal = RGB(0, 128, 128);

class PaletteCommandsTest : public SelectionCommandsFixture {
protected:
    TColor Shown(std::string_view name) const
    {
        // A frame colour value packs red, green and blue as 0xRRGGBB. Example: 0xFF8000 gives
        // RGB(255, 128, 0).
        const uint rgb = Frames.ReadState(name).Value.toUInt();
        return RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                   static_cast<uint8_t>(rgb));
    }
    TdtpGradientEffect* Gradient(const TdtpShape* shape)
    {
        // The gradient effect in the shape's esGradient slot, or null when the shape has none.
        return Slot<TdtpGradientEffect>(shape, esGradient);
    }
};

}  // namespace

// For each target, the palettes open on the HSV page with the picked teal and answer orange. The
// target's button, its copy and the picked colour then show orange, the page XML changes, and the
// change can be undone.
TEST_F(PaletteCommandsTest, ApplyWithASelectionRunsTheCommandOfEachTarget)
{
    struct TCase {
        int Target;
        std::string_view Button, Copy;
    };
    TdtpShape* last = nullptr;
    for (const TCase c : {TCase{kTargetMono, ctl::CbMonoColor, ctl::cpbMonocolor},
                          TCase{kTargetGradient1, ctl::CcbGradientColor1, ctl::cpbGradientcolor1},
                          TCase{kTargetGradient2, ctl::CcbGradientColor2, ctl::cpbGradientcolor2}}) {
        SCOPED_TRACE(c.Target);
        Document.NewDocument();
        // Frame states are cleared each round, so Shown reads only values written in that round.
        Frames.States.clear();
        auto* shape = Add<TdtpRectangleShape>();
        last = shape;
        const std::string before = PageXml();
        State.ColorTarget = c.Target;
        State.PickedColor = kTeal;
        Services.PalettesAnswer = kOrange;

        EXPECT_TRUE(showColorPalettes(Ctx, kPageHsv));

        ASSERT_FALSE(Services.PalettesRuns.empty());
        EXPECT_EQ(Services.PalettesRuns.back(), std::make_pair(kPageHsv, kTeal))
            << "opened on the page, with the colour";
        EXPECT_EQ(State.PickedColor, kOrange);
        EXPECT_EQ(Shown(c.Button), kOrange);
        EXPECT_EQ(Shown(c.Copy), kOrange);
        EXPECT_NE(PageXml(), before) << "the selection took the colour";
        ASSERT_NE(Gradient(shape), nullptr);
        // A gradient effect must exist for every target, but it is only required to be enabled for
        // the two gradient targets.
        if (c.Target != kTargetMono) {
            EXPECT_TRUE(Gradient(shape)->Enabled());
        }
        EXPECT_GT(Document.UndoCount(), 0) << "the change can be undone";
    }
    // The gradient's colours as the selection has them: the second target set the second colour.
    EXPECT_EQ(WinColor(Gradient(last)->Color2()), kOrange);
}

// The shape is added unselected. The call returns false and keeps orange as the picked colour,
// with the page unchanged and no mono button state written.
TEST_F(PaletteCommandsTest, ApplyWithoutASelectionOnlyKeepsTheColour)
{
    Add<TdtpRectangleShape>(false);
    const std::string before = PageXml();
    State.ColorTarget = kTargetMono;
    Services.PalettesAnswer = kOrange;
    EXPECT_FALSE(showColorPalettes(Ctx, kPageSpectroscope));
    EXPECT_EQ(State.PickedColor, kOrange);
    EXPECT_EQ(PageXml(), before);
    EXPECT_FALSE(Frames.States.contains(std::string(ctl::CbMonoColor)));
}

TEST_F(PaletteCommandsTest, AnUnknownTargetSetsNoButton)
{
    Add<TdtpRectangleShape>();
    const std::string before = PageXml();
    // 7 matches none of the known targets, so the call returns false and leaves the page alone.
    State.ColorTarget = 7;
    Services.PalettesAnswer = kOrange;
    EXPECT_FALSE(showColorPalettes(Ctx, kPageSpectroscope));
    EXPECT_EQ(PageXml(), before);
}

TEST_F(PaletteCommandsTest, CancelLeavesShapesAndThePickedColourAsTheyWere)
{
    Add<TdtpRectangleShape>();
    Frames.SetValue(ctl::CcbGradientColor1, ColorStateValue(kTeal));
    const std::string before = PageXml();
    // No answer stands for Cancel.
    Services.PalettesAnswer = std::nullopt;

    // The target is set and the starting colour read from the named button's state, teal here.
    // Nothing else changes: no undo step and no preview pending.
    OpenColorPalettes(Ctx, kTargetGradient1, ctl::CcbGradientColor1);

    EXPECT_EQ(Services.PalettesRuns.back(), std::make_pair(kPageSpectroscope, kTeal));
    EXPECT_EQ(State.ColorTarget, kTargetGradient1);
    EXPECT_EQ(State.PickedColor, kTeal);
    EXPECT_EQ(PageXml(), before);
    EXPECT_EQ(Document.UndoCount(), 0);
    EXPECT_FALSE(State.PreviewPending);
}

TEST_F(PaletteCommandsTest, TheCallersSetTargetAndStartingColourFromTheirButton)
{
    Frames.SetValue(ctl::CbMonoColor, ColorStateValue(kTeal));
    Frames.SetValue(ctl::cpbMonocolor, ColorStateValue(kOrange));
    Frames.SetValue(ctl::CcbGradientColor2, ColorStateValue(clBlue));
    State.ColorTarget = 2;
    // The given target replaces the earlier 2. The starting colour comes from the named button
    // (teal), not from its copy (orange).
    OpenColorPalettes(Ctx, kTargetMono, ctl::CbMonoColor);
    EXPECT_EQ(Services.PalettesRuns.back(), std::make_pair(kPageSpectroscope, kTeal));
    EXPECT_EQ(State.ColorTarget, kTargetMono);

    State.ColorTarget = 2;
    // The solid option opens from the mono copy button instead, starting on orange, and sets the
    // mono target.
    AdvToolBarSolidOptionClick(Ctx);
    EXPECT_EQ(Services.PalettesRuns.back(), std::make_pair(kPageSpectroscope, kOrange));
    EXPECT_EQ(State.ColorTarget, kTargetMono);

    // A gradient colour applied with nothing selected still shows in every copy.
    Services.PalettesAnswer = kOrange;
    // Opening from the second gradient button starts on blue. Afterwards a preview is pending on
    // the gradient slot and the gradient Cancel button is enabled.
    OpenColorPalettes(Ctx, kTargetGradient2, ctl::CcbGradientColor2);
    EXPECT_EQ(Services.PalettesRuns.back(), std::make_pair(kPageSpectroscope, clBlue));
    for (std::string_view copy :
         {ctl::CcbGradientColor2, ctl::cpbGradientcolor2, ctl::panelGradientColor2, ctl::panelGradientTnail2})
        EXPECT_EQ(Shown(copy), kOrange) << copy;
    EXPECT_TRUE(State.PreviewPending);
    EXPECT_EQ(State.PreviewEffectSlot, esGradient);
    EXPECT_TRUE(Frames.CommandEnabled(ctl::btnGradientCancel));
}

TEST_F(PaletteCommandsTest, TheMenuItemsOpenTheirPageAndLeaveTargetAndColour)
{
    State.ColorTarget = kTargetGradient2;
    State.PickedColor = kTeal;
    const std::pair<std::string_view, int> items[] = {{cmd::mnuSpectroScope, kPageSpectroscope},
                                                      {cmd::mnuColorCharts, kPageColorCharts},
                                                      {cmd::mnuHSV, kPageHsv}};
    // Each menu item opens its own page on the current picked colour. The target stays the second
    // gradient colour throughout.
    for (const auto& [name, page] : items) {
        const auto specs = ColorPalettesActionSpecs();
        // The iterator points into this round's specs, which live until the end of the loop body.
        const auto spec =
            std::find_if(specs.begin(), specs.end(), [&](const auto& s) { return s.Name == name; });
        ASSERT_NE(spec, specs.end()) << name;
        spec->Routine(Ctx);
        EXPECT_EQ(Services.PalettesRuns.back(), std::make_pair(page, kTeal)) << name;
    }
    EXPECT_EQ(State.ColorTarget, kTargetGradient2);
}
