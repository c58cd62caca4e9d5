// The panels' states worked out from the first selected shape, without widgets: kind codes, the shown numbers
// and their rounding, colours, the read-back of every scaled effect value, and the start-up ranges.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../SelectionKeepsDocument.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/PanelSync.h"
#include "engine/Units.h"
#include "platform/Rounding.h"

namespace {

// Each test gets a new document, editor state, fake services and fake frames. Context bundles them
// for the sync functions, and the fake frames record each control's value, checked state, range
// and enabled flag by name.
class PanelSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Text shapes reach fontconfig; as in the window tests the application comes up first, so
        // fontconfig's one-time set-up is not reported as a leak of this test.
        TestApplication();
        InitializeUnits();
        Document.NewDocument();
        // Sync is on, because the panels are not written while it is off; see
        // SyncWaitsWhileSelectionSyncIsOff.
        State.SelectionSyncOn = true;
    }

    // A shape with the fixed effect stack on the page, selected alone.
    template <class T>
    T& Select(std::unique_ptr<T> shape = std::make_unique<T>())
    {
        // The reference is taken before the pointer moves into the document, which then owns the
        // shape, so the test keeps using the shape through it.
        T& placed = *shape;
        // The effect stack is added before the shape joins the document, so the slots read by Slot
        // and by sync exist.
        GiveEffectStack(placed);
        Document.AddShape(std::move(shape));
        // Clearing first leaves this shape as the only, and so the first, selected shape.
        Document.ClearSelection();
        placed.SetSelected(true);
        return placed;
    }
    void Sync() { syncPanelsFromShape(Context, nullptr); }
    // A control that sync never wrote reads as an invalid QVariant.
    QVariant Value(std::string_view name) const { return Frames.State(name).Value; }
    std::optional<bool> Checked(std::string_view name) const { return Frames.State(name).Checked; }
    template <class T>
    T& Slot(TdtpShape& shape, int slot)
    {
        // dynamic_cast on references throws std::bad_cast when the shape has no effect stack or
        // the slot holds another effect type, so a wrong index stops the test.
        return dynamic_cast<T&>(*dynamic_cast<TdtpEffectShape&>(shape).GetEffect(slot));
    }

    // Members are built in declaration order, so Context must come after the four members it
    // binds.
    TdtpDocument Document;
    TEditorState State;
    TFakeServices Services;
    TFakeFrames Frames;
    TEditorContext Context{Document, State, Services, Frames};
};

}  // namespace

TEST_F(PanelSyncTest, KindCodeOfEveryRegisteredClass)
{
    // S is given to drawn shapes, O to bitmaps and metafiles, T to text and G to groups. Every
    // registered class not listed here must give an empty code.
    const std::map<std::string, std::string> expected = {
        {"TdtpRectangleShape", "S"},  {"TdtpRoundRectShape", "S"}, {"TdtpFreehandShape", "S"},
        {"TdtpLineShape", "S"},       {"TdtpTriangleShape", "S"},  {"TdtpPentagonShape", "S"},
        {"TdtpRhombusShape", "S"},    {"TdtpTrapezoidShape", "S"}, {"TdtpStarShape", "S"},
        {"TdtpEllipseShape", "S"},    {"TdtpBitmapShape", "O"},    {"TdtpSnapBitmap", "O"},
        {"TdtpExposedMetafile", "O"}, {"TdtpCurvedText", "T"},     {"TdtpTextShape", "T"},
        {"TdtpMemoShape", "T"},       {"TdtpOutLineText", "T"},    {"TdtpProjectiveText", "T"},
        {"TdtpWavyText", "T"},        {"TdtpGroupShape", "G"}};
    // There are more registered classes than listed ones, so some of them are expected to give the
    // empty code.
    ASSERT_GT(RegisteredShapeClasses().size(), expected.size());
    for (const TShapeClassHolder& holder : RegisteredShapeClasses()) {
        const std::unique_ptr<TdtpShape> shape = holder.Create();
        const auto found = expected.find(holder.ClassName);
        EXPECT_EQ(shapeKindCode(shape.get()), found == expected.end() ? "" : found->second)
            << holder.ClassName;
    }
    for (const char* empty : {"TdtpSonyShape", "TdtpPolyMemo", "TdtpPolygonShape"})
        EXPECT_FALSE(expected.contains(empty));
    // A null shape gives the empty code.
    EXPECT_EQ(shapeKindCode(nullptr), "");
}

TEST_F(PanelSyncTest, DialShowsTheAngleTurnedAround)
{
    // Angles below 180 show as 180 - angle, and from 180 on as 540 - angle. So 30 shows 150, 200
    // shows 340 and 180 shows 360; 179.5 gives 0.5, which rounds to 0.
    const std::pair<float, int> cases[] = {{30, 150},   {200, 340}, {0, 180},
                                           {179.5f, 0}, {180, 360}, {359, 181}};
    for (const auto& [angle, dial] : cases) EXPECT_EQ(DialValue(angle), dial) << angle;
}

TEST_F(PanelSyncTest, ShapeShowsSizeOpacityAspectDialsAndFlips)
{
    auto& star = Select<TdtpStarShape>();
    star.SetDocBounds(3, 4, 12.5f, 13.5f);
    // Ten corners show as 5 on the edge slider, and the corner fractions 1.0 and 0.384 show in
    // thousandths, as 1000 and 384.
    star.SetCornerCount(10);
    star.SetCornerX(1.0f);
    star.SetCornerY(0.384f);
    star.SetMasterAlpha(77);
    // Mirroring turns the angle too, so it comes first.
    star.SetMirrored(true);
    star.SetDocAngle(30);
    // The shadow opacity control shows the tbarOpacity value already on the frame, 201, not the
    // shape's alpha of 77.
    Frames.SetValue(ctl::tbarOpacity, 201);
    Sync();

    // Sync records the shape it showed and clears UpdatingControls when it is done.
    EXPECT_EQ(State.FPanelShape, &star);
    EXPECT_FALSE(State.UpdatingControls);
    EXPECT_EQ(Value(ctl::XtbStarEdgeUnit), 5);
    EXPECT_EQ(Value(ctl::XTBstarouterUnit), 1000);
    EXPECT_EQ(Value(ctl::XTBStarInnnerUnit), 384);
    // Halves to even: 12.5 shows 12, 13.5 shows 14.
    EXPECT_EQ(Value(ctl::XTBShapesWidth), 12);
    EXPECT_EQ(Value(ctl::XTBObjectHeight), 14);
    EXPECT_EQ(Value(ctl::spinAlWidth), 12);
    EXPECT_EQ(Value(ctl::spinAlLeft), RoundToInt(star.DocLeft()));
    for (auto name :
         {ctl::XTBShapesOpacity, ctl::XTBAdvTPOpacity, ctl::XTBObjectOpacity, ctl::XiTrackBarBlurOpacity})
        EXPECT_EQ(Value(name), 77) << name;
    EXPECT_EQ(Value(ctl::XTBShadowOpacity), 201);
    // A 30-degree shape shows 180 - 30 = 150 on each of the three dials.
    for (auto dial : {ctl::RadioDialAdvToolPanel, ctl::dialNewRotateObject, ctl::dialTextNormalNewRotate})
        EXPECT_EQ(Value(dial), 150);
    EXPECT_EQ(Checked(ctl::btnObjectFlipH), true);
    EXPECT_EQ(Checked(ctl::tbtnHorizondalFlip), true);
    EXPECT_EQ(Checked(ctl::btnObjectFlipV), false);
}

TEST_F(PanelSyncTest, LegacyFillColourFollowsTheFillGradientWhenItIsOn)
{
    auto& rectangle = Select<TdtpRectangleShape>();
    rectangle.SetFillColor(clRed);
    Sync();
    // Colours reach the controls as 0xRRGGBB, so clRed reads 0xFF0000.
    EXPECT_EQ(Value(ctl::cpbFillColor).toUInt(), 0xFF0000u);
    EXPECT_EQ(Value(ctl::CcbFillColor).toUInt(), 0xFF0000u);

    // With the fill gradient in slot 8 enabled, the fill button shows that gradient's first
    // colour, while CcbFillColor keeps the shape's own fill colour.
    auto& fill = Slot<TdtpGradientEffect>(rectangle, 8);
    fill.SetColor1(0x800000FFu);  // blue at half alpha: the button drops the alpha
    fill.SetEnabled(true);
    Sync();
    EXPECT_EQ(Value(ctl::cpbFillColor).toUInt(), 0x0000FFu);
    EXPECT_EQ(Value(ctl::CcbFillColor).toUInt(), 0xFF0000u);
}

TEST_F(PanelSyncTest, TextShowsFontSizeHalvesToEvenStylesAndAlignment)
{
    auto& text = Select<TdtpTextShape>();
    // A font height of 12.5 shows "12" and 13.5 shows "14", both halves rounding to even.
    text.SetFontHeight(12.5f);
    text.SetFontStyle(FontStyleBit(fsBold) | FontStyleBit(fsStrikeOut));
    // Alignment 2 shows on the centre button.
    text.SetAlignment(2);
    Frames.SetChecked(ctl::btnLAlign, true);
    Sync();
    EXPECT_EQ(Value(ctl::AdvComboBoxFontSize).toString(), "12");
    for (auto name : {ctl::tbtnBold, ctl::btnTextBold, ctl::btnBold, ctl::tbtnStrikeout, ctl::btnstr})
        EXPECT_EQ(Checked(name), true) << name;
    for (auto name : {ctl::tbtnItalics, ctl::btnItai, ctl::btnUnderLine})
        EXPECT_EQ(Checked(name), false) << name;
    EXPECT_EQ(Checked(ctl::btnCAlign), true);
    // Alignment sets its own button down and no other up.
    EXPECT_EQ(Checked(ctl::btnLAlign), true);

    text.SetFontHeight(13.5f);
    Sync();
    EXPECT_EQ(Value(ctl::AdvComboBoxFontSize).toString(), "14");
    EXPECT_EQ(Value(ctl::tbarTextscale), 14);
}

TEST_F(PanelSyncTest, EffectColoursLoseAlphaAndModelColoursKeepTheirChannels)
{
    auto& ellipse = Select<TdtpEllipseShape>();
    // Slot 1 holds the shadow and slot 0 the gradient.
    auto& shadow = Slot<TdtpShadowEffect>(ellipse, 1);
    shadow.SetColor(clRed);
    shadow.SetEnabled(true);
    auto& gradient = Slot<TdtpGradientEffect>(ellipse, 0);
    // The colours are 0xAARRGGBB. The alpha byte goes to the alpha sliders and the rest to the
    // colour controls: 0x40 with 0x00FF00, and 0xC0 with 0x102030.
    gradient.SetColor1(0x4000FF00u);
    gradient.SetColor2(0xC0102030u);
    gradient.SetEnabled(true);
    Sync();
    EXPECT_EQ(Value(ctl::CcbShadowColor).toUInt(), 0xFF0000u);
    EXPECT_EQ(Value(ctl::CcbGradientColor1).toUInt(), 0x00FF00u);
    EXPECT_EQ(Value(ctl::PanelGradientC4).toUInt(), 0x102030u);
    EXPECT_EQ(Value(ctl::XTBgradientAlpha1), 0x40);
    EXPECT_EQ(Value(ctl::XTBgradientAlpha2), 0xC0);
}

// What the selection commands write for a slider position reads back as that position.
TEST_F(PanelSyncTest, EveryScaledEffectValueReadsBackToItsSliderPosition)
{
    auto& rectangle = Select<TdtpRectangleShape>();
    auto& effects = dynamic_cast<TdtpEffectShape&>(rectangle);
    // Every slot is enabled, so sync reads each effect and none falls back to its neutral value.
    for (int slot = 0; slot < effects.EffectCount(); ++slot) effects.GetEffect(slot)->SetEnabled(true);
    struct TCase {
        std::string_view Slider;
        int Position;
        std::function<void(int)> Write;
    };
    // Each writer stores what a slider position maps to, and sync must map it back. Blur 400
    // stores 400 / 1000 * 15 = 6.0, which reads back as 6 / 15 * 1000 = 400. Contrast 420 stores
    // (0.42 + 1)^2 = 2.0164, whose square root minus 1 gives 420 again.
    const TCase cases[] = {
        {ctl::XTBShadowBlurRadious, 400,
         [&](int x) { Slot<TdtpShadowEffect>(rectangle, 1).SetBlur(x / 1000.0f * 15); }},
        {ctl::XTBShadowOpacity2, 650,
         [&](int x) { Slot<TdtpShadowEffect>(rectangle, 1).SetIntensity(x / 1000.0f * 2); }},
        {ctl::XTBShadowVPosition, -7, [&](int x) { Slot<TdtpShadowEffect>(rectangle, 1).SetDeltaX(x); }},
        {ctl::XTBShadowHPosition, 9, [&](int x) { Slot<TdtpShadowEffect>(rectangle, 1).SetDeltaY(x); }},
        {ctl::XiTrackBarBlurRadius, 333,
         [&](int x) { Slot<TdtpBlurEffect>(rectangle, 4).SetOBlur(x / 1000.0f * 15); }},
        {ctl::XTBBrightness, -250,
         [&](int x) { Slot<TdtpBrightContrEffect>(rectangle, 5).SetBrightness(x / 1000.0f * 200); }},
        {ctl::XTBContrast, 420,
         [&](int x) {
             Slot<TdtpBrightContrEffect>(rectangle, 5).SetContrast(std::pow(x / 1000.0f + 1, 2.0f));
         }},
        {ctl::XTBHue, -600, [&](int x) { Slot<TdtpHSLAdjustEffect>(rectangle, 6).SetHue(x / 1000.0f); }},
        {ctl::XTBSaturation, 125,
         [&](int x) { Slot<TdtpHSLAdjustEffect>(rectangle, 6).SetSaturation(x / 1000.0f); }},
        {ctl::XTBLightness, 999,
         [&](int x) { Slot<TdtpHSLAdjustEffect>(rectangle, 6).SetLightness(x / 1000.0f); }},
        {ctl::XiTrackBarFrameWidth, 7, [&](int x) { Slot<TdtpFrameEffect>(rectangle, 3).SetFrameWidth(x); }},
        {ctl::XiTrackBarEmbossHeight, 42, [&](int x) { Slot<TdtpEmbossEffect>(rectangle, 9).SetEmboss(x); }},
        {ctl::SepiaTrackbar, 61, [&](int x) { Slot<TdtpSepiaEffect>(rectangle, 11).SetDepth(x); }},
    };
    for (const TCase& c : cases) {
        c.Write(c.Position);
        Sync();
        EXPECT_EQ(Value(c.Slider), c.Position) << c.Slider;
    }
    // The rotation dial: the command's angle for a dial position reads back as that position.
    for (int dial : {0, 90, 179, 181, 270, 359}) {
        // This inverts DialValue. Dial 90 sets angle 90, and dial 181 sets 540 - 181 = 359, which
        // shows as 181.
        rectangle.SetDocAngle(static_cast<float>(dial < 180 ? 180 - dial : 540 - dial));
        Sync();
        // Dial 0 turns the shape to 180 degrees, which shows as 360: the same place on the dial.
        EXPECT_EQ(Value(ctl::RadioDialAdvToolPanel), dial == 0 ? 360 : dial) << dial;
    }
}

TEST_F(PanelSyncTest, AMissingSlotIsSkippedAndNothingSelectedKeepsTheValues)
{
    // The bitmap gets no effect stack. Sync still shows its opacity of 90 and leaves brightness at
    // 0 rather than reading a slot that does not exist.
    auto bare = std::make_unique<TdtpBitmapShape>();
    bare->SetMasterAlpha(90);
    TdtpBitmapShape& bitmap = *bare;
    Document.AddShape(std::move(bare));
    bitmap.SetSelected(true);
    Sync();
    EXPECT_EQ(Value(ctl::XTBObjectOpacity), 90);
    EXPECT_EQ(Value(ctl::XTBBrightness), 0);

    // Select clears the selection, so the text shape becomes the first selected.
    auto& text = Select<TdtpTextShape>();
    text.SetMasterAlpha(140);
    text.SetFontName("DejaVu Sans");
    Sync();
    EXPECT_EQ(State.FPanelShape, &text);
    EXPECT_EQ(Value(ctl::XTBObjectOpacity), 140);
    EXPECT_EQ(Value(ctl::AdvHomeTextFont).toString(), "DejaVu Sans");

    // With nothing selected, sync forgets the panel shape but adds or changes no control state, so
    // the last values stay on show.
    const auto before = Frames.States;
    Document.ClearSelection();
    Sync();
    EXPECT_EQ(State.FPanelShape, nullptr);
    EXPECT_EQ(Frames.States.size(), before.size());
    EXPECT_EQ(Value(ctl::XTBObjectOpacity), 140);
    EXPECT_EQ(Value(ctl::AdvHomeTextFont).toString(), "DejaVu Sans");
}

TEST_F(PanelSyncTest, SyncWaitsWhileSelectionSyncIsOff)
{
    auto& rectangle = Select<TdtpRectangleShape>();
    rectangle.SetMasterAlpha(12);
    // With sync off, the panel shape is still recorded, but no control is written.
    State.SelectionSyncOn = false;
    Sync();
    EXPECT_EQ(State.FPanelShape, &rectangle);
    EXPECT_FALSE(Value(ctl::XTBObjectOpacity).isValid());
}

TEST_F(PanelSyncTest, StartUpRangesAndNeutralValues)
{
    // The tuple gives each control's minimum, maximum and starting value. The blur radius alone
    // also gets a step of 100.
    SetPropertySliderRanges(Context);
    const std::tuple<std::string_view, int, int, int> ranges[] = {
        {ctl::tbarOpacity, 0, 255, 255},        {ctl::tbarBlurradius, 1, 1000, 1},
        {ctl::tbarShadowopacity, 0, 1000, 700}, {ctl::tbarShadowhdisp, -20, 20, 0},
        {ctl::tbarTextopacity, 0, 255, 155},    {ctl::tbarTextscale, 0, 96, 12},
        {ctl::tbarTextradius, -360, 360, 0},    {ctl::tbarObjectFrameRadius, 0, 25, 0},
        {ctl::tbarWavyTextHorA, 0, 10, 0},      {ctl::tbarWavyTextVertS, 0, 20, 0},
        {ctl::XtbStarEdgeUnit, 5, 100, 5},      {ctl::XTBStarInnnerUnit, 1, 1000, 384}};
    for (const auto& [name, min, max, at] : ranges) {
        const TFrameState state = Frames.State(name);
        ASSERT_TRUE(state.Range) << name;
        EXPECT_EQ(state.Range->Min, min) << name;
        EXPECT_EQ(state.Range->Max, max) << name;
        EXPECT_EQ(state.Value, at) << name;
    }
    EXPECT_EQ(Frames.State(ctl::tbarBlurradius).Range->Step, 100);
    EXPECT_FALSE(State.UpdatingControls);

    // A page width of 127.5 gives the left spinner a maximum of 128, while the shape width keeps
    // its fixed range of 1..1400.
    Document.SetPageWidth(127.5f);
    initialiseAllignmentControls(Context);
    EXPECT_EQ(Frames.State(ctl::spinAlLeft).Range, (TFrameRange{.Min = 0, .Max = 128}));
    EXPECT_EQ(Frames.State(ctl::XTBShapesWidth).Range, (TFrameRange{.Min = 1, .Max = 1400}));
    EXPECT_EQ(Value(ctl::XTBShapesWidth), 1);

    // A shape whose effects are all off shows every effect control at its neutral value, whatever the shape
    // before it showed.
    for (std::string_view name : {ctl::XTBShadowOpacity2, ctl::XTBShadowBlurRadious, ctl::SepiaTrackbar})
        Frames.SetValue(name, 40);
    Frames.SetValue(ctl::cmbGradientpreset, 3);
    State.SelectionSyncOn = true;
    Select<TdtpRectangleShape>();
    Sync();
    EXPECT_EQ(Value(ctl::XTBShadowOpacity2), 700);
    EXPECT_EQ(Value(ctl::XTBShadowBlurRadious), 1);
    EXPECT_EQ(Value(ctl::PanelGradientC1).toUInt(), 0xD2E3F3u);
    EXPECT_EQ(Value(ctl::cmbGradientpreset), -1);
    EXPECT_EQ(Checked(ctl::RepAny), false);
    EXPECT_EQ(Frames.State(ctl::XTBImageHdisp).Enabled, false);
    EXPECT_EQ(Value(ctl::SepiaTrackbar), 0);

    // ResetAlignmentSteps puts the step of the alignment and size controls back to 1.
    ResetAlignmentSteps(Context);
    EXPECT_EQ(Frames.State(ctl::spinAlTop).Range->Step, 1);
    EXPECT_EQ(Frames.State(ctl::XTBObjectHeight).Range->Step, 1);
}

TEST_F(PanelSyncTest, SelectingNeverChangesTheDocument)
{
    State.SelectionSyncOn = true;
    // Every selection change runs sync, as the window would, while the helper checks that
    // selecting each kind of shape leaves the document unchanged.
    Document.OnSelectionChanged = [this](TdtpDocument*) { Sync(); };
    ExpectSelectingEachKindKeepsDocument(Document);
}
