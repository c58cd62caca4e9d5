/*
 * Implements the view commands, which change the zoom, helper method, ruler unit or canvas
 * transparency on the document held in ctx.FDocument and then push matching states to the controls
 * through ctx.Frames.ApplyStates. Each zoom change ends in refreshZoomControls or FitDone, which
 * enable the zoom commands and write the document's zoom into both zoom boxes. The two canvas
 * boxes share their routines with SetCanvasBoxes, which replays them in click order and then
 * restores the document's modified flag. Ruler units go through a name table so that names map to
 * units and back, and the wheel's leftover delta is kept in TEditorState between calls.
 */
#include "editor/commands/ViewCommands.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/frame/unitLib.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/Rounding.h"
#include "platform/TextValues.h"

namespace {

using N = std::string_view;

// The zoom range in percent: the zoom buttons stop at these bounds, and typed values outside them
// are replaced or ignored.
constexpr double kMinZoom = 10;
constexpr double kMaxZoom = 1000;
// One notch of a mouse wheel; touchpads send parts of it.
constexpr int kWheelNotch = 120;

// Each command has a menu item and a tool button, and both are enabled or disabled together.
constexpr N kZoomInCommands[] = {cmd::mnuZoomIn, cmd::tbtnZoomIn};
constexpr N kZoomOutCommands[] = {cmd::mnuZoomOut, cmd::tbtnZoomOut};
constexpr N kFitCommands[] = {cmd::mnuZoomWidth, cmd::tbtnZoomWidth, cmd::mnuZoomPage, cmd::tbtnZoomPage};

// The items of the ribbon's zoom box, as fillZoomList sets them.
constexpr N kZoomList[] = {"10%",  "25%",  "50%",  "75%",  "100%", "125%",
                           "150%", "200%", "400%", "800%", "1000%"};

// Parallel to kViewMenuCaptions: the caption at index i shows the dock at index i, so both arrays
// must keep the same order and length.
constexpr N kViewMenuDocks[] = {frames::DockpanelLeft2,  frames::DockPanelLeft3,  frames::dockpanelLeft1,
                                frames::DockPanelRight2, frames::DockPanelRight1, frames::dockPanelRight3};
constexpr N kViewMenuCaptions[] = {"Object",    "Taglines", "Concept && Info",
                                   "Alignment", "Layers",   "Advanced Tools"};
constexpr N kWidthLimitedDocks[] = {frames::dockPanelRight3, frames::DockPanelRight2,
                                    frames::DockPanelRight1};

// Appends one state per name and never clears states, so several calls can build one batch for a
// single ApplyStates.
void EnableCommands(TFrameStates& states, std::span<const N> names, bool enabled)
{
    for (N name : names) states.push_back({.Name = std::string(name), .Enabled = enabled});
}

// The number a zoom box's text stands for: blanks and every "%" dropped; none for no number.
std::optional<double> ZoomTextValue(const std::string& text)
{
    // Example: " 250% " is trimmed to "250%", then "%" is removed to give "250", which converts to
    // 250.
    std::string digits(TrimBlanks(text));
    std::erase(digits, '%');
    double value = 0;
    // A text of only blanks and "%" is empty after this trim, so it yields no value instead of
    // reaching the conversion.
    if (TrimBlanks(digits).empty() || !TryTextToFloat(digits, value)) return std::nullopt;
    return value;
}

void SetZoom(TEditorContext& ctx, double percent)
{
    // The document stores the zoom as a float; the controls are refreshed from the stored value.
    ctx.FDocument.SetZoomPercent(static_cast<float>(percent));
    refreshZoomControls(ctx);
}

void FitDone(TEditorContext& ctx)
{
    // After a fit, Zoom In and Zoom Out are both enabled without checking the fitted zoom against
    // 10..1000, and the fit commands are left as they were.
    TFrameStates states;
    EnableCommands(states, kZoomInCommands, true);
    EnableCommands(states, kZoomOutCommands, true);
    ctx.Frames.ApplyStates(states);
    SetZoomBoxes(ctx, ZoomText(ctx.FDocument.ZoomPercent()));
}

// The background is set on the Canvas Setup page of the preferences.
void mnuCanvasBackgroundClick(TEditorContext& ctx)
{
    ctx.Services.RunPreferences(ctx, TPreferencesPage::CanvasSetup);
}

void ShowClassicBar(TEditorContext& ctx, N item, N bar)
{
    // The bar's visibility follows the item's checked state as it reads when the handler runs.
    ctx.Frames.ShowFrame(bar, ctx.Frames.Checked(item));
}

using P = TActionPlace;
// The Window menu's Layers and Objects rows run NothingRoutine, and the quick bar button runs the
// same routine as Fit Page Width.
constexpr TMainActionSpec kViewActions[] = {
    {cmd::mnuZoomIn, "Zoom In", "", P::ViewMenu, true, cmd::tbtnZoomIn, mnuZoomInClick},
    {cmd::mnuZoomOut, "Zoom Out", "", P::ViewMenu, true, cmd::tbtnZoomOut, mnuZoomOutClick},
    {cmd::mnuZoomWidth, "Fit to Screen", "", P::ViewMenu, true, cmd::tbtnZoomWidth, mnuZoomWidthClick},
    {cmd::mnuZoomPage, "Fit Page Width", "", P::ViewMenu, true, cmd::tbtnZoomPage, mnuZoomPageClick},
    {cmd::mnuActualPixels, "Actual Pixels", "", P::ViewMenu, true, "", mnuActualPixelsClick},
    {cmd::mnuRuler, "Rulers", "", P::ViewMenu, true, "", mnuRulerClick},
    {cmd::mnuGrid, "Grid", "", P::ViewMenu, true, "", mnuGridClick},
    {cmd::mnuStandard, "Standard", "", P::ViewMenu, true, "", mnuStandardClick},
    {cmd::mnuFormatting, "Formatting", "", P::ViewMenu, true, "", mnuFormattingClick},
    {cmd::mnuCanvasBackground, "Canvas Background...", "", P::ViewMenu, true, "", mnuCanvasBackgroundClick},
    {cmd::mnuWindowLayer, "Layers", "", P::WindowMenu, true, "", NothingRoutine},
    {cmd::mnuObjects, "Objects", "", P::WindowMenu, true, "", NothingRoutine},
    {frames::AdvShapeButton7, "Fit Page Width", "", P::QuickBar, true, "", mnuZoomPageClick},
};

// The transparent canvas is saved in the project, so changing it is a change of the document: closing must
// ask, or the setting is lost.
void SetTransparentCanvas(TEditorContext& ctx, bool transparent)
{
    // An unchanged setting returns early, so it never marks the document modified.
    if (ctx.State.TransparentCanvas == transparent) return;
    ctx.State.TransparentCanvas = transparent;
    ctx.FDocument.SetModified(true);
}

}  // namespace

TActionSpecs ViewActionSpecs()
{
    return kViewActions;
}

// The two boxes exclude each other: checking one unchecks the other, and unchecking one falls back to what
// the other still asks for.
void ChkTransparentClick(TEditorContext& ctx, bool checked)
{
    // Checking Transparent selects the pattern aid and unchecks Show Grid from code, which runs no
    // grid handler.
    if (checked) {
        ctx.FDocument.SetHelperMethod(hmPattern);
        SetTransparentCanvas(ctx, true);
        ctx.Frames.SetChecked(ctl::chkShwGrid, false);
        return;
    }
    SetTransparentCanvas(ctx, false);
    // With Transparent cleared, the aid falls back to the grid if Show Grid is still checked.
    ctx.FDocument.SetHelperMethod(ctx.Frames.Checked(ctl::chkShwGrid) ? hmGrid : hmNone);
}

void chkShwGridClick(TEditorContext& ctx, bool checked)
{
    if (checked) {
        ctx.FDocument.SetHelperMethod(hmGrid);
        SetTransparentCanvas(ctx, false);
        ctx.Frames.SetChecked(ctl::ChkTransparent, false);
        return;
    }
    // Unchecking Show Grid hands the aid and the saved transparency to whatever the Transparent
    // box still shows.
    const bool transparent = ctx.Frames.Checked(ctl::ChkTransparent);
    ctx.FDocument.SetHelperMethod(transparent ? hmPattern : hmNone);
    SetTransparentCanvas(ctx, transparent);
}

// Code that sets the boxes states what the document already is, so the document stays as modified as it was.
void SetCanvasBoxes(TEditorContext& ctx, bool transparent, bool showGrid)
{
    // Example with both true: the transparent routine sets the pattern and unchecks the grid box,
    // then the grid routine sets the grid, clears the transparency and unchecks Transparent. The
    // grid therefore wins, as when a user clicks Transparent first and then Show Grid.
    const bool wasModified = ctx.FDocument.Modified();
    ctx.Frames.SetChecked(ctl::ChkTransparent, transparent);
    ChkTransparentClick(ctx, transparent);
    ctx.Frames.SetChecked(ctl::chkShwGrid, showGrid);
    chkShwGridClick(ctx, showGrid);
    // Undoes any modified flag that SetTransparentCanvas raised while the boxes were being set.
    ctx.FDocument.SetModified(wasModified);
}

std::string ZoomText(double zoomPercent)
{
    // Rounds half to even: 62.5 gives "62%" and 99.5 gives "100%".
    return IntToText(RoundHalfEven(zoomPercent)) + "%";
}

void SetZoomBoxes(TEditorContext& ctx, const std::string& text)
{
    const QVariant value = QString::fromStdString(text);
    // Both boxes get the same text in one batch.
    ctx.Frames.ApplyStates(TFrameStates{{.Name = std::string(frames::cmbZoom), .Value = value},
                                        {.Name = std::string(frames::AdvcbZoom), .Value = value}});
}

void fillZoomList(TEditorContext& ctx)
{
    // Only the ribbon's box is given the list; the classic box's items are not touched.
    ctx.Frames.Apply({.Name = std::string(frames::AdvcbZoom),
                      .Items = std::vector<std::string>(std::begin(kZoomList), std::end(kZoomList))});
}

bool ZoomInAllowed(double zoomPercent)
{
    // Strict bounds: at exactly 1000 % Zoom In is disabled, and at exactly 10 % Zoom Out is
    // disabled.
    return zoomPercent < kMaxZoom;
}

bool ZoomOutAllowed(double zoomPercent)
{
    return zoomPercent > kMinZoom;
}

void refreshZoomControls(TEditorContext& ctx)
{
    const double zoom = ctx.FDocument.ZoomPercent();
    TFrameStates states;
    EnableCommands(states, kZoomInCommands, ZoomInAllowed(zoom));
    EnableCommands(states, kZoomOutCommands, ZoomOutAllowed(zoom));
    EnableCommands(states, kFitCommands, true);
    ctx.Frames.ApplyStates(states);
    SetZoomBoxes(ctx, ZoomText(zoom));
}

void mnuZoomInClick(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    // The document's zoom step can overshoot, so any result above 1000 is pinned to 1000; a zoom
    // already at or above 1000 is reset to 1000.
    if (document.ZoomPercent() < kMaxZoom) {
        document.ZoomIn();
        if (document.ZoomPercent() > kMaxZoom) document.SetZoomPercent(kMaxZoom);
    } else {
        document.SetZoomPercent(kMaxZoom);
    }
    refreshZoomControls(ctx);
}

void mnuZoomOutClick(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    // The step out is not clamped and may land below 10; the next click, finding the zoom at or
    // under 10, sets it to 10.
    if (document.ZoomPercent() > kMinZoom)
        document.ZoomOut();
    else
        document.SetZoomPercent(kMinZoom);
    refreshZoomControls(ctx);
}

void mnuActualPixelsClick(TEditorContext& ctx)
{
    SetZoom(ctx, 100);
}

void mnuZoomWidthClick(TEditorContext& ctx)
{
    // The document fits the zoom; FitDone then refreshes the commands and boxes.
    ctx.FDocument.ZoomToWidth();
    FitDone(ctx);
}

void mnuZoomPageClick(TEditorContext& ctx)
{
    ctx.FDocument.ZoomToPage();
    FitDone(ctx);
}

void ApplyZoomText(TEditorContext& ctx, const std::string& text)
{
    const std::optional<double> value = ZoomTextValue(text);
    if (!value) return;
    // Example: "2000" and "5" both give 100 %, while "250.5%" rounds half to even to 250 %.
    SetZoom(ctx, *value > kMaxZoom || *value < kMinZoom ? 100.0 : static_cast<double>(RoundHalfEven(*value)));
}

void ZoomBoxArrowKeyUp(TEditorContext& ctx, bool up, const std::string& text)
{
    const double zoom = ctx.FDocument.ZoomPercent();
    // Up does nothing at or below the minimum, and Down does nothing at or above the maximum.
    if ((up && zoom <= kMinZoom) || (!up && zoom >= kMaxZoom)) return;
    const std::optional<double> value = ZoomTextValue(text);
    // Unlike ApplyZoomText, an out-of-range value leaves the zoom unchanged instead of falling
    // back to 100 %.
    if (!value || *value > kMaxZoom || *value < kMinZoom) return;
    SetZoom(ctx, static_cast<double>(RoundHalfEven(*value)));
}

bool ZoomBoxAcceptsChar(char32_t key)
{
    // Characters below space are control keys (Enter, Backspace, Tab) and always pass; any other
    // character passes only if NumericKeyFilter returns nonzero for it.
    return key < U' ' || NumericKeyFilter(key) != 0;
}

int WheelZoomSteps(TEditorState& state, int deltaY)
{
    // A turn the other way starts afresh, so that a reversal is not eaten by the rest of the last turn.
    if ((deltaY > 0 && state.WheelRemainder < 0) || (deltaY < 0 && state.WheelRemainder > 0))
        state.WheelRemainder = 0;
    state.WheelRemainder += deltaY;
    // Division truncates toward zero. Example: 60 then 90 gives a total of 150, so one step with
    // 30 left over; a later -40 resets the total to 0 first, leaving -40 and no step.
    const int steps = state.WheelRemainder / kWheelNotch;
    state.WheelRemainder -= steps * kWheelNotch;
    return steps;
}

void SetRulerUnits(TEditorContext& ctx, TRulerUnit units)
{
    TFrameStates states;
    for (std::string_view ruler : {frames::rsrTop, frames::rsrLeft, frames::rsrCorner})
        states.push_back({.Name = std::string(ruler), .Value = static_cast<int>(units)});
    ctx.Frames.ApplyStates(states);
}

void SetRulerHairLines(TEditorContext& ctx, bool on)
{
    // Only the top and left rulers take hair lines; the corner ruler is left as it is.
    ctx.Frames.ApplyStates(TFrameStates{{.Name = std::string(frames::rsrTop), .Checked = on},
                                        {.Name = std::string(frames::rsrLeft), .Checked = on}});
}

void mnuRulerClick(TEditorContext& ctx)
{
    // All three rulers follow the item's checked state together.
    const bool shown = ctx.Frames.Checked(cmd::mnuRuler);
    TFrameStates states;
    for (N ruler : {frames::rsrTop, frames::rsrLeft, frames::rsrCorner})
        states.push_back({.Name = std::string(ruler), .Visible = shown});
    ctx.Frames.ApplyStates(states);
}

TRulerUnit NextRulerUnit(TRulerUnit units)
{
    switch (units) {
        case ruCenti:
            return ruInch;
        case ruInch:
            return ruPixel;
        case ruPixel:
            return ruMilli;
        case ruMilli:
        // The millimetre unit and the no-unit value both lead back to centimetres, which closes
        // the cycle.
        case ruNone:
            break;
    }
    return ruCenti;
}

namespace {

struct TNamedUnit {
    N Name;
    TRulerUnit Units;
};
// Each unit appears once, so a name lookup and a unit lookup each find at most one entry. Names
// compare case-sensitively, so "cm" matches nothing.
constexpr TNamedUnit kNamedUnits[] = {
    {"Inches", ruInch}, {"Pixels", ruPixel}, {"Cm", ruCenti}, {"Mm", ruMilli}};

void SetMeasureUnit(TEditorContext& ctx, TRulerUnit units)
{
    // The document's unit is set first, since rsrCornerClick reads the next unit from the
    // document.
    ctx.FDocument.SetRulerUnits(units);
    SetRulerUnits(ctx, units);
}

}  // namespace

void rsrCornerClick(TEditorContext& ctx)
{
    SetMeasureUnit(ctx, NextRulerUnit(ctx.FDocument.RulerUnits()));
}

void ApplyMeasureUnit(TEditorContext& ctx, std::string_view unitName)
{
    for (const TNamedUnit& unit : kNamedUnits)
        if (unit.Name == unitName) SetMeasureUnit(ctx, unit.Units);
}

std::string_view MeasureUnitName(TRulerUnit units)
{
    for (const TNamedUnit& unit : kNamedUnits)
        if (unit.Units == units) return unit.Name;
    // The no-unit value has no name and gives an empty view.
    return {};
}

void ShowMousePosition(TEditorContext& ctx, int x, int y)
{
    TdtpDocument& document = ctx.FDocument;
    const TdtpPage* page = document.CurrentPage();
    // With no current page the read-out keeps its last values.
    if (page == nullptr) return;
    // The converted point is passed to MillimetresToUnit along with the document's render DPI, so
    // the labels show it in the rulers' unit.
    const TFloatPoint p = page->ScreenToShape({static_cast<float>(x), static_cast<float>(y)});
    const TRulerUnit units = document.RulerUnits();
    const double dpi = document.RenderDPI();
    ctx.Frames.ApplyStates(TFrameStates{
        {.Name = std::string(ctl::lblPositionX), .Caption = FloatToText(MillimetresToUnit(units, p.X, dpi))},
        {.Name = std::string(ctl::lblPositionY),
         .Caption = FloatToText(MillimetresToUnit(units, p.Y, dpi))}});
}

void mnuGridClick(TEditorContext& ctx)
{
    // Only the helper method changes; the canvas bar's boxes are not updated.
    ctx.FDocument.SetHelperMethod(ctx.Frames.Checked(cmd::mnuGrid) ? hmGrid : hmNone);
}

void mnuStandardClick(TEditorContext& ctx)
{
    ShowClassicBar(ctx, cmd::mnuStandard, frames::ToolBarStandard);
}

void mnuFormattingClick(TEditorContext& ctx)
{
    ShowClassicBar(ctx, cmd::mnuFormatting, frames::ToolBarFormatting);
}

void ClassicBarVisibilityChanged(TEditorContext& ctx, std::string_view bar, bool visible)
{
    // Any other bar name changes neither item.
    if (bar == frames::ToolBarStandard) ctx.Frames.SetChecked(cmd::mnuStandard, visible);
    if (bar == frames::ToolBarFormatting) ctx.Frames.SetChecked(cmd::mnuFormatting, visible);
}

std::span<const std::string_view> ViewMenuCaptions()
{
    return kViewMenuCaptions;
}

void AdvPreviewViewMenuMenuItemClick(TEditorContext& ctx, int item)
{
    // An item index outside the dock list is ignored.
    if (item >= 0 && item < static_cast<int>(std::size(kViewMenuDocks)))
        ctx.Frames.ShowFrame(kViewMenuDocks[item], true);
}

std::span<const std::string_view> WidthLimitedDocks()
{
    return kWidthLimitedDocks;
}
