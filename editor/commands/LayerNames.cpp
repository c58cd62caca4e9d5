#include "editor/commands/LayerNames.h"

void SetDefaultLayerName(TEditorContext& ctx, TdtpShape* shape) {}

void NameUnnamedShapes(TEditorContext& ctx) {}

void SetLayerGridColumns(TEditorContext& ctx) {}
