#pragma once
// Command states and the choice of panels by the focused shape's class. Filled in with their step; until then
// these do nothing.

#include "editor/commands/EditorContext.h"

class TdtpShape;

void choosePanelsForShape(TEditorContext& ctx, TdtpShape* shape);
void SetNoDocumentState(TEditorContext& ctx);
void UpdateCommandStates(TEditorContext& ctx);
