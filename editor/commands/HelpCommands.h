#pragma once
// Help, tips and outside programs. Filled in with its step; until then these do nothing.

#include <string_view>

#include "editor/commands/ActionSpec.h"
#include "editor/commands/EditorContext.h"

namespace cmd {
inline constexpr std::string_view mnuAboutUs = "mnuAboutUs";
}  // namespace cmd

TActionSpecs HelpActionSpecs();

void InstallHelpHandler(TEditorContext& ctx);
void RestoreHelpHandler(TEditorContext& ctx);
void ShowHelpFile(TEditorContext& ctx);
