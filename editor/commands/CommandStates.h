#pragma once
// Which commands can act after a change of document, page or selection; the document information labels;
// and the group of legacy property panels that fits the focused shape.

#include <span>
#include <string>
#include <string_view>

#include "editor/commands/PanelNames.h"
#include "editor/frame/EditorContext.h"

class TdtpShape;

// The legacy property panels in the order the tool window stacks them: each group's panels come in the
// order the group shows them.
std::span<const std::string_view> LegacyPanelNames();
// The tool panels a group choice hides before it shows its own.
std::span<const std::string_view> ToolPanelNames();
// The information labels, each with the caption shown before it, in the order the dock shows them.
struct TInfoLabel {
    std::string_view Name;
    const char* Caption;
};
std::span<const TInfoLabel> InfoLabels();

// True when text is shapes this program copied: XML whose root element is "Selection". Other XML, however it
// begins, is not.
bool IsOwnSelectionData(const std::string& text);
// The clipboard's contents changed: whether it holds shapes is read once here, and paste follows it.
void ClipboardChanged(TEditorContext& ctx);

// The panels of one legacy group shown, the other tool panels hidden. group is the name of the group's own
// panel; any other name shows the object group.
void showToolPanelGroup(TEditorContext& ctx, std::string_view group);
// The legacy panel group by the first selected shape's class, then the command states. shape is the caller's
// focused shape; the panels follow the selection.
void choosePanelsForShape(TEditorContext& ctx, TdtpShape* shape);
// Every property panel's controls and every document command disabled, the object preview cleared.
void SetNoDocumentState(TEditorContext& ctx);
// Every property panel's controls enabled or disabled.
void EnablePanels(TEditorContext& ctx, bool enabled);
// Commands enabled by the counts of pages, shapes and selected shapes, the undo lists, Modified and the
// clipboard; the status bar, the zoom box and the document information labels.
void UpdateCommandStates(TEditorContext& ctx);
// The content library's extensions set to "png", and the quick buttons "Print Logo" and "Export Logo for
// Easy Use" and the application menu's "Print..." and "Send" enabled.
void EnableOutputCommands(TEditorContext& ctx);
// The information label "Working File Saved :": "yes" while the open document has a file, else "No" (a
// closed document has none to speak of).
void ShowWorkingFileSaved(TEditorContext& ctx);
// The page's shapes the information labels count as objects and as texts, by their own classes.
int CountObjects(const TEditorContext& ctx);
int CountTexts(const TEditorContext& ctx);
