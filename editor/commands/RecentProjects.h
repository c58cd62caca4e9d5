#pragma once
// The recent projects list and its two menus. Filled in with its step; until then these do nothing.

#include <string>

#include "editor/commands/EditorContext.h"

void AddRecentFile(TEditorContext& ctx, const std::string& fileName);
void FillRecentProjectsMenu(TEditorContext& ctx);
void loadRecentProjectsMenu(TEditorContext& ctx);
