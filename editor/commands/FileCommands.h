#pragma once
// The file commands of the main window: the blank document, opening a project or template, the question
// before a document is replaced or closed, saving, and the project details written into every file. The
// status bar's three texts belong here too, as every file command ends by setting them.

#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "editor/frame/ActionRows.h"
#include "editor/frame/EditorContext.h"
#include "editor/frame/EditorServices.h"

namespace cmd {
using N = std::string_view;
inline constexpr N mnuOpenLogo = "mnuOpenLogo";
inline constexpr N tbtnOpen = "tbtnOpen";
inline constexpr N mnuOpenLogoTemplate = "mnuOpenLogoTemplate";
inline constexpr N mnuMyProjects = "mnuMyProjects";
inline constexpr N mnuClose = "mnuClose";
inline constexpr N tbtnClose = "tbtnClose";
inline constexpr N mnuSave = "mnuSave";
inline constexpr N tbtnSave = "tbtnSave";
inline constexpr N mnuSaveAs = "mnuSaveAs";
inline constexpr N tbtnSaveAs = "tbtnSaveAs";
inline constexpr N mnuSaveTemplate = "mnuSaveTemplate";
inline constexpr N mnuRevert = "mnuRevert";
// The application menu's items, by position.
inline constexpr N AdvPreviewMainMenuItem0 = "AdvPreviewMainMenuItem0";
inline constexpr N AdvPreviewMainMenuItem1 = "AdvPreviewMainMenuItem1";
inline constexpr N AdvPreviewMainMenuItem2 = "AdvPreviewMainMenuItem2";
inline constexpr N AdvPreviewMainMenuItem3 = "AdvPreviewMainMenuItem3";
inline constexpr N AdvPreviewMainMenuItem4 = "AdvPreviewMainMenuItem4";
inline constexpr N AdvPreviewMainMenuItem9 = "AdvPreviewMainMenuItem9";
// "Open" > "Open with...".
inline constexpr N AdvPreviewMainMenuOpenWith = "AdvPreviewMainMenuOpenWith";
// The application menu's "Preferences" button: the Preference Panel.
inline constexpr N AdvPreviewMainMenuButtonPreferences = "AdvPreviewMainMenuButtonPreferences";
}  // namespace cmd

// The file commands of the menus, the tool bar, the application menu and the quick bar.
TActionSpecs FileActionSpecs();

// ---- Messages ---------------------------------------------------------------------------------------------
inline constexpr const char* kAskSaveNamedText = "The Logo %s has been changed. Do you wish to save changes?";
inline constexpr const char* kAskSaveUntitledText =
    "The current Logo has been changed. Do you wish to save changes?";
inline constexpr const char* kOpenMissingFileText =
    "The Selected Project file could not exit! please select another file";
inline constexpr const char* kAskSaveBeforeLoadingText =
    "Do you want to save your current logo before loading the new ?";
inline constexpr const char* kConfirmRevertText =
    "Are you sure you want to perform a Revert function.  Reverting will set your canvas to the last saved "
    "version.  This step is not undoable";
// Past the undo list's size cap only the saved file holds the saved version.
inline constexpr const char* kRevertUnsavedText =
    "The changes are too many to undo, and this logo was never saved: there is no saved version to revert "
    "to.";
// A closed logo has no page; saving it would overwrite the project with an empty file.
inline constexpr const char* kSaveNoPageText =
    "There is no logo to save: the logo was closed. Make a new logo or open one first.";
// The Save dialog's title when it saves a template: the bare "Save As " read as a plain Save As.
inline constexpr const char* kSaveTemplateCaption = "Save As Template";
// What a logo is called until the person names it: the Save dialog and the exports offer it.
inline constexpr const char* kUntitledTitle = "Untitled";
// The open dialog offers the person's templates beside the projects; a template opens as a new logo.
inline constexpr const char* kOpenLogoFilter = "Sigilcraft Files (*.mkw;*.mkt)|*.mkw;*.mkt";
// The file this window saves to was replaced or changed since this window opened or last saved it.
inline constexpr const char* kFileChangedText =
    "The file %s has changed on disk since this window opened or last saved it: another window or program "
    "has saved its own version there.\n\nDo you want to overwrite that version with this logo? Yes "
    "overwrites "
    "it, No saves this logo under another name, Cancel saves nothing.";
inline constexpr const char* kFileNotSavedText = "File not saved...";
inline constexpr const char* kLastSaveDateText = "Last save Date :";
inline constexpr const char* kTimeText = "Time :";

// ---- The document -----------------------------------------------------------------------------------------

// A new blank document of one page, and the project state cleared.
void ResetToBlankDocument(TEditorContext& ctx);
// Clears the per-project counters, PreviewPageIndex and ProjectLocation; DocumentTitle becomes "Untitled".
void resetProjectGlobals(TEditorContext& ctx);
// Loads a project, or a template (which stays untitled; a file that is a template always opens as one). A
// missing file is warned about, and a file that cannot be read is reported with the reason; either leaves the
// open document as it was. True when the file was loaded.
bool OpenDocument(TEditorContext& ctx, const std::string& fileName, bool asTemplate);
// What the person is told of a project or template that could not be read: the file, that it was not
// opened, and why in their words.
std::string UnopenedFileMessage(const std::string& fileName, const std::string& reason);
// A template by its extension or by the template MIME type the program installs.
bool IsTemplateFile(const std::string& fileName);

// Gives the document its pages from the file's version: a file written before "Version" 2 gets its texts laid
// out again, plain texts sized to their text.
void RepairOldDocument(TEditorContext& ctx);

// New: asks to save, then makes the document the New dialog describes.
void mnuNewClick(TEditorContext& ctx);
// Revert: back to the last saved version of a modified document, when the user confirms.
void mnuRevertClick(TEditorContext& ctx);
// Close: asks to save, then leaves a document without pages; the file name stays for the next Open or Save.
void mnuCloseClick(TEditorContext& ctx);

// The ribbon's "New Logo": the start page, with its blank canvases, templates and recent projects.
void AdvGlowButton20Click(TEditorContext& ctx);

// Open: asks to save, then offers the projects folder.
void mnuOpenLogoClick(TEditorContext& ctx);
// Opens a file as a project (a template as a new logo) and shows its path, as the open dialog, the command
// line and the recent lists do. True when the file was loaded.
bool OpenProjectAndShowPath(TEditorContext& ctx, const std::string& fileName);
// Removes what saves and exports killed in an earlier run left beside their files, in the places they write
// to: the projects folder and the project and export folders below it, the last save, new and export
// locations, the folders of the recent projects and the desktop. Only side files of this user's processes
// that no longer run go. Returns how many went.
int SweepStaleSaveAndExportFiles();
// The recent projects' classic menu: the first ten entries, "_menu1".. captioned "1.path".
void loadRecentProjectsMenu(TEditorContext& ctx);
// The application menu: the first ten paths, titled "1".."10" with the file name beside; a store without
// entries leaves the menu as it is.
void FillRecentProjectsMenu(TEditorContext& ctx);
// A click on an entry of either menu: the question to save a modified document, then the project opens.
void OpenRecentProject(TEditorContext& ctx, const std::string& path);

// ---- Asking and saving ------------------------------------------------------------------------------------

// Yes, No or Cancel to "save changes?", naming the file when the document has one.
TModalResult AskToSaveChanges(TEditorContext& ctx);
// Yes, No or Cancel to saving before another logo is loaded.
TModalResult AskToSaveBeforeLoading(TEditorContext& ctx);
// Yes or No to reverting.
TModalResult ConfirmRevert(TEditorContext& ctx);
// The question every command asks before it replaces or closes a modified document. True when the command
// may go on: the document is unmodified, the user said No, or said Yes and the save succeeded.
bool AskToSaveStep(TEditorContext& ctx);
// What the Save dialog of that caption and mode reads of the document and the editor state.
TSaveDialogRequest SaveDialogRequest(TEditorContext& ctx, const std::string& caption, int mode);
// Save: to CurrentFileName while it names a file, else through the Save dialog. True when the file was
// written; a failure is reported and keeps the document modified.
bool mnuSaveClick(TEditorContext& ctx);
// Save As: always through the Save dialog.
bool mnuSaveAsClick(TEditorContext& ctx);
// Save As Template: a copy as a template; the open document keeps its name and its Modified flag.
bool mnuSaveTemplateClick(TEditorContext& ctx);
// Location/Project/Name plus the extension, each of the three trimmed.
std::string JoinSavePath(const TSaveDialogResult& result, const char* extension);
// Writes the document and its page picture and updates the recent projects; CurrentFileName becomes fileName
// only once the file is written. Raises on failure.
void SaveDocumentFile(TEditorContext& ctx, const std::string& fileName);
// The small picture of page PreviewPageIndex beside a saved file: 80 x 60, opaque, the page fitted and
// centred in a black frame. Written through a temporary file; nothing is written without a page.
void SavePageThumbnail(TEditorContext& ctx, const std::string& fileName);
inline constexpr int kPageThumbnailWidth = 80;
inline constexpr int kPageThumbnailHeight = 60;

// ---- Project details inside the file ----

// "CompanyName", "LastModifiedDate", "Version", "Transparent" and the rulers' "MeasureUnit" under the
// document's settings node.
void WriteProjectDetails(TEditorContext& ctx, pugi::xml_node node);
// Reads them back; a damaged or missing element leaves its default.
void ReadProjectDetails(TEditorContext& ctx, pugi::xml_node node);
// A date-time as days since 1899-12-30, local time; the fraction is the time of day.
double DateTimeToDays(const QDateTime& value);
QDateTime DaysToDateTime(double days);

// ---- Status bar ----

void updateStatusBar(TEditorContext& ctx, const std::string& path, const std::string& dateText,
                     const std::string& timeText);
// "File not saved...", "Last save Date :", "Time :".
void ShowUnsavedStatus(TEditorContext& ctx);
// The path with the date and time of now.
void ShowSavedStatus(TEditorContext& ctx, const std::string& path);
// The path with the date and time it was saved.
void ShowProjectStatus(TEditorContext& ctx, const std::string& path, const QDateTime& saved);
