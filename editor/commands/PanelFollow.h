#pragma once
// How the panels follow what changes behind them: the focused shape, the page shown, the content the start
// page fetched.

#include "editor/frame/EditorContext.h"

class THomePageHost;

// What every change of the focused shape or of the page shown ends in: the ribbon laid out for the
// selection, every panel filled from its first shape (the Layers dock with them), the legacy group chosen.
void SyncPanelsToFocus(TEditorContext& ctx);
// The Left and Top boxes reach the edges of the current page, whatever its size now.
void FollowPageSize(TEditorContext& ctx);
// Shows the start page over the editor. What it fetched while it was up (categories, thumbnails, objects)
// shows in the Objects dock afterwards, whichever way the user left it.
void ShowStartPage(TEditorContext& ctx, THomePageHost& host);
