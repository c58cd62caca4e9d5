#pragma once
// View commands: the canvas bar's Transparent and Show Grid boxes, the zoom commands and boxes, the rulers'
// units and hair lines, and the Window menu.

#include <string>
#include <string_view>

#include "editor/commands/ActionSpec.h"
#include "editor/commands/EditorContext.h"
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
inline constexpr N mnuGrid = "mnuGrid";
inline constexpr N mnuCanvasBackground = "mnuCanvasBackground";
inline constexpr N mnuWindowLayer = "mnuWindowLayer";
inline constexpr N mnuObjects = "mnuObjects";
}  // namespace cmd

namespace ctl {
using N = std::string_view;
// The canvas bar's two boxes.
inline constexpr N ChkTransparent = "ChkTransparent";
inline constexpr N chkShwGrid = "chkShwGrid";
}  // namespace ctl

TActionSpecs ViewActionSpecs();

// The routines behind the two canvas boxes, run by the boxes' handlers and by code that sets a box (a box
// set from code runs no handler). checked is the box's new state.
void ChkTransparentClick(TEditorContext& ctx, bool checked);
void chkShwGridClick(TEditorContext& ctx, bool checked);
// Both boxes set from code, and their routines run, in the order a user would click them.
void SetCanvasBoxes(TEditorContext& ctx, bool transparent, bool showGrid);

// The zoom as the zoom boxes show it: the rounded percentage and "%".
std::string ZoomText(double zoomPercent);
// Both zoom boxes, the ribbon's and the classic tool bar's, show text.
void SetZoomBoxes(TEditorContext& ctx, const std::string& text);
// Fills the zoom boxes' lists. Filled in with its step; until then it does nothing.
void fillZoomList(TEditorContext& ctx);

// The units of the top, left and corner rulers, and the hair lines that follow the mouse on the top and left.
void SetRulerUnits(TEditorContext& ctx, TRulerUnit units);
void SetRulerHairLines(TEditorContext& ctx, bool on);
