/*
 * Builds every copy of the object, line, shape and colour properties across the legacy panels, the
 * ribbon bars, the containers and the right-hand dock, all driven by one constant table. Each
 * TProperty row names its kind of control, its caption, the selection command it runs and the
 * frames that hold a copy; BuildObjectPanels walks the table in order and BuildTwin makes one
 * control per copy, placing it through TFrameCells. A user action on any copy goes through Run,
 * which first pushes the new value to every copy and mirror through the frame states and then
 * calls the property's Apply. ObjectPanelsNames lists the control and edit names the build
 * creates.
 */
#include "editor/panels/ObjectPanels.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

#include "editor/QtStrings.h"
#include "editor/models/ColorPalettes.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/EditCommands.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/unitLibSelection.h"
#include "editor/panels/ColorButton.h"
#include "editor/panels/DialEdit.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"
#include "editor/panels/SliderEdit.h"
#include "editor/panels/SliderMoves.h"
#include "engine/dtpDocument.h"

namespace {

using N = std::string_view;

// What kind of control every copy of a property is.
enum class TKind : uint8_t { Slider, Dial, Check, Flip, Color, Arrow, Button, Spin };

// One copy of a property: its control, the frame it sits in and, for a slider or dial, its number edit.
struct TTwin {
    // The object name given to the control this copy creates.
    N Name;
    // The name of the frame the copy's cell goes into; TFrameCells::Cell picks the placement from
    // it.
    N Frame;
    // The object name of the number edit beside a slider or dial; left empty, a slider gets no
    // edit.
    N Edit = {};
};

using TApply = void (*)(TEditorContext&, int value);

// One row of kProperties: a value the selection takes, shown by one or more copies built from
// Twins.
struct TProperty {
    // Chooses both the control BuildTwin creates and how TwinStates writes the value to each copy.
    TKind Kind;
    // Shown as the label of the cell, or as the text of a check box or button, and passed to
    // Guarded with each action.
    const char* Caption;
    // Called by Run after the copies are updated; the int is the slider position, check state,
    // colour or list index.
    TApply Apply;
    // Every entry here gets its own control; the order is the order the cells are placed in each
    // frame.
    std::span<const TTwin> Twins;
    // The slider's own range, and the range of the numbers its edit takes.
    int Min = 0;
    // Only sliders use Min and Max; dials and the other kinds leave them at zero.
    int Max = 0;
    // EditMin and EditMax go to the TSliderEdit of a slider or dial and may differ from the
    // slider's own range.
    int EditMin = 0;
    // For example Edges: its slider runs 5..100 while its edit takes 1..100.
    int EditMax = 0;
    // Controls of other panels that show the same value.
    std::span<const N> Mirrors = {};
    // A button that runs this command of the window instead.
    N Action = {};
};

// ---- What each property does ------------------------------------------------------------------------------

TColor ModelColor(int rgb)
{
    // Splits a 0xRRGGBB number into its bytes: 0x336699 gives red 0x33, green 0x66, blue 0x99; the
    // casts drop the higher bits.
    return RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// Reads the value a named control shows through the frame states, as an int.
int Number(TEditorContext& ctx, N name)
{
    // Any control name known to ctx.Frames works here, including the ribbon star sliders that
    // ApplyStar reads.
    return ctx.Frames.Value(name).toInt();
}

// The star takes its three numbers together; the ribbon's sliders hold them (each twin shows the same).
void ApplyStar(TEditorContext& ctx, int)
{
    // Reads the three ribbon twins rather than the value passed in; this works for a change on any
    // copy only because Run applies the new value to every twin first.
    SetSelectionStar(ctx, Number(ctx, ctl::XtbStarEdgeUnit),
                     static_cast<float>(Number(ctx, ctl::XTBstarouterUnit)),
                     static_cast<float>(Number(ctx, ctl::XTBStarInnnerUnit)));
}

// The value is ignored: each click toggles, so the check box state only follows through
// TwinStates.
void ApplyPreserveAspect(TEditorContext& ctx, int)
{
    ToggleSelectionPreserveAspect(ctx);
}
// Flips ignore the value; the checkable button's state reaches the other copies only through
// TwinStates.
void ApplyFlipH(TEditorContext& ctx, int)
{
    FlipSelectionHorizontal(ctx);
}
void ApplyFlipV(TEditorContext& ctx, int)
{
    FlipSelectionVertical(ctx);
}
// The int comes from a colour button as 0xRRGGBB, with the alpha byte already masked off.
void ApplyObjectColor(TEditorContext& ctx, int rgb)
{
    SetSelectionColor(ctx, ModelColor(rgb));
}
void ApplyOutlineColor(TEditorContext& ctx, int rgb)
{
    SetSelectionOutlineColor(ctx, ModelColor(rgb));
}
void ApplyFillColor(TEditorContext& ctx, int rgb)
{
    SetSelectionFillColor(ctx, ModelColor(rgb));
}
// Any nonzero value means on; check boxes pass 1 or 0.
void ApplyUseOutline(TEditorContext& ctx, int on)
{
    SetSelectionUseOutline(ctx, on != 0);
}
void ApplyUseFill(TEditorContext& ctx, int on)
{
    SetSelectionUseFill(ctx, on != 0);
}
// Left and Top both land here and ignore the value; ApplySpinPosition is given only the context.
void ApplySpin(TEditorContext& ctx, int)
{
    ApplySpinPosition(ctx);
}
// The clipboard duplicate on the shape ribbon, kept apart from the menu duplicate that runs a
// window command.
void ApplyDuplicate(TEditorContext& ctx, int)
{
    DuplicateSelectionByClipboard(ctx);
}
void ApplyDelete(TEditorContext& ctx, int)
{
    DeleteSelectedShapes(ctx);
}
// Opens the palettes for the legacy object colour button; the value is not used.
void ApplyPalettes(TEditorContext& ctx, int)
{
    OpenColorPalettes(ctx, kTargetMono, ctl::CcoObjectColor);
}
// The Apply of a row whose button triggers a window command instead, so Run is never reached from
// that button.
void ApplyNothing(TEditorContext&, int) {}

// ---- The table ----

namespace f = frames;

// Opacity copies: the legacy object panel, two ribbon bars and a container, each with its own
// number edit.
constexpr TTwin kOpacity[] = {{ctl::tbarOpacity, ctl::panelToolObject, ctl::txtObjectOpacity},
                              {ctl::XTBObjectOpacity, f::AdvFormatObject, ctl::txtObjectOpacityValue},
                              {ctl::XTBShapesOpacity, f::AdvFormatShape, ctl::txtShapesOpacityValue},
                              {ctl::XTBAdvTPOpacity, f::ContainerOpacity, ctl::txtAdvTPOpacityValue}};
// Rotation copies are dials, each with an edit that takes 0..360.
constexpr TTwin kRotation[] = {{ctl::dialRotateObject, ctl::panelToolObject, ctl::txtObjectAngle},
                               {ctl::dialNewRotateObject, f::AdvFormatObject, ctl::txtRotateobjectValue},
                               {ctl::RadioDialAdvToolPanel, f::ContainerRotate, ctl::txtAdvTPRotateValue}};
// Mirrors only receive the value through TwinStates; BuildTwin creates nothing for them.
constexpr N kRotationMirrors[] = {ctl::dialTextNormalNewRotate};
// Width and height share one size range; their sliders start at 1 while their edits accept 0.
constexpr TTwin kWidth[] = {{ctl::tbarScaleWidth, ctl::panelToolObject, ctl::txtObjectScaleWidth},
                            {ctl::XTBObjectWidth, f::AdvFormatObject, ctl::txtObjectWidthvalue},
                            {ctl::XTBShapesWidth, f::AdvFormatShape, ctl::TxtShapesWidthValue}};
constexpr TTwin kHeight[] = {{ctl::tbarScaleHeight, ctl::panelToolObject, ctl::txtObjectScaleHeight},
                             {ctl::XTBObjectHeight, f::AdvFormatObject, ctl::txtObjectHeightValue},
                             {ctl::XTBShapesHeight, f::AdvFormatShape, ctl::TxtShapesHeightValue}};
// Check copies carry no edit; BuildTwin shows the caption as the check box text.
constexpr TTwin kAspect[] = {{ctl::chkPreserveAspect, ctl::panelToolObject},
                             {ctl::CbpreserveAspect, f::ContainerpreAsRatio},
                             {ctl::CbAspectRatioShapes, f::AdvFormatShape}};
// Each flip has three copies plus a mirror, all receiving the checked state after a click.
constexpr TTwin kFlipH[] = {{ctl::btnObjectFlipH, ctl::panelToolObject},
                            {ctl::AdvGlowButton26, f::AdvFormatObject},
                            {ctl::AdvGlowButton1, f::Containerfilp}};
constexpr N kFlipHMirrors[] = {ctl::tbtnHorizondalFlip};
constexpr TTwin kFlipV[] = {{ctl::btnObjectFlipV, ctl::panelToolObject},
                            {ctl::AdvGlowButton27, f::AdvFormatObject},
                            {ctl::AdvGlowButton2, f::Containerfilp}};
constexpr N kFlipVMirrors[] = {ctl::tbtnVerticalFlip};
// This duplicate runs the window's duplicate command through its Action rather than an Apply
// function.
constexpr TTwin kDuplicateByMenu[] = {{ctl::btnObjectDuplicate, ctl::panelToolObject},
                                      {ctl::AdvGlowButton11, f::ContainerDuplicate}};
// A single copy on the shape ribbon that duplicates through the clipboard.
constexpr TTwin kDuplicateByClipboard[] = {{ctl::AdvGlowButton7, f::AdvFormatShape}};
constexpr TTwin kDelete[] = {{ctl::btnObjectDelete, ctl::panelToolObject},
                             {ctl::AdvGlowButton12, f::ContainerDuplicate},
                             {ctl::AdvGlowButton8, f::AdvFormatShape}};
// The object colour has one copy only, on the legacy object panel.
constexpr TTwin kObjectColor[] = {{ctl::CcoObjectColor, ctl::panelToolObject}};
constexpr TTwin kPalettes[] = {{ctl::AdvGlowButton32, f::ContainerAdvpale}};
// Line and arrow copies live on the legacy line panel and one container.
constexpr TTwin kLineWidth[] = {{ctl::tbarLinewidth, ctl::panelLineShape, ctl::txtLineWidth},
                                {ctl::XTBlinewidth, f::ContainerLine, ctl::txtLineWidthValue}};
// Arrow style combo boxes take their items from kArrowStyles, so the index passed on is the
// style's place in that list.
constexpr TTwin kArrow1Style[] = {{ctl::cmbArrow1, ctl::panelLineShape}, {ctl::CbArrowOne, f::ContainerLine}};
constexpr TTwin kArrow1Width[] = {{ctl::tbarArrow1Width, ctl::panelLineShape, ctl::txtArrow1Width},
                                  {ctl::XTBArrowOneWidth, f::ContainerLine, ctl::txtArrowOneWValue}};
constexpr TTwin kArrow1Length[] = {{ctl::tbarArrow1Length, ctl::panelLineShape, ctl::txtArrow1Length},
                                   {ctl::XTBArrowOneLenght, f::ContainerLine, ctl::txtArrowOneLValue}};
constexpr TTwin kArrow2Style[] = {{ctl::cmbArrow2, ctl::panelLineShape}, {ctl::CbArrowtwo, f::ContainerLine}};
constexpr TTwin kArrow2Width[] = {{ctl::tbarArrow2Width, ctl::panelLineShape, ctl::txtArrow2width},
                                  {ctl::XTBArrowTwoWidth, f::ContainerLine, ctl::txtArrowTwoWValue}};
constexpr TTwin kArrow2Length[] = {{ctl::tbarArrow2Length, ctl::panelLineShape, ctl::txtArrow2Length},
                                   {ctl::XTBArrowTwoLength, f::ContainerLine, ctl::txtArrowTwoLValue}};
// Rounded rectangle corner copies: legacy panel and the rect container.
constexpr TTwin kCornerWidth[] = {
    {ctl::tbarRentangleCornerWidth, ctl::panelRoundRentangle, ctl::txtRentangleCornerWidth},
    {ctl::XTBCornerWidth, f::ContainerRect, ctl::txtCornerWidthVAlue}};
constexpr TTwin kCornerHeight[] = {
    {ctl::tbarRentangleCornerHeight, ctl::panelRoundRentangle, ctl::txtRentangleCornerHeight},
    {ctl::XTBCornerHeight, f::ContainerRect, ctl::TxtCornerHeightValue}};
// The second twin of each star row is the control ApplyStar reads back.
constexpr TTwin kStarEdges[] = {{ctl::tbarCornerCount, ctl::panelStar, ctl::txtCornerCount},
                                {ctl::XtbStarEdgeUnit, f::ContainerStar, ctl::txtEdgeunitvalue}};
constexpr TTwin kStarOuter[] = {{ctl::tbarCornerX, ctl::panelStar, ctl::txtCornerX},
                                {ctl::XTBstarouterUnit, f::ContainerStar, ctl::TxtStarOutervalue}};
constexpr TTwin kStarInner[] = {{ctl::tbarCornerY, ctl::panelStar, ctl::txtCornerY},
                                {ctl::XTBStarInnnerUnit, f::ContainerStar, ctl::txtInnerUnitValue}};
// Outline and fill each have four copies; only the legacy check boxes also enable controls,
// through kEnabledByCheck.
constexpr TTwin kUseOutline[] = {{ctl::chkUseOutline, ctl::panelPolygonColor},
                                 {ctl::CbAdvTpolyOut, f::ContainerPolOutLine},
                                 {ctl::CbShapesOutline, f::AdvFormatShape},
                                 {ctl::CbOutLine, f::AdvToolBarSolid2}};
constexpr TTwin kOutlineColor[] = {{ctl::cpbOutlineColor, ctl::panelPolygonColor},
                                   {ctl::cpbAdvTOutCol, f::ContainerPolOutLine},
                                   {ctl::CpbshapesOutlineColor, f::AdvFormatShape},
                                   {ctl::CcbOutlineColor, f::AdvToolBarSolid2}};
// The shape ribbon's outline width has no number edit, so its slider stands alone.
constexpr TTwin kOutlineWidth[] = {{ctl::tbarOutlineWidth, ctl::panelPolygonColor, ctl::txtOutlineWidth},
                                   {ctl::XTBAdvTwidth, f::ContainerPolOutLine, ctl::txtAdvTWidthV},
                                   {ctl::XTBShapesOutlineWidth, f::AdvFormatShape},
                                   {ctl::XTROutlineWidth, f::AdvToolBarSolid2, ctl::TxtOutLineWidthValue}};
constexpr TTwin kUseFill[] = {{ctl::chkUseFill, ctl::panelPolygonColor},
                              {ctl::cbAdvTPolFill, f::containerPolFill},
                              {ctl::CbShapesFillColor, f::AdvFormatShape},
                              {ctl::cbfill, f::AdvToolBarSolid2}};
constexpr TTwin kFillColor[] = {{ctl::cpbFillColor, ctl::panelPolygonColor},
                                {ctl::cpbAdvPolFillCol, f::containerPolFill},
                                {ctl::CpbshapesFillColor, f::AdvFormatShape},
                                {ctl::CcbFillColor, f::AdvToolBarSolid2}};
constexpr TTwin kFillOpacity[] = {{ctl::tbarFillOpacity, ctl::panelPolygonColor, ctl::txtFillOpacity},
                                  {ctl::XTBPolFillOpac, f::containerPolFill, ctl::txtAdvTOpacValue},
                                  {ctl::XTBShapesfillOpacity, f::AdvFormatShape},
                                  {ctl::XTRFillOpacity, f::AdvToolBarSolid2, ctl::txtFillOpacityValue}};
// Position and size spin boxes, one each, all on the right-hand dock.
constexpr TTwin kSpinLeft[] = {{ctl::spinAlLeft, f::DockPanelRight2}};
constexpr TTwin kSpinTop[] = {{ctl::spinAlTop, f::DockPanelRight2}};
constexpr TTwin kSpinWidth[] = {{ctl::spinAlWidth, f::DockPanelRight2}};
constexpr TTwin kSpinHeight[] = {{ctl::spinAlHeight, f::DockPanelRight2}};

// A full byte of opacity; also the top of the fill opacity range.
constexpr int kOpaque = 255;
// The top of the size, arrow and corner ranges.
constexpr int kSizeMax = 200;
// The top of the line and outline width ranges.
constexpr int kLineMax = 25;
// The top of the star's outer and inner ranges.
constexpr int kStarMax = 1000;

using K = TKind;
// The table; BuildObjectPanels walks it in this order, so each frame's cells appear in the order
// their rows are listed here.
const TProperty kProperties[] = {
    {K::Slider, "Opacity", applyOpacity, kOpacity, 0, kOpaque, 0, kOpaque},
    {K::Dial, "Rotate", SetSelectionRotation, kRotation, 0, 360, 0, 360, kRotationMirrors},
    {K::Slider, "Width", ApplySelectionWidth, kWidth, 1, kSizeMax, 0, kSizeMax},
    {K::Slider, "Height", ApplySelectionHeight, kHeight, 1, kSizeMax, 0, kSizeMax},
    {K::Check, "Preserve Aspect Ratio", ApplyPreserveAspect, kAspect},
    {K::Flip, "Flip Horizontal", ApplyFlipH, kFlipH, 0, 0, 0, 0, kFlipHMirrors},
    {K::Flip, "Flip Vertical", ApplyFlipV, kFlipV, 0, 0, 0, 0, kFlipVMirrors},
    {K::Button, "Duplicate", ApplyNothing, kDuplicateByMenu, 0, 0, 0, 0, {}, cmd::mnuDuplicate},
    {K::Button, "Duplicate", ApplyDuplicate, kDuplicateByClipboard},
    {K::Button, "Delete", ApplyDelete, kDelete},
    {K::Color, "Color", ApplyObjectColor, kObjectColor},
    {K::Button, "Advanced  Palettes", ApplyPalettes, kPalettes},
    {K::Slider, "Line Width", SetSelectionLineWidth, kLineWidth, 0, kLineMax, 0, kLineMax},
    {K::Arrow, "Arrow 1", SetSelectionArrow1Style, kArrow1Style},
    {K::Slider, "Arrow 1 Width", SetSelectionArrow1Width, kArrow1Width, 0, kSizeMax, 0, kSizeMax},
    {K::Slider, "Arrow 1 Length", SetSelectionArrow1Length, kArrow1Length, 0, kSizeMax, 0, kSizeMax},
    {K::Arrow, "Arrow 2", SetSelectionArrow2Style, kArrow2Style},
    {K::Slider, "Arrow 2 Width", SetSelectionArrow2Width, kArrow2Width, 0, kSizeMax, 0, kSizeMax},
    {K::Slider, "Arrow 2 Length", SetSelectionArrow2Length, kArrow2Length, 0, kSizeMax, 0, kSizeMax},
    {K::Slider, "Corner Width", SetSelectionCornerWidth, kCornerWidth, 0, kSizeMax, 0, kSizeMax},
    {K::Slider, "Corner Height", SetSelectionCornerHeight, kCornerHeight, 0, kSizeMax, 0, kSizeMax},
    {K::Slider, "Edges", ApplyStar, kStarEdges, 5, 100, 1, 100},
    {K::Slider, "Outer", ApplyStar, kStarOuter, 1, kStarMax, 1, kStarMax},
    {K::Slider, "Inner", ApplyStar, kStarInner, 1, kStarMax, 1, kStarMax},
    {K::Check, "Outline", ApplyUseOutline, kUseOutline},
    {K::Color, "Outline Color", ApplyOutlineColor, kOutlineColor},
    {K::Slider, "Outline Width", SetSelectionOutlineWidth, kOutlineWidth, 0, kLineMax, 0, kLineMax},
    {K::Check, "Fill", ApplyUseFill, kUseFill},
    {K::Color, "Fill Color", ApplyFillColor, kFillColor},
    {K::Slider, "Fill Opacity", SetSelectionFillAlpha, kFillOpacity, 0, kOpaque, 0, kOpaque},
    {K::Spin, "Left", ApplySpin, kSpinLeft},
    {K::Spin, "Top", ApplySpin, kSpinTop},
    {K::Spin, "Width", ApplySelectionWidth, kSpinWidth},
    {K::Spin, "Height", ApplySelectionHeight, kSpinHeight},
};

// The legacy check boxes that enable their panel's colour, slider and edit.
struct TEnabledByCheck {
    // The check box whose click sets the enabled state of the three controls.
    N Check;
    // Always three names: the colour button, the slider and its edit of the same panel.
    N Controls[3];
};
// Only the two legacy check boxes are listed; clicks on their other copies change no enabled
// state.
constexpr TEnabledByCheck kEnabledByCheck[] = {
    {ctl::chkUseOutline, {ctl::cpbOutlineColor, ctl::tbarOutlineWidth, ctl::txtOutlineWidth}},
    {ctl::chkUseFill, {ctl::cpbFillColor, ctl::tbarFillOpacity, ctl::txtFillOpacity}}};

// The combo box index a user picks is the position in this list, and that index is what the arrow
// style commands receive.
constexpr const char* kArrowStyles[] = {"NoArrow", "Arrow", "OpenArrow", "StealthArrow", "Diamond", "Oval"};

// True for the five legacy panel frames; BuildTwin passes the opposite to each TSliderEdit it
// makes.
bool IsLegacyPanel(N frame)
{
    // A linear scan over the five names; any other frame is not legacy.
    for (N panel : {ctl::panelToolObject, ctl::panelLineShape, ctl::panelRoundRentangle, ctl::panelStar,
                    ctl::panelPolygonColor})
        if (frame == panel) return true;
    // Ribbon bars, containers and the right-hand dock all end here.
    return false;
}

// ---- Running a user action ----

// The value every copy of the property shows: the sliders' number, the colour buttons' colour, the boxes'
// and flips' check.
TFrameStates TwinStates(const TProperty& property, int value)
{
    // One state per copy and per mirror, in table order, so every control shows the same value.
    TFrameStates states;
    // Builds and adds the state of one control name; buttons add nothing and leave the list
    // shorter.
    const auto add = [&](N name) {
        // Each state starts with only its name set; the switch fills in the one field that kind of
        // control shows.
        TFrameState state{.Name = std::string(name)};
        switch (property.Kind) {
            // Checks and flips show a checked state: any nonzero value checks them.
            case TKind::Check:
            case TKind::Flip:
                state.Checked = value != 0;
                break;
            // Colours go in as an unsigned number, the 0xRRGGBB the colour button produced.
            case TKind::Color:
                state.Value = QVariant::fromValue<uint>(static_cast<uint>(value));
                break;
            // A button shows no value, so no state is pushed for its copies.
            case TKind::Button:
                return;
            // Sliders, dials, spin boxes and arrow lists take the number as their value.
            default:
                state.Value = value;
        }
        states.push_back(std::move(state));
    };
    // Twins come first, then mirrors; both take the same state.
    for (const TTwin& twin : property.Twins) add(twin.Name);
    for (N mirror : property.Mirrors) add(mirror);
    return states;
}

// One user action: the copies show the value silently first (the star reads its numbers from them), then
// the selection takes it, all in one undo group unless a drag holds one open.
void Run(TEditorContext& ctx, const TProperty& property, int value, bool ownGroup)
{
    // Guarded gets the caption as the label of this action.
    Guarded(property.Caption, [&] {
        // The undo group lives only for this lambda; when a drag already holds one open, no group
        // is made and the change joins that one.
        std::optional<TUserAction> group;
        if (ownGroup) group.emplace(ctx);
        // The copies must show the value before Apply, since ApplyStar reads its three numbers
        // back from the ribbon twins.
        ctx.Frames.ApplyStates(TwinStates(property, value));
        // The selection takes the value last, after all copies already show it.
        property.Apply(ctx, value);
    });
}

// ---- Building ----

// Where the copies of one frame go: a ribbon bar's controls fill a grid three rows high, a container or
// panel stacks them.
class TFrameCells {
public:
    // Keeps the site for the frame lookups and the ribbon grids made so far.
    explicit TFrameCells(TPanelSite& site) : FSite(site) {}

    // Creates one cell, a row with an optional label, in the named frame, and returns it for
    // BuildTwin to fill.
    QWidget& Cell(N frameName, const char* caption)
    {
        // The frame must already exist on the site; FrameOf finds it by name.
        QWidget& frame = FrameOf<QWidget>(FSite, frameName);
        auto* cell = new QWidget(&frame);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(2, 1, 2, 1);
        row->setSpacing(3);
        // An empty caption, as buttons, flips and checks pass, gives a cell with no label.
        if (caption != nullptr && *caption != '\0')
            row->addWidget(new QLabel(QString::fromLatin1(caption), cell));
        // Ribbon bars lay their cells out column by column, three to a column.
        if (auto* bar = qobject_cast<TRibbonToolBar*>(&frame)) {
            QGridLayout& grid = Grid(*bar);
            // The grid's count is the number of cells already placed in this bar.
            const int index = grid.count();
            // Row is index mod 3 and column index div 3: the fifth cell, index 4, lands in row 1
            // of column 1.
            grid.addWidget(cell, index % kRibbonRows, index / kRibbonRows);
        } else if (frameName == frames::DockPanelRight2) {
            QVBoxLayout& stack = Dock(frame);
            // Inserting before the last item keeps the trailing stretch at the bottom, below every
            // cell.
            stack.insertWidget(stack.count() - 1, cell);
        } else {
            // Any other frame stacks its cells; a frame that already has a vertical layout gets
            // the cell added to it.
            auto* stack = qobject_cast<QVBoxLayout*>(frame.layout());
            // The first cell in a frame with no vertical layout makes one with no margins or
            // spacing.
            if (stack == nullptr) {
                stack = new QVBoxLayout(&frame);
                stack->setContentsMargins(0, 0, 0, 0);
                stack->setSpacing(0);
            }
            stack->addWidget(cell);
        }
        return *cell;
    }

private:
    // The rows of every ribbon grid; a fourth cell starts the second column.
    static constexpr int kRibbonRows = 3;

    // Returns the grid of this bar, making it on the first cell of the bar.
    QGridLayout& Grid(TRibbonToolBar& bar)
    {
        // A linear search; there are as many entries as ribbon bars that hold a copy.
        for (auto& [owner, grid] : FGrids)
            if (owner == &bar) return *grid;
        // The grid sits in its own holder, added once to the bar's content.
        auto* holder = new QWidget(&bar);
        auto* grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        bar.Content()->addWidget(holder);
        // Remembered so later cells of the same bar go into the same grid.
        FGrids.emplace_back(&bar, grid);
        return *grid;
    }

    // Returns the vertical stack of the dock, making it with a single stretch on the first call.
    QVBoxLayout& Dock(QWidget& frame)
    {
        // The right-hand dock frame must be a QDockWidget for this cast.
        auto& dock = static_cast<QDockWidget&>(frame);
        // Only the first cell creates the holder; later cells find the widget already set.
        if (dock.widget() == nullptr) {
            auto* holder = new QWidget(&dock);
            auto* stack = new QVBoxLayout(holder);
            stack->addStretch(1);
            dock.setWidget(holder);
        }
        // The cells go above the stretch, in table order.
        return *static_cast<QVBoxLayout*>(dock.widget()->layout());
    }

    // The frames and context come from here.
    TPanelSite& FSite;
    // One pair per ribbon bar that holds a cell, in the order the bars were first used.
    std::vector<std::pair<TRibbonToolBar*, QGridLayout*>> FGrids;
};

// Sets a widget's object name and returns it, so a control can be made and named in one
// expression.
template <class T>
T* Named(T* widget, N name)
{
    // The object name is how the frame states and mirrors find this control later.
    widget->setObjectName(ToQString(name));
    return widget;
}

// A slider or dial: its user's actions (keys, clicks, wheel, drag moves) apply its position; a drag from
// press to release is one undo group; its edit's Enter applies what it set.
void BindSlider(TEditorContext* ctx, const TProperty* property, QAbstractSlider* slider, TSliderEdit* edit,
                bool isDial)
{
    // Each slider move is applied through Run; the ownGroup flag from BindSliderMoves decides
    // whether Run opens an undo group.
    BindSliderMoves(*ctx, *slider, [ctx, property](int position, bool ownGroup) {
        Run(*ctx, *property, position, ownGroup);
    });
    // A slider with no edit needs only its moves bound.
    if (edit == nullptr) return;
    // An edit's Enter is one action with its own undo group.
    QObject::connect(edit, &TSliderEdit::Entered, edit, [ctx, property, isDial](int position) {
        // For dials only, an Enter is dropped while controls are being updated or when nothing is
        // selected.
        if (isDial && (ctx->State.UpdatingControls || SelectedShapes(ctx->FDocument).empty())) return;
        Run(*ctx, *property, position, true);
    });
}

// Leaving a blank size edit puts the focus back: a size must be given.
class TBlankKeepsFocus : public QObject {
public:
    using QObject::QObject;

protected:
    // Watches focus-out only; every other event passes on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed only on spin boxes, so the watched object is one.
        auto* spin = static_cast<QSpinBox*>(watched);
        // A spin box left with blank text, or only spaces, keeps the focus.
        if (event->type() == QEvent::FocusOut && spin->cleanText().trimmed().isEmpty()) {
            // The focus comes back on the next turn of the event loop, after the focus change now
            // under way has finished.
            QTimer::singleShot(0, spin, [spin] { spin->setFocus(Qt::OtherFocusReason); });
            // Returning true swallows the focus-out event itself.
            return true;
        }
        return false;
    }
};

// A number box that lets a number beyond its range be typed whole and brings it to the nearest bound once it
// is committed: a plain box refuses the keystroke that leaves the range, so typing 140 into a box bounded
// at 127 silently gives 14.
class TClampingSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    // Lets a whole number outside the range stay in the box while it is typed.
    QValidator::State validate(QString& input, int& position) const override
    {
        // The plain box's verdict is kept unless it refuses a whole number.
        const QValidator::State state = QSpinBox::validate(input, position);
        // Intermediate keeps the text; the box calls fixup when the edit is committed.
        if (state == QValidator::Invalid && Typed(input)) return QValidator::Intermediate;
        return state;
    }
    // Clamps a typed number to the range: with range 0..10000, typing 12000 gives 10000 and typing
    // -5 gives 0.
    void fixup(QString& input) const override
    {
        // Text that is no whole number is left to the plain box's fixup.
        if (const std::optional<qlonglong> number = Typed(input))
            input = textFromValue(static_cast<int>(std::clamp<qlonglong>(*number, minimum(), maximum())));
        else
            QSpinBox::fixup(input);
    }

private:
    // The whole number typed, without the box's prefix and suffix; none for anything else.
    std::optional<qlonglong> Typed(const QString& input) const
    {
        // Works on a copy so validate's input is not changed.
        QString text = input;
        // The prefix is removed only when the text starts with it.
        if (text.startsWith(prefix())) text.remove(0, prefix().size());
        // An empty suffix would match any text, so it is checked first.
        if (!suffix().isEmpty() && text.endsWith(suffix())) text.chop(suffix().size());
        bool ok = false;
        // Parsed by the box's locale, after trimming spaces.
        const qlonglong number = locale().toLongLong(text.trimmed(), &ok);
        if (!ok) return std::nullopt;
        return number;
    }
};

// Creates the control of one copy in its frame's cell and connects it to Run.
void BuildTwin(TPanelSite& site, TFrameCells& cells, const TProperty& property, const TTwin& twin)
{
    // Captured by pointer in the handlers; the context and table row must outlive the controls.
    TEditorContext* ctx = &site.Context;
    const TProperty* p = &property;
    const bool legacy = IsLegacyPanel(twin.Frame);
    // These kinds show their caption on the control itself, so the cell gets no label.
    const char* caption =
        property.Kind == TKind::Button || property.Kind == TKind::Flip || property.Kind == TKind::Check
            ? ""
            : property.Caption;
    QWidget& cell = cells.Cell(twin.Frame, caption);
    // The row layout Cell gave the cell.
    QLayout& row = *cell.layout();
    switch (property.Kind) {
        // A slider with an optional edit; the edit shows what the slider shows through OnShow.
        case TKind::Slider: {
            auto* slider = Named(new TPanelSlider(&cell), twin.Name);
            // The slider takes the table's Min and Max, its edit EditMin and EditMax.
            slider->setRange(property.Min, property.Max);
            slider->setMinimumWidth(80);
            row.addWidget(slider);
            TSliderEdit* edit = nullptr;
            if (!twin.Edit.empty()) {
                edit = Named(new TSliderEdit(*slider, property.EditMin, property.EditMax, !legacy, &cell),
                             twin.Edit);
                // Keeps the edit's number in step with the slider each time the slider shows a
                // value.
                slider->OnShow = [edit](int value) { edit->ShowPosition(value); };
                row.addWidget(edit);
            }
            BindSlider(ctx, p, slider, edit, false);
            break;
        }
        // A dial always gets an edit, attached to it; its row therefore must name one.
        case TKind::Dial: {
            auto* dial = Named(new TDialEdit(&cell), twin.Name);
            row.addWidget(dial);
            auto* edit =
                Named(new TSliderEdit(*dial, property.EditMin, property.EditMax, !legacy, &cell), twin.Edit);
            dial->Attach(*edit);
            row.addWidget(edit);
            // The dial's handlers carry isDial true, so its Enter is dropped with nothing
            // selected.
            BindSlider(ctx, p, dial, edit, true);
            break;
        }
        case TKind::Check: {
            auto* box = Named(new QCheckBox(QString::fromLatin1(property.Caption), &cell), twin.Name);
            row.addWidget(box);
            // The twin is copied into the handler, so its name stays valid for the rule lookup.
            QObject::connect(box, &QCheckBox::clicked, box, [ctx, p, twin](bool checked) {
                // A checked box passes 1, an unchecked one 0.
                Run(*ctx, *p, checked ? 1 : 0, true);
                for (const TEnabledByCheck& rule : kEnabledByCheck) {
                    // Only a check named in kEnabledByCheck goes further; the others stop after
                    // Run.
                    if (rule.Check != twin.Name) continue;
                    TFrameStates states;
                    for (N control : rule.Controls)
                        states.push_back({.Name = std::string(control), .Enabled = checked});
                    ctx->Frames.ApplyStates(states);
                }
            });
            break;
        }
        // Flips and buttons share one tool button; only flips can stay pressed.
        case TKind::Flip:
        case TKind::Button: {
            auto* button = Named(new QToolButton(&cell), twin.Name);
            button->setText(QString::fromLatin1(property.Caption));
            button->setCheckable(property.Kind == TKind::Flip);
            row.addWidget(button);
            // A row with an Action triggers that window command; Run and the row's Apply are not
            // called.
            if (!property.Action.empty()) {
                // The action must exist on the site under that name.
                QAction* action = &FrameOf<QAction>(site, property.Action);
                QObject::connect(button, &QToolButton::clicked, action, [action] { action->trigger(); });
            } else {
                // A plain button passes 0, as it is not checkable; a flip passes its new checked
                // state.
                QObject::connect(button, &QToolButton::clicked, button,
                                 [ctx, p](bool checked) { Run(*ctx, *p, checked ? 1 : 0, true); });
            }
            break;
        }
        case TKind::Color: {
            auto* button = Named(new TColorButton(&cell), twin.Name);
            button->setFixedSize(36, 24);
            row.addWidget(button);
            QObject::connect(button, &TColorButton::ColorPicked, button, [ctx, p](const QColor& color) {
                // Masking drops the alpha byte, leaving 0xRRGGBB for ModelColor and the colour
                // copies.
                Run(*ctx, *p, static_cast<int>(color.rgb() & 0xFFFFFFu), true);
            });
            break;
        }
        case TKind::Arrow: {
            auto* box = Named(new QComboBox(&cell), twin.Name);
            for (const char* style : kArrowStyles) box->addItem(QString::fromLatin1(style));
            row.addWidget(box);
            // activated fires on user choice only, so setting the box through the frame states
            // does not run the action again.
            QObject::connect(box, &QComboBox::activated, box,
                             [ctx, p](int index) { Run(*ctx, *p, index, true); });
            break;
        }
        case TKind::Spin: {
            // Every spin box takes 0..10000 and clamps numbers typed beyond it.
            auto* spin = Named(new TClampingSpinBox(&cell), twin.Name);
            // A number applies when it is committed (Enter, leaving, the arrows), not at each digit typed.
            spin->setKeyboardTracking(false);
            // The range is the same for position and size.
            spin->setRange(0, 10000);
            // Only the size boxes refuse to be left blank.
            if (twin.Name == ctl::spinAlWidth || twin.Name == ctl::spinAlHeight)
                spin->installEventFilter(new TBlankKeepsFocus(spin));
            row.addWidget(spin);
            // With keyboard tracking off, the value is applied once per commit.
            QObject::connect(spin, &QSpinBox::valueChanged, spin,
                             [ctx, p](int value) { Run(*ctx, *p, value, true); });
            break;
        }
    }
}

// Lists the control and edit names of every copy, in table order; mirrors are not listed, as they
// are built elsewhere.
std::vector<std::string_view> AllNames()
{
    std::vector<std::string_view> names;
    // A twin adds two names when it has an edit, one otherwise.
    for (const TProperty& property : kProperties)
        for (const TTwin& twin : property.Twins) {
            names.push_back(twin.Name);
            if (!twin.Edit.empty()) names.push_back(twin.Edit);
        }
    return names;
}

}  // namespace

// Builds every copy of every property; the frames named in the table must exist on the site before
// this runs.
void BuildObjectPanels(TPanelSite& site)
{
    // One TFrameCells for the whole build, so each ribbon grid is made once and filled in table
    // order.
    TFrameCells cells(site);
    for (const TProperty& property : kProperties)
        for (const TTwin& twin : property.Twins) BuildTwin(site, cells, property, twin);
}

// The names are gathered once, on the first call, and kept for the life of the program.
std::span<const std::string_view> ObjectPanelsNames()
{
    static const std::vector<std::string_view> names = AllNames();
    return names;
}
