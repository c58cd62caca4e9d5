#pragma once
// The fixed effect stack every shape carries. Filled in with its step; until then these do nothing.

#include "editor/commands/EditorContext.h"

class TdtpShape;

void BuildEffectStack(TEditorContext& ctx, TdtpShape* shape);
void FillMissingEffectStacks(TEditorContext& ctx);
