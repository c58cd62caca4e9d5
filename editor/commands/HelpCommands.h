#pragma once
// Help, tips and outside programs. The help is a folder of HTML pages shipped beside the program; a page
// opens in the user's browser, as every desktop has one and no help viewer is common to all. Web pages, the
// software centre and the character map go through the shell service, never through a shell.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/frame/ActionRows.h"
#include "editor/frame/EditorContext.h"

class TShellService;

namespace cmd {
inline constexpr std::string_view mnuHelpTopis = "mnuHelpTopis";
inline constexpr std::string_view mnuTips = "mnuTips";
inline constexpr std::string_view mnuWWW = "mnuWWW";
inline constexpr std::string_view mnuCheckForUpdate = "mnuCheckForUpdate";
inline constexpr std::string_view mnuAboutUs = "mnuAboutUs";
inline constexpr std::string_view btnInsertSymbol = "btnInsertSymbol";
// The ribbon's help menu; the number is the item's position, 2 and 8 being separators.
inline constexpr std::string_view AdvPreviewHelpMenuItem0 = "AdvPreviewHelpMenuItem0";
inline constexpr std::string_view AdvPreviewHelpMenuItem1 = "AdvPreviewHelpMenuItem1";
inline constexpr std::string_view AdvPreviewHelpMenuItem3 = "AdvPreviewHelpMenuItem3";
inline constexpr std::string_view AdvPreviewHelpMenuItem4 = "AdvPreviewHelpMenuItem4";
inline constexpr std::string_view AdvPreviewHelpMenuItem5 = "AdvPreviewHelpMenuItem5";
inline constexpr std::string_view AdvPreviewHelpMenuItem6 = "AdvPreviewHelpMenuItem6";
inline constexpr std::string_view AdvPreviewHelpMenuItem7 = "AdvPreviewHelpMenuItem7";
inline constexpr std::string_view AdvPreviewHelpMenuItem9 = "AdvPreviewHelpMenuItem9";
inline constexpr std::string_view AdvPreviewHelpMenuItem10 = "AdvPreviewHelpMenuItem10";
}  // namespace cmd

TActionSpecs HelpActionSpecs();

// ---- Help -------------------------------------------------------------------------------------------------

// The help's index page: ProgramFolder + "help/index.htm"; set by InstallHelpHandler. A topic is named by
// this path + "::/" + the topic's page inside the help folder.
extern std::string HelpFileName;

// Topics the windows open; each is a page of data/program/help.
inline constexpr std::string_view kTopicIntroduction = "::/Introduction/Sigilcraft.htm";
inline constexpr std::string_view kTopicFirstLogo = "::/Creating_your_first_Logo.htm";
inline constexpr std::string_view kTopicSavingLogo = "::/Saving_your_logo.htm";
inline constexpr std::string_view kTopicColorPalettes =
    "::/Advanced_Features/Accessing_Advanced_Color_Palettes.htm";
// The topic of a context number, as the export wizard's stages name them; the index ("") for an unknown one.
std::string_view HelpContextTopic(int context);

// Sets HelpFileName and makes help available; without the help's index one information message says so,
// and help then opens nothing.
void InstallHelpHandler(TEditorContext& ctx);
void RestoreHelpHandler(TEditorContext& ctx);
// Opens the help's index or one of its topics ("...index.htm::/Topic.htm") in the browser. With the
// services, a page no program could open is told with its address; with the shell alone it is logged.
void ShowHelpFile(TShellService& shell, const std::string& path);
void ShowHelpFile(TEditorServices& services, const std::string& path);
void ShowHelpFile(TEditorContext& ctx, const std::string& path);

// Opens a page in the desktop's program for it; when none took it, says so with the address. False then.
bool OpenPage(TEditorServices& services, const std::string& url);
std::string NoProgramOpenedText(const std::string& url);

// Help requests by context number: HELP_CONTEXT and HELP_CONTEXTPOPUP open the context's topic and take the
// request (callHelp false); other commands are left alone. Always true.
inline constexpr unsigned kHelpContext = 1;
inline constexpr unsigned kHelpContextPopup = 8;
bool HandleHelpRequest(TShellService& shell, unsigned command, int data, bool& callHelp);

// ---- Tips -------------------------------------------------------------------------------------------------

// The messages of the tips window from ProgramFolder + "Tips.ini": one per tip up to "Total count" (at most
// kMaxTips), an absent tip empty; "No tips available" when there is no file or no count.
inline constexpr int kMaxTips = 1000;
std::vector<std::string> ReadTips(const std::string& iniFile);
// Fills the tips window with the tips.
void LoadTips(TEditorContext& ctx);

// ---- Commands ---------------------------------------------------------------------------------------------

// Asks to save (a cancelled or failed save stops), then opens the software centre's page of the program, or
// its download page where nothing opens "appstream:" addresses. Nothing is downloaded or run.
void mnuCheckForUpdateClick(TEditorContext& ctx);
// Starts the desktop's character map: the first of gucharmap, gnome-characters and kcharselect.
void btnInsertSymbolClick(TEditorContext& ctx);
