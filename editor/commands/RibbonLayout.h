#pragma once
// The ribbon and Advanced Tools brought in line with the selection. Filled in with its step; until then these
// do nothing.

#include "editor/commands/EditorContext.h"

void SyncRibbonToSelection(TEditorContext& ctx);
void ResetRibbonState(TEditorContext& ctx);
