#pragma once
// The names of the export and output commands. The export wizard's and the quick outputs' units run them; the
// command states enable them, so the names live here, below both.

#include <string_view>

namespace cmd {
using N = std::string_view;
// The application menu's "Export..." and its three items.
inline constexpr N AdvPreviewMainMenuItem6 = "AdvPreviewMainMenuItem6";
inline constexpr N mnuExportFullColorLogo = "mnuExportFullColorLogo";
inline constexpr N mnuExportForOnlineUse = "mnuExportForOnlineUse";
inline constexpr N mnuExportGreyScale = "mnuExportGreyScale";
// Export black and white: enabled with the other exports while a page exists; no menu offers it and it does
// nothing.
inline constexpr N mnuExportBlackWhite = "mnuExportBlackWhite";
inline constexpr N mnuPrint = "mnuPrint";
// The application menu's "Print..." and "Send" and their sub-items.
inline constexpr N AdvPreviewMainMenuItem7 = "AdvPreviewMainMenuItem7";
inline constexpr N AdvPreviewMainMenuItem8 = "AdvPreviewMainMenuItem8";
inline constexpr N AdvPreviewMainMenuPrint = "AdvPreviewMainMenuPrint";
inline constexpr N AdvPreviewMainMenuPdf = "AdvPreviewMainMenuPdf";
inline constexpr N AdvPreviewMainMenuDocument = "AdvPreviewMainMenuDocument";
inline constexpr N AdvPreviewMainMenuMail = "AdvPreviewMainMenuMail";
inline constexpr N AdvPreviewMainMenuSendDocument = "AdvPreviewMainMenuSendDocument";
}  // namespace cmd
