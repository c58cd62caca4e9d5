#include "editor/commands/PageCommands.h"

void SetUpThumbnailList(TEditorContext& ctx) {}

void RebuildCurrentThumbnail(TEditorContext& ctx) {}
