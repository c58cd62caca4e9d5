#pragma once
// Printing, sending and the output commands' states. Filled in with their step; until then the commands are
// named and do nothing.

#include <string_view>

#include "editor/commands/ActionRows.h"
#include "editor/commands/EditorContext.h"

namespace cmd {
using N = std::string_view;
inline constexpr N mnuPrint = "mnuPrint";
// The application menu's "Print..." and "Send".
inline constexpr N AdvPreviewMainMenuItem7 = "AdvPreviewMainMenuItem7";
inline constexpr N AdvPreviewMainMenuItem8 = "AdvPreviewMainMenuItem8";
}  // namespace cmd

TActionSpecs OutputActionSpecs();

// Prints the document: what the File menu's "Print..." (Ctrl+P) and the application menu's "Print..." run.
// Printing comes with its own step; until then it does nothing.
void PrintDocument(TEditorContext& ctx);

// The content library's extensions set to "png", and the quick buttons "Print Logo" and "Export Logo for
// Easy Use" and the application menu's "Print..." and "Send" enabled.
void EnableOutputCommands(TEditorContext& ctx);
