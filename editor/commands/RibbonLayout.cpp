#include "editor/commands/RibbonLayout.h"

void SyncRibbonToSelection(TEditorContext& ctx) {}

void ResetRibbonState(TEditorContext& ctx) {}
