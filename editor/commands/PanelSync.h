#pragma once
// Panel synchronisation: the panels are filled from the focused shape and the alignment controls set. Filled
// in with the panels' step; until then these do nothing.

#include "editor/commands/EditorContext.h"

class TdtpShape;

void syncPanelsFromShape(TEditorContext& ctx, TdtpShape* shape);
void initialiseAllignmentControls(TEditorContext& ctx);
void SetPropertySliderRanges(TEditorContext& ctx);
void LayOutPropertyPanels(TEditorContext& ctx);
void EnableAllPanels(TEditorContext& ctx);
void ClearPropertyControls(TEditorContext& ctx);
void ResetAlignmentSteps(TEditorContext& ctx);
