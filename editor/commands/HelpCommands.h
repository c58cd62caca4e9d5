#pragma once
// Help, tips and outside programs. Filled in with its step; until then these do nothing.

#include "editor/commands/EditorContext.h"

void InstallHelpHandler(TEditorContext& ctx);
void RestoreHelpHandler(TEditorContext& ctx);
void ShowHelpFile(TEditorContext& ctx);
