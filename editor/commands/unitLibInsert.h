#pragma once
// Inserting shapes, texts, pictures and library objects. Filled in with its step; until then the commands are
// named and do nothing.

#include <string>
#include <string_view>

#include "editor/commands/ActionRows.h"
#include "editor/commands/EditorContext.h"

namespace cmd {
using N = std::string_view;
inline constexpr N mnuRectangle = "mnuRectangle";
inline constexpr N mnuEllipse = "mnuEllipse";
inline constexpr N mnuTriangle = "mnuTriangle";
inline constexpr N mnuPentagon = "mnuPentagon";
inline constexpr N mnuStar = "mnuStar";
inline constexpr N mnuCancelPlacement = "mnuCancelPlacement";
inline constexpr N tbtnCancelPlacement = "tbtnCancelPlacement";
inline constexpr N mnuImportImage = "mnuImportImage";
inline constexpr N mnuImportCustomGraphic = "mnuImportCustomGraphic";
inline constexpr N mnuImportMetafiles = "mnuImportMetafiles";
// The application menu's "Import Image...".
inline constexpr N AdvPreviewMainMenuItem5 = "AdvPreviewMainMenuItem5";
}  // namespace cmd

TActionSpecs InsertActionSpecs();

// Inserts a library object from its file.
void InsertObject(TEditorContext& ctx, const std::string& fileName);
