#include "editor/commands/HelpCommands.h"

void InstallHelpHandler(TEditorContext& ctx) {}

void RestoreHelpHandler(TEditorContext& ctx) {}

void ShowHelpFile(TEditorContext& ctx) {}
