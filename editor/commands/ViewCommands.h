#pragma once
// View commands: the canvas bar's Transparent and Show Grid boxes, the zoom commands and boxes, the wheel,
// the rulers, their units and the mouse position read-out, the classic bars, the docks and the Window menu.

#include <span>
#include <string>
#include <string_view>

#include "editor/frame/ActionRows.h"
#include "editor/frame/EditorContext.h"
#include "engine/RsRuler.h"

namespace cmd {
using N = std::string_view;
inline constexpr N mnuZoomIn = "mnuZoomIn";
inline constexpr N tbtnZoomIn = "tbtnZoomIn";
inline constexpr N mnuZoomOut = "mnuZoomOut";
inline constexpr N tbtnZoomOut = "tbtnZoomOut";
inline constexpr N mnuZoomWidth = "mnuZoomWidth";
inline constexpr N tbtnZoomWidth = "tbtnZoomWidth";
inline constexpr N mnuZoomPage = "mnuZoomPage";
inline constexpr N tbtnZoomPage = "tbtnZoomPage";
inline constexpr N mnuActualPixels = "mnuActualPixels";
inline constexpr N mnuRuler = "mnuRuler";
inline constexpr N mnuGrid = "mnuGrid";
inline constexpr N mnuStandard = "mnuStandard";
inline constexpr N mnuFormatting = "mnuFormatting";
inline constexpr N mnuCanvasBackground = "mnuCanvasBackground";
inline constexpr N mnuWindowLayer = "mnuWindowLayer";
inline constexpr N mnuObjects = "mnuObjects";
}  // namespace cmd

namespace ctl {
using N = std::string_view;
// The canvas bar's two boxes.
inline constexpr N ChkTransparent = "ChkTransparent";
inline constexpr N chkShwGrid = "chkShwGrid";
// The ribbon's zoom buttons: Fit to Screen, Fit Page Width, Zoom In, Zoom Out; and its View drop-down.
inline constexpr N AdvGlowButton3 = "AdvGlowButton3";
inline constexpr N AdvGlowButton5 = "AdvGlowButton5";
inline constexpr N AdvGlowButton6 = "AdvGlowButton6";
inline constexpr N AdvGlowButton10 = "AdvGlowButton10";
inline constexpr N AdvPreviewViewMenu = "AdvPreviewViewMenu";
// The mouse position over the page, in the rulers' unit, in the status bar.
inline constexpr N lblPositionX = "lblPositionX";
inline constexpr N lblPositionY = "lblPositionY";
}  // namespace ctl

TActionSpecs ViewActionSpecs();

// The routines behind the two canvas boxes, run by the boxes' handlers and by code that sets a box (a box
// set from code runs no handler). checked is the box's new state.
void ChkTransparentClick(TEditorContext& ctx, bool checked);
void chkShwGridClick(TEditorContext& ctx, bool checked);
// A user's click on a box: the routine, and the document is modified when the saved transparency changed.
// Both boxes set from code, and their routines run, in the order a user would click them.
void SetCanvasBoxes(TEditorContext& ctx, bool transparent, bool showGrid);

// The zoom as the zoom boxes show it: the rounded percentage and "%".
std::string ZoomText(double zoomPercent);
// Both zoom boxes, the ribbon's and the classic tool bar's, show text.
void SetZoomBoxes(TEditorContext& ctx, const std::string& text);
// The zoom percentages the ribbon's zoom box lists, from 10% to 1000%.
void fillZoomList(TEditorContext& ctx);
// Zoom In and Zoom Out stay enabled while the zoom is inside 10..1000 %.
bool ZoomInAllowed(double zoomPercent);
bool ZoomOutAllowed(double zoomPercent);
// The zoom commands enabled as far as the zoom allows (10..1000 %), the fit commands enabled, the zoom shown.
void refreshZoomControls(TEditorContext& ctx);

// The zoom commands. Zoom In stops at 1000 %; Zoom Out steps below 10 % once and then sets 10 %.
void mnuZoomInClick(TEditorContext& ctx);
void mnuZoomOutClick(TEditorContext& ctx);
void mnuActualPixelsClick(TEditorContext& ctx);
// Fit to Screen: the page's width fills the view. Fit Page Width: the whole page fits the view.
void mnuZoomWidthClick(TEditorContext& ctx);
void mnuZoomPageClick(TEditorContext& ctx);

// A zoom box's text applied (Enter, leaving the box, an item picked): "250%" or "250"; a value outside
// 10..1000 gives 100 %; a text that is no number, or none, changes nothing.
void ApplyZoomText(TEditorContext& ctx, const std::string& text);
// The Up or Down key released in a zoom box: the box's text applied as above, except that a value outside
// 10..1000 is ignored, and nothing at all for Up at 10 % or less or Down at 1000 % or more.
void ZoomBoxArrowKeyUp(TEditorContext& ctx, bool up, const std::string& text);
// Whether a typed character may reach a zoom box: digits, ".", Enter, Backspace, Tab and control keys.
bool ZoomBoxAcceptsChar(char32_t key);

// The wheel turned on the canvas by deltaY (120 a notch, up positive): the zoom steps it makes, one a full
// notch, with the rest kept for the next turn; +n zooms in, -n out.
int WheelZoomSteps(TEditorState& state, int deltaY);

// The units of the top, left and corner rulers, and the hair lines that follow the mouse on the top and left.
void SetRulerUnits(TEditorContext& ctx, TRulerUnit units);
void SetRulerHairLines(TEditorContext& ctx, bool on);
// Rulers check item: shows or hides the rulers around the view.
void mnuRulerClick(TEditorContext& ctx);
// The ruler corner clicked: the next unit, centimetres -> inches -> pixels -> millimetres -> centimetres.
void rsrCornerClick(TEditorContext& ctx);
TRulerUnit NextRulerUnit(TRulerUnit units);
// "Inches", "Pixels", "Cm" or "Mm" set on the document and the rulers; any other name changes nothing.
void ApplyMeasureUnit(TEditorContext& ctx, std::string_view unitName);
// The name ApplyMeasureUnit knows the unit by; empty for a unit without one.
std::string_view MeasureUnitName(TRulerUnit units);
// The mouse at client pixel (x, y) of the view, shown in the read-out in the rulers' unit as a point of the
// current page; nothing without a page.
void ShowMousePosition(TEditorContext& ctx, int x, int y);

// Grid check item: the page shows the grid or no aid.
void mnuGridClick(TEditorContext& ctx);
// Standard and Formatting check items show or hide their classic bars; a bar shown or closed by other means
// sets its item.
void mnuStandardClick(TEditorContext& ctx);
void mnuFormattingClick(TEditorContext& ctx);
void ClassicBarVisibilityChanged(TEditorContext& ctx, std::string_view bar, bool visible);

// The items of the ribbon's View drop-down, each showing a dock: Object, Taglines, Concept && Info,
// Alignment, Layers, Advanced Tools.
std::span<const std::string_view> ViewMenuCaptions();
void AdvPreviewViewMenuMenuItemClick(TEditorContext& ctx, int item);
// The docks whose width stays within kDockMinWidth..kDockMaxWidth.
std::span<const std::string_view> WidthLimitedDocks();
inline constexpr int kDockMinWidth = 100;
inline constexpr int kDockMaxWidth = 240;
