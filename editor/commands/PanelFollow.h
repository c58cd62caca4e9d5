#pragma once
// How the panels follow what changes behind them: the focused shape and the page shown.

#include "editor/frame/EditorContext.h"

// What every change of the focused shape or of the page shown ends in: the ribbon laid out for the
// selection, every panel filled from its first shape (the Layers dock with them), the legacy group chosen.
void SyncPanelsToFocus(TEditorContext& ctx);
// The Left and Top boxes reach the edges of the current page, whatever its size now.
void FollowPageSize(TEditorContext& ctx);
