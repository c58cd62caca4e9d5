/*
 * Turns a shape, its effects and the current page into lists of control states (a control's name
 * with a value, check, enable flag or range) that ctx.Frames.ApplyStates then sets on the panels,
 * so the choices are plain data built apart from the display. PanelStatesOfShape is the core: it
 * picks the shape or text branch by the shape's kind code, adds the effect slots only while
 * something is selected, and passes the list through WithTextTwins. Each shape branch starts with
 * the reset list, so later entries for the same control override the defaults. syncPanelsFromShape
 * chooses which shape the panels show and applies the list while UpdatingControls is held. The
 * range builders, the clearing list and SetPanelRoutines, which stores these routines in the
 * editor state, complete the file.
 */
#include "editor/commands/PanelSync.h"

#include <QString>
#include <cmath>
#include <initializer_list>

#include "editor/commands/CommandStates.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/EffectCommands.h"
#include "editor/frame/FlagHold.h"
#include "editor/commands/LayerNames.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelFollow.h"
#include "editor/commands/RibbonLayout.h"
#include "editor/frame/ShapeKinds.h"
#include "editor/commands/TextCommands.h"
#include "engine/dtpDocument.h"
#include "engine/dtpEffectShape.h"
#include "engine/dtpPage.h"
#include "engine/effects/dtpBlurEffects.h"
#include "engine/effects/dtpColorEffects.h"
#include "engine/effects/dtpEmbossEffects.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/effects/dtpTextureEffects.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "engine/shapes/dtpExposedMetafile.h"
#include "engine/shapes/dtpLineShape.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/Rounding.h"

namespace {

using N = std::string_view;

// Positions of the fixed effect stack that the panels read.
constexpr int kGradientSlot = 0;
constexpr int kShadowSlot = 1;
constexpr int kTextureSlot = 2;
constexpr int kFrameSlot = 3;
constexpr int kBlurSlot = 4;
constexpr int kBrightContrSlot = 5;
constexpr int kHSLSlot = 6;
constexpr int kSecondGradientSlot = 7;
constexpr int kFillGradientSlot = 8;
constexpr int kEmbossSlot = 9;
constexpr int kSepiaSlot = 11;

// Full alpha. It is the top of the opacity sliders' ranges and the reset value of the alpha,
// shadow-opacity and blur-opacity sliders.
constexpr int kOpaque = 255;
// Bounds of the Width and Height spin boxes and of the four size sliders, set in
// AlignmentControlStates; the sliders also start at kSizeMin.
constexpr int kSizeMin = 1;
constexpr int kSizeMax = 1400;
// The legacy gradient swatches' resting colour.
constexpr TColor kSwatchRestColor = MakeTColor(0xF3E3D2);

// Class-name lists that shapeKindCode checks with IsExactlyOneOf to give the codes "S", "O" and
// "G".
constexpr const char* kShapeCodeClasses[] = {
    "TdtpRectangleShape", "TdtpRoundRectShape", "TdtpFreehandShape",  "TdtpLineShape", "TdtpTriangleShape",
    "TdtpPentagonShape",  "TdtpRhombusShape",   "TdtpTrapezoidShape", "TdtpStarShape", "TdtpEllipseShape"};
constexpr const char* kPictureCodeClasses[] = {"TdtpBitmapShape", "TdtpSnapBitmap", "TdtpExposedMetafile"};
constexpr const char* kGroupCodeClasses[] = {"TdtpGroupShape"};

// Indexed by TdtpReplaceMode's value in ReplaceButton, so the order here must follow that
// enumeration's order.
constexpr N kReplaceButtons[] = {ctl::RepRed, ctl::RepGreen, ctl::RepBlue, ctl::RepAlpha, ctl::RepAny};
// The main tool's and the legacy window's width and height sliders. They get ranges in
// AlignmentControlStates and a step of 1 in ResetAlignmentSteps.
constexpr N kSizeSliders[] = {ctl::XTBShapesWidth, ctl::XTBObjectWidth, ctl::XTBShapesHeight,
                              ctl::XTBObjectHeight};
// The alignment spin boxes, in the order Left, Top, Width, Height; ResetAlignmentSteps gives each
// a step of 1.
constexpr N kSpinEdits[] = {ctl::spinAlLeft, ctl::spinAlTop, ctl::spinAlWidth, ctl::spinAlHeight};
// Every rotation dial. Each one gets the same DialValue of the shape's angle.
constexpr N kDials[] = {ctl::RadioDialAdvToolPanel, ctl::dialNewRotateObject, ctl::dialTextNormalNewRotate,
                        ctl::dialRotateObject};

// Every control that shows a number of the shape, for ClearPropertyControls.
constexpr N kPropertySliders[] = {ctl::XTBShapesWidth,
                                  ctl::XTBObjectWidth,
                                  ctl::XTBShapesHeight,
                                  ctl::XTBObjectHeight,
                                  ctl::XTBShapesOpacity,
                                  ctl::XTBAdvTPOpacity,
                                  ctl::XTBObjectOpacity,
                                  ctl::XTBShadowOpacity,
                                  ctl::tbarOpacity,
                                  ctl::XTBlinewidth,
                                  ctl::XTBArrowOneWidth,
                                  ctl::XTBArrowTwoWidth,
                                  ctl::XTBArrowOneLenght,
                                  ctl::XTBArrowTwoLength,
                                  ctl::XTBCornerWidth,
                                  ctl::XTBCornerHeight,
                                  ctl::XtbStarEdgeUnit,
                                  ctl::XTBstarouterUnit,
                                  ctl::XTBStarInnnerUnit,
                                  ctl::XTROutlineWidth,
                                  ctl::XTBAdvTwidth,
                                  ctl::XTBShapesOutlineWidth,
                                  ctl::XTRFillOpacity,
                                  ctl::XTBPolFillOpac,
                                  ctl::XTBShapesfillOpacity,
                                  ctl::XTBgradientAlpha1,
                                  ctl::XTBgradientAlpha2,
                                  ctl::tbarTextscale,
                                  ctl::tbarTextopacity,
                                  ctl::XTBCharSpace,
                                  ctl::XTBOutlineWidth,
                                  ctl::XTBCircleAngle,
                                  ctl::XTBWavyTextVertW,
                                  ctl::XTBWavyTextVertA,
                                  ctl::XTBWavyTextVertS,
                                  ctl::XTBWavyTextHorW,
                                  ctl::XTBWavyTextHorA,
                                  ctl::XTBWavyTextHorS,
                                  ctl::XTBShadowBlurRadious,
                                  ctl::XTBShadowVPosition,
                                  ctl::XTBShadowHPosition,
                                  ctl::XTBShadowOpacity2,
                                  ctl::XTBImageHdisp,
                                  ctl::XTBImageVdisp,
                                  ctl::XiTrackBarFrameWidth,
                                  ctl::XiTrackBarFrameSpacing,
                                  ctl::XiTrackBarFrameRadius,
                                  ctl::XiTrackBarBlurOpacity,
                                  ctl::XiTrackBarBlurRadius,
                                  ctl::XTBBrightness,
                                  ctl::XTBContrast,
                                  ctl::XTBHue,
                                  ctl::XTBSaturation,
                                  ctl::XTBLightness,
                                  ctl::XiTrackBarEmbossHeight,
                                  ctl::SepiaTrackbar};
// Every colour button that ClearedPropertyStates sets to black.
constexpr N kColorButtons[] = {ctl::CcbOutlineColor,   ctl::cpbAdvTOutCol,     ctl::CpbshapesOutlineColor,
                               ctl::CcbFillColor,      ctl::cpbAdvPolFillCol,  ctl::CpbshapesFillColor,
                               ctl::cpbFillColor,      ctl::CbMonoColor,       ctl::CcoObjectColor,
                               ctl::CcbGradientColor1, ctl::CcbGradientColor2, ctl::ccbOutLineTextColor,
                               ctl::CcbShadowColor,    ctl::CcbFrameColor,     ctl::CcbBlurColor};

// Builds the list in the order the controls are set.
class TStates {
public:
    // One entry per call, each setting a single aspect of one control. A control named twice ends
    // with the state of its later entry, as the list is applied in order.
    TFrameStates List;

    void Value(N name, QVariant value)
    {
        List.push_back({.Name = std::string(name), .Value = std::move(value)});
    }
    // Rounds through RoundToInt before storing, so every slider gets a whole number, e.g. 12.6
    // becomes 13.
    void Number(N name, double value) { Value(name, RoundToInt(value)); }
    void Numbers(std::initializer_list<N> names, double value)
    {
        for (N name : names) Number(name, value);
    }
    void Values(std::initializer_list<N> names, const QVariant& value)
    {
        for (N name : names) Value(name, value);
    }
    // Stores the colour packed by ColorStateValue as a 0xRRGGBB uint, not the TColor itself.
    void Color(N name, TColor color) { Value(name, ColorStateValue(color)); }
    void Colors(std::initializer_list<N> names, TColor color)
    {
        for (N name : names) Color(name, color);
    }
    // A check entry carries only Checked; its Value stays empty.
    void Check(N name, bool checked) { List.push_back({.Name = std::string(name), .Checked = checked}); }
    void Checks(std::initializer_list<N> names, bool checked)
    {
        for (N name : names) Check(name, checked);
    }
    void Enable(N name, bool enabled) { List.push_back({.Name = std::string(name), .Enabled = enabled}); }
    void Text(N name, const QString& text) { Value(name, text); }
    // Without a position the entry's Value is an empty QVariant and only the Min and Max are
    // given.
    void Range(N name, int min, int max, std::optional<int> position = std::nullopt)
    {
        List.push_back({.Name = std::string(name),
                        .Value = position ? QVariant(*position) : QVariant(),
                        .Range = TFrameRange{.Min = min, .Max = max}});
    }
    // Keeps the order of both lists: the appended entries come after the ones already built.
    void Append(const TFrameStates& more) { List.insert(List.end(), more.begin(), more.end()); }
};

// The effect at a slot when the shape has one of the expected class there.
template <class T>
T* SlotEffect(TdtpShape& shape, int slot)
{
    // Null when the shape has no effect stack, when the slot is at or past EffectCount, or when
    // the effect there is of another class.
    auto* effects = dynamic_cast<TdtpEffectShape*>(&shape);
    if (effects == nullptr || slot >= effects->EffectCount()) return nullptr;
    return dynamic_cast<T*>(effects->GetEffect(slot));
}

// Like SlotEffect, but also null when the effect is disabled. Callers then leave the reset values
// in place.
template <class T>
T* EnabledSlotEffect(TdtpShape& shape, int slot)
{
    T* effect = SlotEffect<T>(shape, slot);
    return effect != nullptr && effect->Enabled() ? effect : nullptr;
}

// Only sets a button down; the others are released by EffectControlResetStates. Mode values beyond
// the five buttons set nothing.
void ReplaceButton(TStates& states, TdtpReplaceMode mode)
{
    if (mode < std::size(kReplaceButtons)) states.Check(kReplaceButtons[mode], true);
}

// Starts with the reset list, so every effect control goes back to its default before
// AddEffectStates writes the shape's real values.
void AddShapeStates(TStates& s, TdtpShape& shape, const QVariant& legacyOpacity)
{
    s.Append(EffectControlResetStates());
    // The legacy tool window's copies follow too: it may be shown at any time and must not show another
    // shape.
    s.Numbers({ctl::XTBShapesWidth, ctl::XTBObjectWidth, ctl::tbarScaleWidth}, shape.DocWidth());
    s.Numbers({ctl::XTBShapesHeight, ctl::XTBObjectHeight, ctl::tbarScaleHeight}, shape.DocHeight());
    // The legacy opacity slider is left alone: the shadow's opacity is read from it before this list is made.
    s.Numbers(
        {ctl::XTBShapesOpacity, ctl::XTBAdvTPOpacity, ctl::XTBObjectOpacity, ctl::XiTrackBarBlurOpacity},
        shape.MasterAlpha());
    // When tbarOpacity gave no value, XTBShadowOpacity keeps the reset list's 255.
    if (legacyOpacity.isValid()) s.Value(ctl::XTBShadowOpacity, legacyOpacity);
    s.Checks({ctl::chkPreserveAspect, ctl::CbpreserveAspect, ctl::CbAspectRatioShapes},
             shape.PreserveAspect());
    for (N dial : kDials) s.Number(dial, DialValue(shape.DocAngle()));
    s.Checks({ctl::btnObjectFlipH, ctl::tbtnHorizondalFlip}, shape.Mirrored());
    s.Checks({ctl::btnObjectFlipV, ctl::tbtnVerticalFlip}, shape.Flipped());

    // Line-only controls. A shape that is not a line leaves them as they were.
    if (auto* line = dynamic_cast<TdtpLineShape*>(&shape)) {
        s.Numbers({ctl::XTBlinewidth, ctl::tbarLinewidth}, line->LineWidth());
        s.Values({ctl::CbArrowOne, ctl::cmbArrow1}, static_cast<int>(line->Arrow0().Style()));
        s.Values({ctl::CbArrowtwo, ctl::cmbArrow2}, static_cast<int>(line->Arrow1().Style()));
        s.Numbers({ctl::XTBArrowOneWidth, ctl::tbarArrow1Width}, line->Arrow0().Width());
        s.Numbers({ctl::XTBArrowTwoWidth, ctl::tbarArrow2Width}, line->Arrow1().Width());
        s.Numbers({ctl::XTBArrowOneLenght, ctl::tbarArrow1Length}, line->Arrow0().Length());
        s.Numbers({ctl::XTBArrowTwoLength, ctl::tbarArrow2Length}, line->Arrow1().Length());
    }
    if (auto* round = dynamic_cast<TdtpRoundRectShape*>(&shape)) {
        s.Numbers({ctl::XTBCornerWidth, ctl::tbarRentangleCornerWidth}, round->CornerWidth());
        s.Numbers({ctl::XTBCornerHeight, ctl::tbarRentangleCornerHeight}, round->CornerHeight());
    }
    if (auto* star = dynamic_cast<TdtpStarShape*>(&shape)) {
        // The slider shows half the corner count, e.g. 10 corners give 5, which is the slider's
        // minimum in SliderRangeStates.
        s.Numbers({ctl::XtbStarEdgeUnit, ctl::tbarCornerCount}, star->CornerCount() / 2.0);
        // CornerX and CornerY are shown scaled by 1000, e.g. 0.384 gives 384, the inner slider's
        // start in SliderRangeStates.
        s.Numbers({ctl::XTBstarouterUnit, ctl::tbarCornerX}, static_cast<double>(star->CornerX()) * 1000);
        s.Numbers({ctl::XTBStarInnnerUnit, ctl::tbarCornerY}, static_cast<double>(star->CornerY()) * 1000);
    }
    // Every outline and fill copy gets the polygon's values, but only the main tool's colour
    // button and width or opacity slider are enabled or disabled with the checks.
    if (auto* polygon = dynamic_cast<TdtpPolygonShape*>(&shape)) {
        s.Checks({ctl::CbOutLine, ctl::CbAdvTpolyOut, ctl::CbShapesOutline, ctl::chkUseOutline},
                 polygon->UseOutline());
        for (N control : {ctl::CcbOutlineColor, ctl::XTROutlineWidth})
            s.Enable(control, polygon->UseOutline());
        s.Colors({ctl::CcbOutlineColor, ctl::cpbAdvTOutCol, ctl::CpbshapesOutlineColor, ctl::cpbOutlineColor},
                 polygon->OutlineColor());
        s.Numbers(
            {ctl::XTROutlineWidth, ctl::XTBAdvTwidth, ctl::XTBShapesOutlineWidth, ctl::tbarOutlineWidth},
            polygon->OutlineWidth());
        s.Checks({ctl::cbfill, ctl::cbAdvTPolFill, ctl::CbShapesFillColor, ctl::chkUseFill},
                 polygon->UseFill());
        for (N control : {ctl::CcbFillColor, ctl::XTRFillOpacity}) s.Enable(control, polygon->UseFill());
        s.Colors({ctl::CcbFillColor, ctl::cpbAdvPolFillCol, ctl::CpbshapesFillColor}, polygon->FillColor());
        s.Numbers({ctl::XTRFillOpacity, ctl::XTBPolFillOpac, ctl::XTBShapesfillOpacity, ctl::tbarFillOpacity},
                  polygon->FillAlpha());
        // The fill colour button shows the enabled fill gradient's first colour; without one it
        // shows the plain fill colour.
        auto* fill = EnabledSlotEffect<TdtpGradientEffect>(shape, kFillGradientSlot);
        s.Color(ctl::cpbFillColor, fill != nullptr ? WinColor(fill->Color1()) : polygon->FillColor());
    }
    // The mono colour comes from the second gradient when it is enabled. Otherwise it is black,
    // and the object colour also turns black only when the slot holds a disabled gradient.
    auto* second = SlotEffect<TdtpGradientEffect>(shape, kSecondGradientSlot);
    if (second != nullptr && second->Enabled()) {
        s.Color(ctl::CbMonoColor, WinColor(second->Color1()));
    } else {
        s.Color(ctl::CbMonoColor, clBlack);
        if (second != nullptr) s.Color(ctl::CcoObjectColor, clBlack);
    }
}

void AddTextStates(TStates& s, TdtpDocument& document, TdtpShape& shape)
{
    // These three opacity copies are not in the reset list, so setting them before it loses
    // nothing.
    s.Numbers({ctl::XTBShapesOpacity, ctl::XTBAdvTPOpacity, ctl::XTBObjectOpacity}, shape.MasterAlpha());
    s.Append(EffectControlResetStates());
    auto* text = dynamic_cast<TdtpTextBaseShape*>(&shape);
    // Without an enabled second gradient, the font colour comes from the first selected shape when
    // it is text. With nothing selected it comes from this shape, and a first selection that is
    // not text sets no colour.
    if (auto* second = EnabledSlotEffect<TdtpGradientEffect>(shape, kSecondGradientSlot))
        s.Color(ctl::CbMonoColor, WinColor(second->Color1()));
    else if (auto* first = document.SelectedCount() > 0
                               ? dynamic_cast<TdtpTextBaseShape*>(document.SelectedShape(0))
                               : text)
        s.Color(ctl::CbMonoColor, first->GetFontColor());
    // A text-kind shape that is not a TdtpTextBaseShape gets only opacity and mono colour.
    if (text == nullptr) return;

    const double height = text->GetFontHeight();
    // The font-size box shows the height rounded by RoundHalfEven, while the scale slider gets it
    // through Number's RoundToInt.
    s.Text(ctl::AdvComboBoxFontSize, QString::number(RoundHalfEven(height)));
    s.Number(ctl::tbarTextscale, height);
    s.Text(ctl::txtAdvTTextCaption, QString::fromStdU16String(text->Text()));
    const TFontStyles style = text->GetFontStyle();
    const auto has = [style](TFontStyle flag) { return (style & FontStyleBit(flag)) != 0; };
    s.Checks({ctl::tbtnBold, ctl::btnTextBold, ctl::btnBold}, has(fsBold));
    s.Checks({ctl::tbtnItalics, ctl::btnTextItalic, ctl::btnItai}, has(fsItalic));
    s.Checks({ctl::tbtnUnderline, ctl::btnTextUnderline, ctl::btnUnderLine}, has(fsUnderline));
    s.Checks({ctl::tbtnStrikeout, ctl::btnTextStrikeOut, ctl::btnstr}, has(fsStrikeOut));
    // Only the button of the text's alignment is set down; the others keep their state.
    switch (text->Alignment()) {
        case 0:
            s.Checks({ctl::tbtnTextAlignleft, ctl::btnTextLeftAlign, ctl::btnLAlign}, true);
            break;
        case 2:
            s.Checks({ctl::tbtnTextAlignCenter, ctl::btnTextCenterAlign, ctl::btnCAlign}, true);
            break;
        case 1:
            s.Checks({ctl::tbtnTextAlignRight, ctl::btnTextRightAlign, ctl::btnRAlign}, true);
            break;
        default:
            break;
    }
    // Word wrap is shown only for an exact TdtpMemoShape, not for other text classes.
    if (IsExactly<TdtpMemoShape>(&shape)) s.Check(ctl::chkWordWrap, text->WordWrap());
    s.Checks({ctl::tbtnHorizondalFlip, ctl::btnTextHFlip, ctl::btnTextFlipH}, shape.Mirrored());
    s.Checks({ctl::tbtnVerticalFlip, ctl::btnTextVFlip, ctl::btnTextFlipV}, shape.Flipped());
    s.Number(ctl::tbarTextopacity, shape.MasterAlpha());
    s.Text(ctl::AdvHomeTextFont, QString::fromStdString(text->GetFontName()));
    s.Check(ctl::chkTextautosize, text->AutoSize());
    if (auto* polygon = dynamic_cast<TdtpPolygonText*>(&shape)) {
        // Character spacing shown times 100, e.g. 0.5 gives 50.
        s.Number(ctl::XTBCharSpace, static_cast<double>(polygon->CharacterSpacing()) * 100);
        s.Check(ctl::chkTextOutline, polygon->UseOutline());
        for (N control : {ctl::cpbTextOutlineColor, ctl::tbarTextOutlineWidth, ctl::txtTextOutlineWidth})
            s.Enable(control, polygon->UseOutline());
        s.Color(ctl::ccbOutLineTextColor, polygon->OutlineColor());
        s.Number(ctl::XTBOutlineWidth, polygon->OutlineWidth());
    }
    // The circle slider shows twice the curve angle, e.g. 90 gives 180.
    if (IsExactly<TdtpCurvedText>(&shape))
        s.Number(ctl::XTBCircleAngle, static_cast<double>(static_cast<TdtpCurvedText&>(shape).CurveAngle()) * 2);
    // Wave sliders are set for an exact TdtpWavyText only: the three Vert sliders from WaveY and
    // the three Hor sliders from WaveX.
    if (IsExactly<TdtpWavyText>(&shape)) {
        const auto& wavy = static_cast<TdtpWavyText&>(shape);
        s.Number(ctl::XTBWavyTextVertW, wavy.WaveY().WaveLength());
        s.Number(ctl::XTBWavyTextVertA, wavy.WaveY().Amplitude());
        s.Number(ctl::XTBWavyTextVertS, wavy.WaveY().WaveShift());
        s.Number(ctl::XTBWavyTextHorW, wavy.WaveX().WaveLength());
        s.Number(ctl::XTBWavyTextHorA, wavy.WaveX().Amplitude());
        s.Number(ctl::XTBWavyTextHorS, wavy.WaveX().WaveShift());
    }
    for (N dial : kDials) s.Number(dial, DialValue(shape.DocAngle()));
}

// A metafile always gets its object and mono colours and replace button, even from a disabled
// gradient. Past that, only an enabled gradient writes. A bitmap, or a metafile whose Tag is 1,
// counts as a picture.
void AddGradientStates(TStates& s, TdtpShape& shape, TdtpGradientEffect& gradient)
{
    const bool metafile = IsExactly<TdtpExposedMetafile>(&shape);
    if (metafile) {
        s.Colors({ctl::CcoObjectColor, ctl::CbMonoColor}, WinColor(gradient.Color1()));
        ReplaceButton(s, gradient.Replace());
    }
    if (!gradient.Enabled()) return;
    const bool picture = IsExactly<TdtpBitmapShape>(&shape) || (metafile && shape.Tag() == 1);
    const TColor color1 = WinColor(gradient.Color1());
    const TColor color2 = WinColor(gradient.Color2());
    const auto twoColors = [&] {
        s.Colors({ctl::CcbGradientColor1}, color1);
        s.Colors({ctl::CcbGradientColor2}, color2);
    };
    const auto alphas = [&] {
        // Each alpha slider shows the alpha component of its own gradient colour.
        s.Number(ctl::XTBgradientAlpha1, AlphaComponent(gradient.Color1()));
        s.Number(ctl::XTBgradientAlpha2, AlphaComponent(gradient.Color2()));
    };
    // For a shape that is not a picture, a preset gradient sets only the preset box, two colours
    // set the full panel, and any other palette method sets nothing.
    if (!picture) {
        if (gradient.PaletteMethod() == pmPreset) {
            s.Value(ctl::cmbGradientpreset, static_cast<int>(gradient.Preset()));
        } else if (gradient.PaletteMethod() == pmTwoColors) {
            twoColors();
            s.Colors({ctl::CcoObjectColor, ctl::CbMonoColor, ctl::PanelGradientC1, ctl::PanelGradientC3},
                     color1);
            s.Colors({ctl::PanelGradientC2, ctl::PanelGradientC4}, color2);
            alphas();
            // The pattern control takes both packed colours as a two-item list, first colour
            // first.
            s.Value(ctl::GradientTextpatten, QVariantList{ColorStateValue(color1), ColorStateValue(color2)});
            s.Value(ctl::CbgradientDirection, static_cast<int>(gradient.Direction()));
            s.Value(ctl::cbGradientFillmethod, static_cast<int>(gradient.FillMethod()));
            ReplaceButton(s, gradient.Replace());
        }
    } else if (gradient.PaletteMethod() == pmTwoColors) {
        s.Colors({ctl::CcoObjectColor, ctl::CbMonoColor}, color1);
        ReplaceButton(s, gradient.Replace());
        twoColors();
        alphas();
    }
}

void AddEffectStates(TStates& s, TdtpShape& shape)
{
    if (auto* gradient = SlotEffect<TdtpGradientEffect>(shape, kGradientSlot))
        AddGradientStates(s, shape, *gradient);
    if (auto* shadow = EnabledSlotEffect<TdtpShadowEffect>(shape, kShadowSlot)) {
        // Blur radius scaled by 1000/15, e.g. a blur of 3 shows as 200.
        s.Number(ctl::XTBShadowBlurRadious, static_cast<double>(shadow->Blur()) / 15 * 1000);
        // The vertical slider carries DeltaX and the horizontal one DeltaY, as their handlers write them.
        s.Number(ctl::XTBShadowVPosition, shadow->DeltaX());
        s.Number(ctl::XTBShadowHPosition, shadow->DeltaY());
        // Intensity is shown times 500, e.g. 1.4 gives 700, the reset list's default.
        s.Number(ctl::XTBShadowOpacity2, static_cast<double>(shadow->Intensity()) / 2 * 1000);
        s.Color(ctl::CcbShadowColor, shadow->Color());
    }
    if (auto* texture = EnabledSlotEffect<TdtpTextureEffect>(shape, kTextureSlot)) {
        // Tiling also enables both offset sliders, which the reset list disables.
        s.Check(ctl::CbImageTiled, texture->Tiled());
        s.Enable(ctl::XTBImageHdisp, texture->Tiled());
        s.Enable(ctl::XTBImageVdisp, texture->Tiled());
        s.Text(ctl::txtFileName, QString::fromStdString(texture->Texture().FileName()));
        s.Number(ctl::XTBImageHdisp, texture->OffsetX());
        s.Number(ctl::XTBImageVdisp, texture->OffsetY());
    }
    if (auto* frame = EnabledSlotEffect<TdtpFrameEffect>(shape, kFrameSlot)) {
        s.Number(ctl::XiTrackBarFrameWidth, frame->FrameWidth());
        s.Number(ctl::XiTrackBarFrameSpacing, frame->FrameSpacing());
        s.Number(ctl::XiTrackBarFrameRadius, frame->FrameRadius());
        s.Color(ctl::CcbFrameColor, frame->FrameColor());
    }
    if (auto* blur = EnabledSlotEffect<TdtpBlurEffect>(shape, kBlurSlot)) {
        // The blur's opacity slider shows the shape's master alpha, not a value of the blur
        // effect.
        s.Number(ctl::XiTrackBarBlurOpacity, shape.MasterAlpha());
        // Same scaling as the shadow's blur: 1000/15 per unit.
        s.Number(ctl::XiTrackBarBlurRadius, static_cast<double>(blur->OBlur()) / 15 * 1000);
        s.Color(ctl::CcbBlurColor, blur->OColor());
    }
    if (auto* bright = EnabledSlotEffect<TdtpBrightContrEffect>(shape, kBrightContrSlot)) {
        // Brightness shown times 5, e.g. 100 gives 500.
        s.Number(ctl::XTBBrightness, static_cast<double>(bright->Brightness()) / 200 * 1000);
        // Contrast is shown as (sqrt(c) - 1) × 1000: a contrast of 1 gives 0 and 4 gives 1000.
        s.Number(ctl::XTBContrast, (std::sqrt(static_cast<double>(bright->Contrast())) - 1) * 1000);
    }
    if (auto* hsl = EnabledSlotEffect<TdtpHSLAdjustEffect>(shape, kHSLSlot)) {
        // Hue, saturation and lightness are each shown times 1000.
        s.Number(ctl::XTBHue, static_cast<double>(hsl->Hue()) * 1000);
        s.Number(ctl::XTBSaturation, static_cast<double>(hsl->Saturation()) * 1000);
        s.Number(ctl::XTBLightness, static_cast<double>(hsl->Lightness()) * 1000);
    }
    if (auto* emboss = EnabledSlotEffect<TdtpEmbossEffect>(shape, kEmbossSlot))
        s.Number(ctl::XiTrackBarEmbossHeight, emboss->Emboss());
    if (auto* sepia = EnabledSlotEffect<TdtpSepiaEffect>(shape, kSepiaSlot))
        s.Number(ctl::SepiaTrackbar, sepia->Depth());
    // Position and size close the list, so they are written only when PanelStatesOfShape found a
    // selection.
    s.Number(ctl::spinAlLeft, shape.DocLeft());
    s.Number(ctl::spinAlTop, shape.DocTop());
    s.Number(ctl::spinAlWidth, shape.DocWidth());
    s.Number(ctl::spinAlHeight, shape.DocHeight());
}

}  // namespace

// Resolves the colour through ColorToRGB, then packs it as R<<16 | G<<8 | B, e.g. R 0x12, G 0x34,
// B 0x56 give 0x123456. No alpha is kept.
QVariant ColorStateValue(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QVariant::fromValue<uint>((uint{GetRValue(rgb)} << 16) | (uint{GetGValue(rgb)} << 8) |
                                     GetBValue(rgb));
}

// The lists are tried in the order S, O, T, G, and the first match wins. A shape in none of them
// gets an empty code.
std::string shapeKindCode(const TdtpShape* shape)
{
    if (IsExactlyOneOf(shape, kShapeCodeClasses)) return "S";
    if (IsExactlyOneOf(shape, kPictureCodeClasses)) return "O";
    if (IsExactlyOneOf(shape, kTextKinds)) return "T";
    if (IsExactlyOneOf(shape, kGroupCodeClasses)) return "G";
    return "";
}

// Turns a document angle into the dials' value: below 180 it is 180 - a, otherwise 540 - a. So 30
// gives 150, 180 gives 360 and 200 gives 340.
int DialValue(float angle)
{
    const double a = angle;
    return RoundToInt(a < 180 ? 180 - a : 540 - a);
}

// A shape with an empty kind code gets no shape or text entries, only effect states when something
// is selected. With no selection there are no effect or position entries at all.
TFrameStates PanelStatesOfShape(TdtpDocument& document, TdtpShape& shape, const QVariant& legacyOpacity)
{
    TStates s;
    const std::string kind = shapeKindCode(&shape);
    if (kind == "S" || kind == "O" || kind == "G")
        AddShapeStates(s, shape, legacyOpacity);
    else if (kind == "T")
        AddTextStates(s, document, shape);
    if (document.SelectedCount() > 0) AddEffectStates(s, shape);
    return WithTextTwins(std::move(s.List));
}

// Defaults for every effect control. Shape and text states put this first, so an effect the shape
// lacks or has disabled shows these values.
TFrameStates EffectControlResetStates()
{
    TStates s;
    s.Colors({ctl::CcbGradientColor1, ctl::CcbGradientColor2}, clBlack);
    s.Colors({ctl::PanelGradientC1, ctl::PanelGradientC2, ctl::PanelGradientC3, ctl::PanelGradientC4},
             kSwatchRestColor);
    s.Numbers({ctl::XTBgradientAlpha1, ctl::XTBgradientAlpha2}, kOpaque);
    s.Value(ctl::GradientTextpatten, QVariantList{ColorStateValue(clWhite), ColorStateValue(clBtnFace)});
    s.Value(ctl::CbgradientDirection, 0);
    s.Value(ctl::cbGradientFillmethod, 0);
    s.Value(ctl::cmbGradientpreset, -1);
    for (N button : kReplaceButtons) s.Check(button, false);
    s.Number(ctl::XTBShadowOpacity, kOpaque);
    // 700 is also the position SliderRangeStates gives the legacy shadow opacity slider.
    s.Number(ctl::XTBShadowOpacity2, 700);
    s.Number(ctl::XTBShadowBlurRadious, 1);
    s.Color(ctl::CcbShadowColor, clBlack);
    s.Numbers({ctl::XTBShadowVPosition, ctl::XTBShadowHPosition}, 0);
    s.Check(ctl::CbImageTiled, false);
    for (N slider : {ctl::XTBImageHdisp, ctl::XTBImageVdisp}) {
        s.Enable(slider, false);
        s.Number(slider, 0);
    }
    s.Text(ctl::txtFileName, QString());
    s.Numbers({ctl::XiTrackBarFrameWidth, ctl::XiTrackBarFrameSpacing, ctl::XiTrackBarFrameRadius}, 0);
    s.Color(ctl::CcbFrameColor, clBlack);
    s.Number(ctl::XiTrackBarBlurOpacity, kOpaque);
    s.Color(ctl::CcbBlurColor, clBlack);
    s.Number(ctl::XiTrackBarBlurRadius, 0);
    s.Numbers({ctl::XTBHue, ctl::XTBSaturation, ctl::XTBLightness, ctl::XTBBrightness, ctl::XTBContrast,
               ctl::XiTrackBarEmbossHeight},
              0);
    s.Numbers({ctl::spinAlLeft, ctl::spinAlTop}, 0);
    // Width and height reset to 1, the kSizeMin of their ranges.
    s.Numbers({ctl::spinAlWidth, ctl::spinAlHeight}, 1);
    s.Number(ctl::SepiaTrackbar, 0);
    return std::move(s.List);
}

// Ranges with start positions for the legacy track bars. The new gradient alpha sliders get only a
// value of 255 here.
TFrameStates SliderRangeStates()
{
    TStates s;
    s.Range(ctl::tbarOpacity, 0, kOpaque, kOpaque);
    s.Range(ctl::tbarGradientalpha1, 0, kOpaque, kOpaque);
    s.Range(ctl::tbarGradientalpha2, 0, kOpaque, kOpaque);
    s.Numbers({ctl::XTBgradientAlpha1, ctl::XTBgradientAlpha2}, kOpaque);
    s.Range(ctl::tbarOpacitygeneral, 0, kOpaque, kOpaque);
    // Built by hand because this range also needs a Step of 100, which Range does not take.
    s.List.push_back({.Name = std::string(ctl::tbarBlurradius),
                      .Value = 1,
                      .Range = TFrameRange{.Min = 1, .Max = 1000, .Step = 100}});
    s.Range(ctl::tbarShadowopacity, 0, 1000, 700);
    s.Range(ctl::tbarShadowhdisp, -20, 20, 0);
    s.Range(ctl::tbarShadowvdisp, -20, 20, 0);
    s.Range(ctl::tbarEmbossHeight, 0, 100, 0);
    s.Range(ctl::tbarTextopacity, 0, kOpaque, 155);
    s.Range(ctl::tbarTextscale, 0, 96, 12);
    s.Range(ctl::tbarTextradius, -360, 360, 0);
    s.Range(ctl::tbarTextXdip, -20, 20, 0);
    s.Range(ctl::tbarTextYdisp, -20, 20, 0);
    s.Range(ctl::tbarObjectFrameWidth, 0, 10, 0);
    s.Range(ctl::tbarObjectFrameSpacing, 0, 20, 0);
    s.Range(ctl::tbarObjectFrameRadius, 0, 25, 0);
    for (N wave :
         {ctl::tbarWavyTextVertW, ctl::tbarWavyTextVertS, ctl::tbarWavyTextHorW, ctl::tbarWavyTextHorS})
        s.Range(wave, 0, 20, 0);
    for (N wave : {ctl::tbarWavyTextVertA, ctl::tbarWavyTextHorA}) s.Range(wave, 0, 10, 0);
    // The star edge slider starts at 5 because AddShapeStates shows half the corner count.
    s.Range(ctl::XtbStarEdgeUnit, 5, 100, 5);
    s.Range(ctl::XTBstarouterUnit, 1, 1000, 1000);
    s.Range(ctl::XTBStarInnnerUnit, 1, 1000, 384);
    return std::move(s.List);
}

namespace {

// The Left and Top boxes' ranges, which follow the current page's size; empty without a page.
TFrameStates AlignmentPageRangeStates(const TdtpDocument& document)
{
    // Rounds the page size into the ranges, e.g. a page of 800.4 × 600.6 gives Left 0..800 and Top
    // 0..601.
    TStates s;
    const TdtpPage* page = document.CurrentPage();
    if (page == nullptr) return {};
    s.Range(ctl::spinAlLeft, 0, RoundToInt(page->PageWidth()));
    s.Range(ctl::spinAlTop, 0, RoundToInt(page->PageHeight()));
    return std::move(s.List);
}

}  // namespace

// Empty without a current page. Otherwise it gives Left and Top the page ranges, gives the size
// spin boxes 1..1400 without a position, and sets the size sliders to 1..1400 starting at 1.
TFrameStates AlignmentControlStates(const TdtpDocument& document)
{
    if (document.CurrentPage() == nullptr) return {};
    TStates s;
    s.Append(AlignmentPageRangeStates(document));
    s.Range(ctl::spinAlWidth, kSizeMin, kSizeMax);
    s.Range(ctl::spinAlHeight, kSizeMin, kSizeMax);
    for (N slider : kSizeSliders) s.Range(slider, kSizeMin, kSizeMax, kSizeMin);
    return std::move(s.List);
}

// Every number control goes to 0 and every colour button to black. The two gradient boxes go to
// -1, the reset list's preset value, not its 0.
TFrameStates ClearedPropertyStates()
{
    TStates s;
    for (N slider : kPropertySliders) s.Number(slider, 0);
    for (N button : kColorButtons) s.Color(button, clBlack);
    s.Text(ctl::txtFileName, QString());
    s.Value(ctl::CbgradientDirection, -1);
    s.Value(ctl::cbGradientFillmethod, -1);
    return std::move(s.List);
}

// The shape argument is not read. The panels follow the first selected shape, or else the previous
// panel shape while it is still selected.
void syncPanelsFromShape(TEditorContext& ctx, TdtpShape*)
{
    TEditorState& state = ctx.State;
    TdtpDocument& document = ctx.FDocument;
    TWaitCursor wait(ctx.Services);
    // The layer grid is refreshed on every call, even when the panels themselves are left alone
    // below.
    refreshLayerGrid(ctx);
    // Dropped once deselected, so the panels never go on showing a shape that left the selection.
    if (state.FPanelShape != nullptr && !state.FPanelShape->Selected()) state.FPanelShape = nullptr;
    if (document.SelectedCount() > 0) state.FPanelShape = document.SelectedShape(0);
    // With no shape to show, or while selection sync is off, nothing is applied.
    if (state.FPanelShape == nullptr || !state.SelectionSyncOn) return;
    const TFlagHold updating(state.UpdatingControls, true);
    // CurrentShape moves only when there is a selection, not for a panel shape kept from before.
    if (document.SelectedCount() > 0) state.CurrentShape = state.FPanelShape;
    // Read before anything is applied: PanelStatesOfShape copies it to XTBShadowOpacity.
    const QVariant legacyOpacity = ctx.Frames.Value(ctl::tbarOpacity);
    ctx.Frames.ApplyStates(PanelStatesOfShape(document, *state.FPanelShape, legacyOpacity));
}

void SyncPanelsToFocus(TEditorContext& ctx)
{
    // The focused shape is read once, so both steps work on the same shape after the ribbon has
    // been laid out.
    TdtpShape* focused = ctx.FDocument.GetFocusedShape();
    SyncRibbonToSelection(ctx);
    syncPanelsFromShape(ctx, focused);
    choosePanelsForShape(ctx, focused);
}

void FollowPageSize(TEditorContext& ctx)
{
    // Only the Left and Top ranges follow. The size ranges and every control's value stay as they
    // were.
    ctx.Frames.ApplyStates(AlignmentPageRangeStates(ctx.FDocument));
}

// Applies the ranges with their start positions, which would put the size sliders at 1. A shape
// still selected then fills the controls again.
void initialiseAllignmentControls(TEditorContext& ctx)
{
    ctx.Frames.ApplyStates(AlignmentControlStates(ctx.FDocument));
    // The ranges come with start positions; a shape still selected goes on showing its own size.
    if (ctx.FDocument.SelectedCount() > 0) syncPanelsFromShape(ctx, ctx.FDocument.GetFocusedShape());
}

// Applied under UpdatingControls, like syncPanelsFromShape, while the sliders are moved to their
// start positions.
void SetPropertySliderRanges(TEditorContext& ctx)
{
    const TFlagHold updating(ctx.State.UpdatingControls, true);
    ctx.Frames.ApplyStates(SliderRangeStates());
}

// The tool window starts with the gradient colour panel and the shadow panel and the object group; each
// panel fills the width of the window's column, so filling a parent needs nothing more.
void LayOutPropertyPanels(TEditorContext& ctx)
{
    // The gradient panel is shown and the other colour and adjustment panels hidden before the
    // shadow panel and the object group are chosen.
    TFrameStates states = {{.Name = std::string(ctl::panelColorGradient), .Visible = true}};
    for (N panel : {ctl::panelPolygonColor, ctl::panelColorSolid, ctl::panelColorImage,
                    ctl::panelBrightnessContrast, ctl::panelHSL})
        states.push_back({.Name = std::string(panel), .Visible = false});
    ctx.Frames.ApplyStates(states);
    showEffectPanel(ctx, "SHADOW");
    showToolPanelGroup(ctx, ctl::panelToolObject);
}

void EnableAllPanels(TEditorContext& ctx)
{
    EnablePanels(ctx, true);
}

void ClearPropertyControls(TEditorContext& ctx)
{
    ctx.Frames.ApplyStates(ClearedPropertyStates());
}

void ResetAlignmentSteps(TEditorContext& ctx)
{
    // Each entry carries a range with only Step set to 1, for the spin boxes and the size sliders.
    TFrameStates states;
    for (N name : kSpinEdits) states.push_back({.Name = std::string(name), .Range = TFrameRange{.Step = 1}});
    for (N name : kSizeSliders)
        states.push_back({.Name = std::string(name), .Range = TFrameRange{.Step = 1}});
    ctx.Frames.ApplyStates(states);
}

// FollowShape syncs the panels and chooses the group without the ribbon layout step that
// FollowFocus (SyncPanelsToFocus) runs first.
void SetPanelRoutines(TEditorState& state)
{
    state.PanelRoutines = {
        .FollowShape =
            [](TEditorContext& ctx, TdtpShape* shape) {
                syncPanelsFromShape(ctx, shape);
                choosePanelsForShape(ctx, shape);
            },
        .FollowFocus = SyncPanelsToFocus,
        .FollowPageSize = FollowPageSize,
        .ResetAlignmentSteps = ResetAlignmentSteps,
        .ShowNoDocument = SetNoDocumentState,
        .ShowWorkingFileSaved = ShowWorkingFileSaved,
    };
}
