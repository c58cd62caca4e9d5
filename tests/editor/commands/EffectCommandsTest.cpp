// The effect panels' rules without a window: what Enter makes of an edit's text, which keys each group of
// edits takes, the string routines behind them, the effect chooser, and Apply and Cancel over the preview:
// Cancel gives every shape back the effect and opacity it had and leaves nothing for Undo.

#include <optional>

#include "SelectionCommandsFixture.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/EffectCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/frame/StrMan.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

using N = std::string_view;

// Finds a slider's row by a linear search; an unknown name throws logic_error, so a misspelled
// control name fails the test with its name instead of yielding a bad row.
const TEffectSliderRow& Row(N slider)
{
    for (const TEffectSliderRow& row : EffectSliderRows())
        if (row.Slider == slider) return row;
    throw std::logic_error("no slider row " + std::string(slider));
}

// Ctx, State, Frames and Document come from SelectionCommandsFixture; Move drives the same
// EffectSliderChanged path as a real slider move.
class EffectCommandsTest : public SelectionCommandsFixture {
protected:
    // A user's move of the slider to position.
    void Move(N slider, int position) { EffectSliderChanged(Ctx, Row(slider), position); }
    // Dereferences the shape's esShadow slot directly, so it expects a shape whose stack has a
    // shadow.
    TdtpShadowEffect& Shadow(const TdtpShape* shape) { return *Slot<TdtpShadowEffect>(shape, esShadow); }
};

}  // namespace

TEST(EffectEdits, EnterTurnsTextIntoAPositionByTheRowsOwnRangeAndReset)
{
    struct TCase {
        N Slider;
        const char* Text;
        std::optional<int> Position;  // none: nothing happens
        int Shown;
    };
    // EffectEditNumber returns nothing for text it cannot read as a whole number, such as "5.5",
    // "" or "-". Otherwise each row turns the number into a slider position in its own way. The
    // ribbon opacity maps 128 to 502 (128 x 1000 / 255, rounded) and shows 128 again. Some rows
    // clamp: 26 on the frame radius gives 25. Others fall back to a fixed position: 0 on
    // tbarEmbossHeight gives 100.
    const TCase cases[] = {
        {ctl::tbarShadowopacity, "300", 1000, 255},
        {ctl::XTBShadowOpacity2, "128", 502, 128},
        {ctl::XTBShadowOpacity2, "255", 1000, 255},
        {ctl::tbarEmbossHeight, "0", 100, 100},
        {ctl::XiTrackBarEmbossHeight, "1", 1, 1},
        {ctl::XTBHue, "-5", -5, -5},
        {ctl::XTBHue, "5-", 0, 0},
        {ctl::XTBContrast, "12-3", 0, 0},
        {ctl::XTBLightness, "2000", 0, 0},
        {ctl::tbarHue, "5-", std::nullopt, 0},
        {ctl::tbarShadowhdisp, "-21", 20, 20},
        {ctl::tbarBlurradius, "0", 1000, 1000},
        {ctl::XiTrackBarFrameRadius, "26", 25, 25},
        {ctl::SepiaTrackbar, "99999999999", 100, 100},
        {ctl::XTBShadowOpacity, "5.5", std::nullopt, 0},
        {ctl::XTBShadowOpacity, "", std::nullopt, 0},
        {ctl::XTBHue, "-", std::nullopt, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Slider) + " \"" + c.Text + "\"");
        const TEffectSliderRow& row = Row(c.Slider);
        const std::optional<int> number = EffectEditNumber(row, c.Text);
        // Whether text parses must match the table before position and display are compared; rows
        // with no number stop there.
        ASSERT_EQ(number.has_value(), c.Position.has_value());
        if (!number) continue;
        const int position = EffectSliderPosition(row, *number);
        EXPECT_EQ(position, *c.Position);
        EXPECT_EQ(EffectEditShows(row, position), c.Shown);
    }
}

TEST(EffectEdits, EachGroupOfEditsTakesItsOwnKeys)
{
    struct TCase {
        N Slider;
        const char* Text;
        char32_t Key;
        bool Passes;
    };
    const TCase cases[] = {
        // Signed: digits and "-", never ".".
        {ctl::tbarShadowhdisp, "", U'-', true},
        {ctl::XTBShadowVPosition, "", U'.', false},
        {ctl::XTBHue, "12", U'7', true},
        {ctl::tbarHue, "", U'a', false},
        // Legacy numeric: digits and any number of ".".
        {ctl::tbarShadowopacity, "1.2", U'.', true},
        {ctl::tbarEmbossHeight, "", U'-', false},
        // Ribbon numeric and sepia: one "." at most.
        {ctl::XTBShadowOpacity2, "1.2", U'.', false},
        {ctl::XTBShadowOpacity2, "12", U'.', true},
        {ctl::SepiaTrackbar, "3.", U'.', false},
        {ctl::SepiaTrackbar, "3", U'-', false},
        // Enter, Backspace and Tab pass everywhere.
        {ctl::SepiaTrackbar, "3.", U'\b', true},
        {ctl::tbarContrast, "", U'\t', true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Slider) + " + " + std::to_string(static_cast<int>(c.Key)));
        // The current text is passed along with the key, since whether a "." passes depends on how
        // many the edit already holds.
        EXPECT_EQ(EffectEditKeyPasses(Row(c.Slider), c.Text, c.Key), c.Passes);
    }
}

// FindCharFrom counts positions from 1 and treats a start below 1 as 1; in "a-b-c" the dashes are
// at 2 and 4, so a start of 3 finds 4, and a start of 5 or beyond gives 0, as does an empty
// string.
TEST(StringManager, FindCharFromCountsFromOneAndStopsAtTheEnd)
{
    struct TCase {
        const char* Text;
        int Start;
        int Found;
    };
    const TCase cases[] = {{"a-b-c", 0, 2}, {"a-b-c", -3, 2}, {"a-b-c", 1, 2}, {"a-b-c", 2, 2},
                           {"a-b-c", 3, 4}, {"a-b-c", 5, 0},  {"a-b-c", 6, 0}, {"", 1, 0},
                           {"-", 1, 1},     {"-", 2, 0}};
    for (const TCase& c : cases)
        EXPECT_EQ(StringManager().FindCharFrom('-', c.Text, c.Start), c.Found)
            << c.Text << " from " << c.Start;
    TCharSet digits;
    // TCharSet is indexed by the byte as unsigned char, so bytes above 127 can be members too.
    for (char d = '0'; d <= '9'; ++d) digits.set(static_cast<unsigned char>(d));
    EXPECT_EQ(StringManager().CountCharsInSet("a1.2b3", digits), 3);
    TCharSet high;
    high.set(0xE9);
    // Each raw 0xE9 byte counts once, so two such bytes give 2.
    EXPECT_EQ(StringManager().CountCharsInSet("caf\xE9\xE9", high), 2);
}

TEST_F(EffectCommandsTest, CancelGivesBackAnAppliedShadowAndTheOpacityAndLeavesNothingForUndo)
{
    auto* shape = Add<TdtpRectangleShape>();
    auto* plain = Add<TdtpStarShape>();
    // Applied earlier: a shadow at 3 mm to the right, the rectangle half transparent.
    Move(ctl::XTBShadowVPosition, 3);
    ApplyEffect(Ctx, TEffectKind::Shadow);
    shape->SetMasterAlpha(128);
    plain->SetSelected(false);
    // Clearing the undo history isolates the preview-then-Cancel sequence, so UndoCount at the end
    // counts only what Cancel left behind.
    Document.ClearUndo();

    plain->SetSelected(true);
    Move(ctl::XTBShadowVPosition, -7);
    Move(ctl::XTBShadowOpacity, 40);
    // The preview already shows on the shape: shadow offset -7, and opacity 40 taken straight into
    // MasterAlpha.
    EXPECT_FLOAT_EQ(Shadow(shape).DeltaX(), -7);
    EXPECT_EQ(shape->MasterAlpha(), 40);
    EXPECT_TRUE(State.PreviewPending);
    EXPECT_TRUE(Frames.State(ctl::btnShadowCancel).Enabled.value_or(false));

    // Cancel restores the applied values (offset 3, alpha 128), keeps the shadow enabled, and
    // clears the pending preview and its slot.
    CancelEffect(Ctx, TEffectKind::Shadow);
    EXPECT_TRUE(Shadow(shape).Enabled());
    EXPECT_FLOAT_EQ(Shadow(shape).DeltaX(), 3);
    EXPECT_EQ(shape->MasterAlpha(), 128);
    // The star had the shadow applied too, at full opacity.
    EXPECT_TRUE(Shadow(plain).Enabled());
    EXPECT_EQ(plain->MasterAlpha(), 255);
    EXPECT_FALSE(State.PreviewPending);
    EXPECT_EQ(State.PreviewEffectSlot, kNoEffectSlot);

    EXPECT_EQ(Document.UndoCount(), 0) << "an Undo would bring the cancelled preview back";
}

TEST_F(EffectCommandsTest, CancelOfAFreshShadowSwitchesItOffAndLeavesShapesOpaque)
{
    auto* shape = Add<TdtpRectangleShape>();
    // With no shadow applied earlier, the preview switches the shadow on, so Cancel must switch it
    // off again.
    Move(ctl::tbarShadowhdisp, 5);
    EXPECT_TRUE(Shadow(shape).Enabled());
    CancelEffect(Ctx, TEffectKind::Shadow);
    EXPECT_FALSE(Shadow(shape).Enabled());
    EXPECT_EQ(shape->MasterAlpha(), 255);

    // A shape selected without a preview: the slot goes off and the shape becomes opaque, as before.
    auto* other = Add<TdtpStarShape>();
    // A blur enabled directly, with alpha 90, and no preview running.
    Slot(other, esBlur)->SetEnabled(true);
    other->SetMasterAlpha(90);
    CancelEffect(Ctx, TEffectKind::Blur);
    EXPECT_FALSE(Slot(other, esBlur)->Enabled());
    EXPECT_EQ(other->MasterAlpha(), 255);
}

TEST_F(EffectCommandsTest, CancelWithoutASelectionStillResetsTheOpacitySliderAndThePreview)
{
    // Preview state is set by hand with no shape selected, to show that Cancel resets the opacity
    // slider to 255 and the preview fields even then.
    State.PreviewPending = true;
    State.PreviewEffectSlot = esShadow;
    Frames.SetValue(ctl::tbarOpacitygeneral, 30);
    CancelEffect(Ctx, TEffectKind::Shadow);
    EXPECT_EQ(Frames.Value(ctl::tbarOpacitygeneral).toInt(), 255);
    EXPECT_FALSE(State.PreviewPending);
    EXPECT_EQ(State.PreviewEffectSlot, kNoEffectSlot);
}

TEST_F(EffectCommandsTest, ApplyKeepsThePreviewAndMarksTheAdjustmentSlots)
{
    auto* shape = Add<TdtpRectangleShape>();
    struct TCase {
        TEffectKind Kind;
        N Slider;
        TEffectStackSlot Slot;
        TEffectStackSlot Applied;
    };
    // All three cases work on the same rectangle in turn; Sepia previews in esSepia, but Apply
    // records esBrightContr as the applied slot.
    const TCase cases[] = {{TEffectKind::Hsl, ctl::tbarHue, esHSLAdjust, esHSLAdjust},
                           {TEffectKind::BrightContr, ctl::XTBBrightness, esBrightContr, esBrightContr},
                           {TEffectKind::Sepia, ctl::SepiaTrackbar, esSepia, esBrightContr}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Slider));
        Move(c.Slider, 50);
        EXPECT_EQ(State.PreviewEffectSlot, c.Slot);
        ApplyEffect(Ctx, c.Kind);
        EXPECT_FALSE(State.PreviewPending);
        EXPECT_EQ(State.PreviewEffectSlot, kNoEffectSlot);
        EXPECT_EQ(State.AppliedEffectSlot, c.Applied);
        EXPECT_TRUE(Slot(shape, c.Slot)->Enabled());
    }
}

TEST_F(EffectCommandsTest, EachEffectMenuItemShowsItsBarAtItsWidthAndHidesTheOtherFive)
{
    // Each of the six menu items with the width its bar must take.
    const std::pair<N, int> expected[] = {{ctl::aaa1, 885},    {ctl::aaxxx1, 589},       {ctl::Blur2, 650},
                                          {ctl::Emboss1, 400}, {ctl::PolygonMask1, 345}, {ctl::Sepia1, 400}};
    for (const auto& [item, width] : expected) {
        SCOPED_TRACE(std::string(item));
        ChooseEffectBar(Ctx, item);
        for (const TEffectMenuItem& other : EffectMenuItems()) {
            // Only the chosen item's bar is visible; the other five are hidden.
            EXPECT_EQ(Frames.FrameVisible(other.Bar), other.Name == item) << other.Bar;
            if (other.Name == item) {
                EXPECT_EQ(Frames.State(other.Bar).Width, width);
            }
        }
    }
}

TEST_F(EffectCommandsTest, ShowEffectPanelTakesAnyCaseAndIgnoresOtherNames)
{
    // Showing a panel hides the other effect panels; "Glow" names no panel, so the blur panel
    // stays as it was.
    showEffectPanel(Ctx, "blur");
    for (N panel :
         {ctl::panelObjectShadow, ctl::panelObjectFrames, ctl::panelObjectEmboss, ctl::panelObjectOutline})
        EXPECT_FALSE(Frames.FrameVisible(panel)) << panel;
    EXPECT_TRUE(Frames.FrameVisible(ctl::panelObjectBlur));
    showEffectPanel(Ctx, "Glow");
    EXPECT_TRUE(Frames.FrameVisible(ctl::panelObjectBlur));
    showEffectPanel(Ctx, "OUTLINE");
    EXPECT_TRUE(Frames.FrameVisible(ctl::panelObjectOutline));
    EXPECT_FALSE(Frames.FrameVisible(ctl::panelObjectBlur));
}

TEST_F(EffectCommandsTest, MaskButtonsActOnlyOnASelection)
{
    auto* shape = Add<TdtpRectangleShape>(false);
    // The rectangle's effect count with no mask, as the baseline; a mask applied without a
    // selection must leave it unchanged.
    const int before = dynamic_cast<TdtpEffectShape*>(shape)->EffectCount();
    ApplyEffectMask(Ctx, "star");
    EXPECT_EQ(dynamic_cast<TdtpEffectShape*>(shape)->EffectCount(), before);
    shape->SetSelected(true);
    ApplyEffectMask(Ctx, "star");
    EXPECT_EQ(dynamic_cast<TdtpEffectShape*>(shape)->EffectCount(), before + 1);
    // CancelEffectMask removes the mask that one Apply added, bringing the count back to the
    // baseline.
    CancelEffectMask(Ctx);
    EXPECT_EQ(dynamic_cast<TdtpEffectShape*>(shape)->EffectCount(), before);
}
