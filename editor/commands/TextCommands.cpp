/*
 * Collects every text property the editor's frames show in several copies into one table. Each row
 * gives a caption, the function that changes the selection, the controls that show the value, and
 * optionally mirrors, two numbers and a button row. RunTextProperty puts a value on every copy and
 * then runs the change. WithTextTwins fills in copies that a synchronisation left out, taking the
 * value from a copy it did set. TextPropertyOf finds a row by control name, and TextControlNames
 * lists every control named; the rest are selection changes the rows use: font styles, the
 * curved-text angle, caption text and the parsing of a typed font size.
 */
#include "editor/commands/TextCommands.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "editor/commands/PanelNames.h"
#include "editor/frame/PanelRoutines.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FlagHold.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/RibbonLayout.h"
#include "editor/frame/ShapeKinds.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/Rounding.h"

namespace {

using N = std::string_view;
using W = TTextWidget;
namespace f = frames;

// The largest font size; ApplyFontSize, the Size row and FontSizeOfText all keep sizes from 1
// through this.
constexpr int kLargestFont = 96;

// ---- What each property does ------------------------------------------------------------------------------

TColor ModelColor(const QVariant& value)
{
    // The value is read as 0xRRGGBB, so 0x336699 gives red 0x33, green 0x66 and blue 0x99; each
    // cast keeps one byte, so bits above the lowest 24 are dropped.
    const uint rgb = value.toUInt();
    return RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// The template argument is the style index toggleFontStyle takes, and down's truth sets that style
// on or off.
template <int Style>
void ApplyStyle(TEditorContext& ctx, const QVariant& down)
{
    toggleFontStyle(ctx, Style, down.toBool());
}
// The template argument goes unchanged to SetSelectionTextAlignment; the value is not read, so
// every press applies that alignment.
template <int Alignment>
void ApplyAlignment(TEditorContext& ctx, const QVariant&)
{
    SetSelectionTextAlignment(ctx, Alignment);
}
// Flips run on each press, whatever state the button shows.
void ApplyFlipH(TEditorContext& ctx, const QVariant&)
{
    FlipSelectionHorizontal(ctx);
}
void ApplyFlipV(TEditorContext& ctx, const QVariant&)
{
    FlipSelectionVertical(ctx);
}
// A blank or whitespace-only name leaves the font as it is, so clearing the font box changes
// nothing.
void ApplyFontName(TEditorContext& ctx, const QVariant& name)
{
    const QString family = name.toString().trimmed();
    if (!family.isEmpty()) SetSelectionFontName(ctx, family.toStdString());
}
// Clamped to 1 through kLargestFont, so 200 becomes 96, and 0, which toInt also gives for text
// that is no number, becomes 1.
void ApplyFontSize(TEditorContext& ctx, const QVariant& size)
{
    SetSelectionFontSize(ctx, static_cast<float>(std::clamp(size.toInt(), 1, kLargestFont)));
}
// Trimming and the change to UTF-16 happen in ReplaceSelectionText.
void ApplyCaption(TEditorContext& ctx, const QVariant& caption)
{
    ReplaceSelectionText(ctx, caption.toString());
}
void ApplyDelete(TEditorContext& ctx, const QVariant&)
{
    DeleteSelectedShapes(ctx);
}
void ApplyAutoSize(TEditorContext& ctx, const QVariant& on)
{
    SetSelectionAutoSize(ctx, on.toBool());
}
void ApplyWordWrap(TEditorContext& ctx, const QVariant& on)
{
    SetSelectionWordWrap(ctx, on.toBool());
}
void ApplyUseOutline(TEditorContext& ctx, const QVariant& on)
{
    SetSelectionTextUseOutline(ctx, on.toBool());
}
// The colour control's value arrives as a packed unsigned integer, which ModelColor unpacks.
void ApplyOutlineColor(TEditorContext& ctx, const QVariant& rgb)
{
    SetSelectionTextOutlineColor(ctx, ModelColor(rgb));
}
void ApplyOutlineWidth(TEditorContext& ctx, const QVariant& width)
{
    SetSelectionTextOutlineWidth(ctx, width.toInt());
}
void ApplySpacing(TEditorContext& ctx, const QVariant& hundredths)
{
    SetSelectionCharacterSpacing(ctx, hundredths.toInt());
}
// The angle as the control shows it; SetSelectionCircleAngle halves it for the shape.
void ApplyCircleAngle(TEditorContext& ctx, const QVariant& angle)
{
    SetSelectionCircleAngle(ctx, angle.toInt());
}
// Name is one of the parameter names defined below, passed by address, and goes to
// SetSelectionWaveParameter with the slider's integer.
template <const char* Name>
void ApplyWave(TEditorContext& ctx, const QVariant& value)
{
    SetSelectionWaveParameter(ctx, Name, value.toInt());
}
// The slider's integer goes straight to applyOpacity; the Opacity row gives 0 and 255 as its
// numbers.
void ApplyOpacity(TEditorContext& ctx, const QVariant& alpha)
{
    applyOpacity(ctx, alpha.toInt());
}
void ApplyRotation(TEditorContext& ctx, const QVariant& position)
{
    SetSelectionRotation(ctx, position.toInt());
}

// Named arrays with static storage, so that their addresses can be template arguments of
// ApplyWave; a string literal cannot be one.
constexpr char kVertWavelength[] = "VertWavelength";
constexpr char kVertAmplitude[] = "VertAmplitude";
constexpr char kVertShift[] = "VertShift";
constexpr char kHorWavelength[] = "HorWavelength";
constexpr char kHorAmplitude[] = "HorAmplitude";
constexpr char kHorShift[] = "HorShift";

// ---- The table: every copy of every property ----

constexpr N kBar = f::ToolBarFormatting;
// Short names for the frames that hold the copies. Each copy below names its control, the frame
// holding it, its kind of control and, for some sliders and dials, an edit control that AllNames
// lists too.
constexpr N kTools = f::AdvFormatText;
constexpr N kFont = f::containerCommTextPro;
constexpr N kCaption = f::ContainerTextPro;
constexpr N kOutline = f::ContainertextOutlilne;
constexpr N kWave = f::ContainerWavyText;
constexpr N kCircle = f::ContainerRorate;
constexpr N kFormat = ctl::panelTextFormatToolbar;
constexpr N kCommon = ctl::panelToolsTextCommon;
constexpr N kNormal = ctl::panelToolsNormalText;

// The font box exists in three frames; when any of them changes, RunTextProperty shows the name in
// all three.
constexpr TTextTwin kFontName[] = {{ctl::AdvHomeTextFont, kTools, W::FontBox},
                                   {ctl::AdvHomeTextFont11, kFont, W::FontBox},
                                   {ctl::cmbSystemFonts, kBar, W::FontBox}};
// Size mixes kinds: Shown gives the combo boxes the number as text and the sliders an integer.
constexpr TTextTwin kFontSize[] = {{ctl::AdvComboBoxFontSize, kFont, W::SizeBox},
                                   {ctl::XiTrackBar1, kFont, W::Slider},
                                   {ctl::AdvComboBoxFontSize111, kTools, W::SizeBox},
                                   {ctl::cmbFontSize, kBar, W::SizeBox},
                                   {ctl::tbarTextscale, kNormal, W::Slider}};
constexpr TTextTwin kBold[] = {{ctl::btnBold, kFont, W::StyleButton},
                               {ctl::tbtnBoldN, kTools, W::StyleButton},
                               {ctl::tbtnBold, kBar, W::StyleButton},
                               {ctl::tbtnTextBold, kFormat, W::StyleButton},
                               {ctl::btnTextBold, kCommon, W::StyleButton}};
constexpr TTextTwin kItalic[] = {{ctl::btnItai, kFont, W::StyleButton},
                                 {ctl::tbtnItalicsN, kTools, W::StyleButton},
                                 {ctl::tbtnItalics, kBar, W::StyleButton},
                                 {ctl::tbtnTextitalic, kFormat, W::StyleButton},
                                 {ctl::btnTextItalic, kCommon, W::StyleButton}};
constexpr TTextTwin kUnderline[] = {{ctl::btnUnderLine, kFont, W::StyleButton},
                                    {ctl::tbtnUnderlineN, kTools, W::StyleButton},
                                    {ctl::tbtnUnderline, kBar, W::StyleButton},
                                    {ctl::tbtnTextUnderline, kFormat, W::StyleButton},
                                    {ctl::btnTextUnderline, kCommon, W::StyleButton}};
constexpr TTextTwin kStrikeOut[] = {{ctl::btnstr, kFont, W::StyleButton},
                                    {ctl::tbtnStrikeoutN, kTools, W::StyleButton},
                                    {ctl::tbtnStrikeout, kBar, W::StyleButton},
                                    {ctl::tbtnTextStrikeOut, kFormat, W::StyleButton},
                                    {ctl::btnTextStrikeOut, kCommon, W::StyleButton}};
constexpr TTextTwin kAlignLeft[] = {{ctl::btnLAlign, kFont, W::StyleButton},
                                    {ctl::taLeftJustifyN, kTools, W::StyleButton},
                                    {ctl::tbtnTextAlignleft, kBar, W::StyleButton},
                                    {ctl::tbtnTextLeftAlign, kFormat, W::StyleButton},
                                    {ctl::btnTextLeftAlign, kCommon, W::StyleButton}};
constexpr TTextTwin kAlignCenter[] = {{ctl::btnCAlign, kFont, W::StyleButton},
                                      {ctl::taCenterN, kTools, W::StyleButton},
                                      {ctl::tbtnTextAlignCenter, kBar, W::StyleButton},
                                      {ctl::TbtnTextCenterAlign, kFormat, W::StyleButton},
                                      {ctl::btnTextCenterAlign, kCommon, W::StyleButton}};
constexpr TTextTwin kAlignRight[] = {{ctl::btnRAlign, kFont, W::StyleButton},
                                     {ctl::taRightJustifyN, kTools, W::StyleButton},
                                     {ctl::tbtnTextAlignRight, kBar, W::StyleButton},
                                     {ctl::tbtnTextRightAlign, kFormat, W::StyleButton},
                                     {ctl::btnTextRightAlign, kCommon, W::StyleButton}};
constexpr TTextTwin kFlipH[] = {{ctl::tbtnHorizondalFlip, kBar, W::StyleButton},
                                {ctl::tbtnTextHorizontalFlip, kFormat, W::StyleButton},
                                {ctl::btnTextHFlip, kCommon, W::StyleButton},
                                {ctl::btnTextFlipH, kNormal, W::StyleButton}};
// Mirrors are further controls that show the property; TextTwinStates gives them the kind of the
// row's first copy, a style button here, and TextPropertyOf finds no row by their names.
constexpr N kFlipHMirrors[] = {ctl::btnObjectFlipH, ctl::AdvGlowButton26, ctl::AdvGlowButton1};
constexpr TTextTwin kFlipV[] = {{ctl::tbtnVerticalFlip, kBar, W::StyleButton},
                                {ctl::tbtnTextVertFlip, kFormat, W::StyleButton},
                                {ctl::btnTextVFlip, kCommon, W::StyleButton},
                                {ctl::btnTextFlipV, kNormal, W::StyleButton}};
constexpr N kFlipVMirrors[] = {ctl::btnObjectFlipV, ctl::AdvGlowButton27, ctl::AdvGlowButton2};
// Each Replace button takes the caption of the edit in its own frame.
constexpr TTextTwin kCaptionTwins[] = {{ctl::txtAdvTTextCaption, kCaption, W::Caption},
                                       {ctl::btnAdvTReplace, kCaption, W::PushButton},
                                       {ctl::txtTextCaption, kNormal, W::Caption},
                                       {ctl::btnTextReplace, kNormal, W::PushButton}};
// Delete's copies are push buttons only, so TextTwinStates gives no state for them and the row
// just runs DeleteSelectedShapes.
constexpr TTextTwin kDelete[] = {{ctl::btnAdvTDelete, kCaption, W::PushButton},
                                 {ctl::btnTextDelete, kNormal, W::PushButton}};
constexpr TTextTwin kAutoSize[] = {{ctl::cbAdvTAutoSize, kCaption, W::Check},
                                   {ctl::chkTextautosize, kNormal, W::Check}};
constexpr TTextTwin kWordWrap[] = {{ctl::CbWordWrap, kCaption, W::Check},
                                   {ctl::chkWordWrap, ctl::panelToolsMemoText, W::Check}};
constexpr TTextTwin kUseOutline[] = {{ctl::CheckBox5, kOutline, W::Check},
                                     {ctl::chkTextOutline, ctl::panelToolsTextOutLine, W::Check}};
constexpr TTextTwin kOutlineColor[] = {{ctl::ccbOutLineTextColor, kOutline, W::Color},
                                       {ctl::cpbTextOutlineColor, ctl::panelToolsTextOutLine, W::Color}};
constexpr TTextTwin kOutlineWidth[] = {
    {ctl::XTBOutlineWidth, kOutline, W::Slider, ctl::txtOutlineColorWidth},
    {ctl::tbarTextOutlineWidth, ctl::panelToolsTextOutLine, W::Slider, ctl::txtTextOutlineWidth}};
constexpr TTextTwin kVertW[] = {
    {ctl::XTBWavyTextVertW, kWave, W::Slider},
    {ctl::tbarWavyTextVertW, ctl::panelToolsWavyText, W::Slider, ctl::txtWavyTextVertW}};
constexpr TTextTwin kVertA[] = {
    {ctl::XTBWavyTextVertA, kWave, W::Slider},
    {ctl::tbarWavyTextVertA, ctl::panelToolsWavyText, W::Slider, ctl::txtWavyTextVertA}};
constexpr TTextTwin kVertS[] = {
    {ctl::XTBWavyTextVertS, kWave, W::Slider},
    {ctl::tbarWavyTextVertS, ctl::panelToolsWavyText, W::Slider, ctl::txtWavyTextVertS}};
constexpr TTextTwin kHorW[] = {
    {ctl::XTBWavyTextHorW, kWave, W::Slider},
    {ctl::tbarWavyTextHorW, ctl::panelToolsWavyText, W::Slider, ctl::txtWavyTextHorW}};
constexpr TTextTwin kHorA[] = {
    {ctl::XTBWavyTextHorA, kWave, W::Slider},
    {ctl::tbarWavyTextHorA, ctl::panelToolsWavyText, W::Slider, ctl::txtWavyTextHorA}};
constexpr TTextTwin kHorS[] = {
    {ctl::XTBWavyTextHorS, kWave, W::Slider},
    {ctl::tbarWavyTextHorS, ctl::panelToolsWavyText, W::Slider, ctl::txtWavyTextHorS}};
constexpr TTextTwin kCircleAngle[] = {
    {ctl::XTBCircleAngle, kCircle, W::Slider, ctl::txtAdvCircleAngle},
    {ctl::tbarTextradius, ctl::panelToolsCurvedText, W::Slider, ctl::txtCircleAngle}};
constexpr TTextTwin kSpacing[] = {
    {ctl::XTBCharSpace, kCircle, W::Slider, ctl::txtcharspacevalue},
    {ctl::tbarCharSpace, ctl::PanelToolsCharWidth, W::Slider, ctl::txtCharSpace}};
// Opacity has one copy, but it still goes through the table, so its edit is listed and its change
// runs inside Guarded.
constexpr TTextTwin kOpacity[] = {{ctl::tbarTextopacity, kNormal, W::Slider, ctl::txtTextGeneralOpacity}};
constexpr TTextTwin kRotation[] = {{ctl::dialTextNormalNewRotate, kTools, W::Dial, ctl::txtRotateValue},
                                   {ctl::dialTextNormalRotate, kNormal, W::Dial, ctl::txtTextanglenormal}};
// These take the kind of kRotation's first copy, a dial, so they get the integer position.
constexpr N kRotationMirrors[] = {ctl::RadioDialAdvToolPanel, ctl::dialNewRotateObject,
                                  ctl::dialRotateObject};

// The buttons in one row of the table share one of these numbers.
constexpr int kStyleRow = 1;
constexpr int kFlipRow = 3;
// Upper numbers of the wave rows, shared by the vertical and horizontal rows: 20 for wavelength
// and shift, 10 for amplitude.
constexpr int kWaveLength = 20;
constexpr int kAmplitude = 10;

// Each row gives a caption, the function that applies the value and the copies, then two numbers
// (Size has 1 and kLargestFont, Opacity 0 and 255), the mirrors and the button row. TextPropertyOf
// walks the rows in order, so a control named in two rows belongs to the first.
const TTextProperty kProperties[] = {
    {"Font", ApplyFontName, kFontName},
    {"Size", ApplyFontSize, kFontSize, 1, kLargestFont},
    {"Bold", ApplyStyle<0>, kBold, 0, 0, {}, kStyleRow},
    {"Italic", ApplyStyle<1>, kItalic, 0, 0, {}, kStyleRow},
    {"Underline", ApplyStyle<2>, kUnderline, 0, 0, {}, kStyleRow},
    {"Strikeout", ApplyStyle<3>, kStrikeOut, 0, 0, {}, kStyleRow},
    {"Align Left", ApplyAlignment<0>, kAlignLeft, 0, 0, {}, kAlignmentRow},
    {"Center", ApplyAlignment<2>, kAlignCenter, 0, 0, {}, kAlignmentRow},
    {"Align Right", ApplyAlignment<1>, kAlignRight, 0, 0, {}, kAlignmentRow},
    {"Flip Horizontal", ApplyFlipH, kFlipH, 0, 0, kFlipHMirrors, kFlipRow},
    {"Flip Vertical", ApplyFlipV, kFlipV, 0, 0, kFlipVMirrors, kFlipRow},
    {"Replace", ApplyCaption, kCaptionTwins},
    {"Delete", ApplyDelete, kDelete},
    {"Auto Size", ApplyAutoSize, kAutoSize},
    {"Word Wrap", ApplyWordWrap, kWordWrap},
    {"Text Outline Color", ApplyUseOutline, kUseOutline},
    {"Outline Color", ApplyOutlineColor, kOutlineColor},
    {"Outline Width", ApplyOutlineWidth, kOutlineWidth, 0, 100},
    {"Vertical Wavelength", ApplyWave<kVertWavelength>, kVertW, 0, kWaveLength},
    {"Vertical Amplitude", ApplyWave<kVertAmplitude>, kVertA, 0, kAmplitude},
    {"Vertical Shift", ApplyWave<kVertShift>, kVertS, 0, kWaveLength},
    {"Horizontal Wavelength", ApplyWave<kHorWavelength>, kHorW, 0, kWaveLength},
    {"Horizontal Amplitude", ApplyWave<kHorAmplitude>, kHorA, 0, kAmplitude},
    {"Horizontal Shift", ApplyWave<kHorShift>, kHorS, 0, kWaveLength},
    {"Circle Angle", ApplyCircleAngle, kCircleAngle, -360, 360},
    {"Spacing", ApplySpacing, kSpacing, 0, 50},
    {"Opacity", ApplyOpacity, kOpacity, 0, 255},
    {"Rotate", ApplyRotation, kRotation, 0, 360, kRotationMirrors},
};

// What a control of this kind shows for a value.
std::optional<TFrameState> Shown(N name, TTextWidget widget, const QVariant& value)
{
    // The state holds only the name until a case fills it: a check for style buttons and check
    // boxes, text for font and caption boxes, the number as text for size boxes ("12"), an integer
    // for sliders and dials, and a uint for colours.
    TFrameState state{.Name = std::string(name)};
    switch (widget) {
        case W::StyleButton:
        case W::Check:
            state.Checked = value.toBool();
            break;
        case W::FontBox:
        case W::Caption:
            state.Value = value.toString();
            break;
        case W::SizeBox:
            state.Value = QString::number(value.toInt());
            break;
        case W::Slider:
        case W::Dial:
            state.Value = value.toInt();
            break;
        case W::Color:
            state.Value = QVariant::fromValue<uint>(value.toUInt());
            break;
        // A push button shows no value, so its copy gets no state and every caller skips it.
        case W::PushButton:
            return std::nullopt;
    }
    return state;
}

// Every copy's control and, where set, its edit, in table order, with Label36 added at the end
// although no row names it; nothing is deduplicated.
std::vector<std::string_view> AllNames()
{
    std::vector<std::string_view> names;
    for (const TTextProperty& property : kProperties)
        for (const TTextTwin& twin : property.Twins) {
            names.push_back(twin.Name);
            if (!twin.Edit.empty()) names.push_back(twin.Edit);
        }
    names.push_back(ctl::Label36);
    return names;
}

}  // namespace

std::span<const TTextProperty> TextProperties()
{
    return kProperties;
}

// Only copies' control names are searched, so an edit's or a mirror's name gives null, as an
// unknown name does.
const TTextProperty* TextPropertyOf(std::string_view controlName)
{
    for (const TTextProperty& property : kProperties)
        for (const TTextTwin& twin : property.Twins)
            if (twin.Name == controlName) return &property;
    return nullptr;
}

// Built once, on the first call, and kept for the rest of the program, so the returned span stays
// valid.
std::span<const std::string_view> TextControlNames()
{
    static const std::vector<std::string_view> names = AllNames();
    return names;
}

// One state per copy that can show a value, then one per mirror. Rotate with 180 gives five
// integer states: two dials and three mirrors.
TFrameStates TextTwinStates(const TTextProperty& property, const QVariant& value)
{
    TFrameStates states;
    for (const TTextTwin& twin : property.Twins)
        if (auto state = Shown(twin.Name, twin.Widget, value)) states.push_back(std::move(*state));
    // The mirrors are the same kind of control as the property's first copy.
    for (N mirror : property.Mirrors)
        if (auto state = Shown(mirror, property.Twins.front().Widget, value))
            states.push_back(std::move(*state));
    return states;
}

// A TUserAction is made around the change only when ownGroup is set; a caller that already holds
// one passes false, so no second one is made.
void RunTextProperty(TEditorContext& ctx, const TTextProperty& property, const QVariant& value, bool ownGroup)
{
    // The whole change runs under Guarded, with the property's caption.
    Guarded(property.Caption, [&] {
        std::optional<TUserAction> group;
        if (ownGroup) group.emplace(ctx);
        // The copies show the value before Apply runs, so every frame agrees even when Apply
        // returns early, for instance with nothing selected.
        ctx.Frames.ApplyStates(TextTwinStates(property, value));
        property.Apply(ctx, value);
    });
}

TFrameStates WithTextTwins(TFrameStates states)
{
    // Looks a name up among all states, including those this call has already added.
    const auto named = [&states](N name) {
        return std::find_if(states.begin(), states.end(),
                            [name](const TFrameState& s) { return s.Name == name; });
    };
    // Only the states passed in are searched for a value; copies added for one property are never
    // read as the source of another.
    const size_t synced = states.size();
    for (const TTextProperty& property : kProperties) {
        // The first copy the synchronisation gave a value or a check.
        std::optional<QVariant> value;
        for (size_t i = 0; i < synced && !value; ++i) {
            const TFrameState& state = states[i];
            const bool ofProperty =
                std::any_of(property.Twins.begin(), property.Twins.end(),
                            [&](const TTextTwin& twin) { return twin.Name == state.Name; });
            if (!ofProperty) continue;
            // Within one state a check wins over a value, and the first state of the property that
            // has either gives the value for all its missing copies.
            if (state.Checked)
                value = QVariant(*state.Checked);
            else if (state.Value.isValid())
                value = state.Value;
        }
        if (!value) continue;
        // Given only cmbFontSize with "12", AdvComboBoxFontSize and AdvComboBoxFontSize111 get
        // "12" and XiTrackBar1 and tbarTextscale get 12 from toInt. Copies already present keep
        // their own states, and mirrors and edits are not added.
        for (const TTextTwin& twin : property.Twins) {
            if (named(twin.Name) != states.end()) continue;
            if (auto state = Shown(twin.Name, twin.Widget, *value)) states.push_back(std::move(*state));
        }
    }
    // The states passed in come first, in their order, followed by the added ones.
    return states;
}

// A comma counts as the decimal mark, and parsing uses the C locale, so the result does not depend
// on the system's locale. Empty, unparsable, infinite or NaN text gives nothing.
std::optional<int> FontSizeOfText(const QString& text)
{
    QString number = text.trimmed();
    if (number.isEmpty()) return std::nullopt;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    // Clamping before rounding keeps huge input such as 1e300 inside what the int64_t can hold,
    // and the second clamp lifts everything below 1 to 1. "97" gives 96, "2,0" gives 2, and "-5"
    // becomes -1 and then 1.
    const int64_t rounded = RoundHalfEven(std::clamp(value, -1.0, static_cast<double>(kLargestFont)));
    return static_cast<int>(std::clamp<int64_t>(rounded, 1, kLargestFont));
}

void toggleFontStyle(TEditorContext& ctx, int styleIndex, bool down)
{
    // While the controls are being set from the model, nothing happens, so showing a style does
    // not write it back; an index outside fsBold through fsStrikeOut and an empty selection do
    // nothing too.
    if (ctx.State.UpdatingControls || styleIndex < fsBold || styleIndex > fsStrikeOut) return;
    const std::vector<TdtpShape*> shapes = SelectedShapes(ctx.FDocument);
    if (shapes.empty()) return;
    const TFontStyles bit = FontStyleBit(static_cast<TFontStyle>(styleIndex));
    // One batch spans all the selected shapes; shapes that are not TdtpTextBaseShape are passed
    // over.
    const TSelectionBatch batch(ctx);
    for (TdtpShape* shape : shapes)
        if (auto* text = dynamic_cast<TdtpTextBaseShape*>(shape)) {
            const TFontStyles style = text->GetFontStyle();
            // Only the one bit changes: clearing italic on a bold italic text leaves it bold.
            text->SetFontStyle(down ? static_cast<TFontStyles>(style | bit)
                                    : static_cast<TFontStyles>(style & ~bit));
        }
}

void SetSelectionCircleAngle(TEditorContext& ctx, int angle)
{
    if (ctx.State.UpdatingControls) return;
    const std::vector<TdtpShape*> shapes = SelectedShapes(ctx.FDocument);
    if (shapes.empty()) return;
    // syncOff holds SelectionSyncOn at false while the angles change. Only shapes of exactly
    // TdtpCurvedText change, not classes derived from it. A control angle of 180 sets a curve
    // angle of 90, and -360 sets -180.
    const TFlagHold syncOff(ctx.State.SelectionSyncOn, false);
    // The control shows the angle of the arc the text runs on; the shape keeps half of it.
    for (TdtpShape* shape : shapes)
        if (IsExactly<TdtpCurvedText>(shape))
            static_cast<TdtpCurvedText*>(shape)->SetCurveAngle(static_cast<float>(angle) / 2);
}

void ReplaceSelectionText(TEditorContext& ctx, const QString& caption)
{
    // Whitespace around the caption is trimmed and the text goes on as UTF-16, so an all-blank
    // caption arrives as empty text.
    SetSelectionText(ctx, caption.trimmed().toStdU16String());
}
