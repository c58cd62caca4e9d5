#include "editor/commands/CommandStates.h"

void choosePanelsForShape(TEditorContext& ctx, TdtpShape* shape) {}

void SetNoDocumentState(TEditorContext& ctx) {}

void UpdateCommandStates(TEditorContext& ctx) {}
