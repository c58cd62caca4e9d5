#pragma once
// View commands: the canvas bar's Transparent and Show Grid boxes, and the zoom boxes' text.

#include <string>

#include "editor/commands/EditorContext.h"

// The routines behind the two canvas boxes, run by the boxes' handlers and by code that sets a box (a box
// set from code runs no handler). checked is the box's new state.
void ChkTransparentClick(TEditorContext& ctx, bool checked);
void chkShwGridClick(TEditorContext& ctx, bool checked);
// Both boxes set from code, and their routines run, in the order a user would click them.
void SetCanvasBoxes(TEditorContext& ctx, bool transparent, bool showGrid);

// The zoom as the zoom boxes show it: the rounded percentage and "%".
std::string ZoomText(double zoomPercent);
// Fills the zoom boxes' lists. Filled in with its step; until then it does nothing.
void fillZoomList(TEditorContext& ctx);
