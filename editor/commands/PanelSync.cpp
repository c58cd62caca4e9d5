#include "editor/commands/PanelSync.h"

void syncPanelsFromShape(TEditorContext& ctx, TdtpShape* shape) {}

void initialiseAllignmentControls(TEditorContext& ctx) {}

void SetPropertySliderRanges(TEditorContext& ctx) {}

void LayOutPropertyPanels(TEditorContext& ctx) {}

void EnableAllPanels(TEditorContext& ctx) {}

void ClearPropertyControls(TEditorContext& ctx) {}

void ResetAlignmentSteps(TEditorContext& ctx) {}
