#pragma once
// Default layer names of shapes and the layers grid. Filled in with its step; until then these do nothing.

#include "editor/commands/EditorContext.h"

class TdtpShape;

void SetDefaultLayerName(TEditorContext& ctx, TdtpShape* shape);
void NameUnnamedShapes(TEditorContext& ctx);
void SetLayerGridColumns(TEditorContext& ctx);
