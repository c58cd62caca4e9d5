#include "editor/commands/unitLibEffectStack.h"

void BuildEffectStack(TEditorContext& ctx, TdtpShape* shape) {}

void FillMissingEffectStacks(TEditorContext& ctx) {}
