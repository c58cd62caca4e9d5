#pragma once
// Pages and page thumbnails. Filled in with its step; until then these do nothing.

#include "editor/commands/EditorContext.h"

void SetUpThumbnailList(TEditorContext& ctx);
void RebuildCurrentThumbnail(TEditorContext& ctx);
