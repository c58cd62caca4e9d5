#pragma once
// The export commands' names. The wizard's unit runs them; the command states enable them, so the names live
// here, below both.

#include <string_view>

namespace cmd {
using N = std::string_view;
// The application menu's "Export..." and its three items.
inline constexpr N AdvPreviewMainMenuItem6 = "AdvPreviewMainMenuItem6";
inline constexpr N mnuExportFullColorLogo = "mnuExportFullColorLogo";
inline constexpr N mnuExportForOnlineUse = "mnuExportForOnlineUse";
inline constexpr N mnuExportGreyScale = "mnuExportGreyScale";
// Export black and white: enabled with the other exports while a page exists; no menu offers it and it does
// nothing yet.
inline constexpr N mnuExportBlackWhite = "mnuExportBlackWhite";
}  // namespace cmd
