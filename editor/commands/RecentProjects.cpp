#include "editor/commands/RecentProjects.h"

void AddRecentFile(TEditorContext& ctx, const std::string& fileName) {}

void FillRecentProjectsMenu(TEditorContext& ctx) {}

void loadRecentProjectsMenu(TEditorContext& ctx) {}
