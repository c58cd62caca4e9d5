/*
 * Builds lists of frame states (enables, captions, check marks, visibility and values) and hands
 * each list to the frames in one ApplyStates call. UpdateCommandStates weighs the document's
 * pages, shapes, selection, undo lists, zoom and clipboard against fixed groups of command names,
 * while SetNoDocumentState disables every group at once. showToolPanelGroup and
 * choosePanelsForShape pick which legacy tool panels show for the first selected shape.
 * ClipboardChanged stores in the editor state whether the clipboard holds this program's selection
 * XML, and CanPaste reads that stored flag instead of parsing the clipboard again on each update.
 */
#include "editor/commands/CommandStates.h"

#include <QString>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <pugixml.hpp>
#include <vector>

#include "editor/commands/EditCommands.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/ExportNames.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/PageCommands.h"
#include "editor/commands/PanelNames.h"
#include "editor/frame/ShapeKinds.h"
#include "editor/commands/ViewCommands.h"
#include "editor/commands/unitLibInsert.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/Rounding.h"
#include "platform/TextValues.h"

namespace {

using N = std::string_view;
using TNames = std::span<const N>;

// Stacking order of the tool window: every group's panels appear in it in the order the group shows them.
constexpr N kLegacyPanels[] = {ctl::panelTextFormatToolbar,
                               ctl::panelToolsTextCommon,
                               ctl::panelToolsNormalText,
                               ctl::panelToolsTextOutLine,
                               ctl::PanelToolsCharWidth,
                               ctl::panelToolsCurvedText,
                               ctl::panelToolsProjectiveText,
                               ctl::panelToolsWavyText,
                               ctl::panelToolsMemoText,
                               ctl::panelToolObject,
                               ctl::panelLineShape,
                               ctl::panelRoundRentangle,
                               ctl::panelStar,
                               ctl::panelToolsAdvAllignment,
                               ctl::panelPolygonColor,
                               ctl::panelColorSolid,
                               ctl::panelColorGradient,
                               ctl::panelColorImage,
                               ctl::panelBrightnessContrast,
                               ctl::panelHSL,
                               ctl::panelObjectShadow,
                               ctl::panelObjectFrames,
                               ctl::panelObjectBlur,
                               ctl::panelObjectEmboss,
                               ctl::panelObjectOutline};
// The first fourteen are the tool panels.
constexpr size_t kToolPanelCount = 14;

// Each information label's name paired with the caption shown before it, in the order InfoLabels
// hands them out; InformationStates fills in the values.
constexpr TInfoLabel kInfoLabels[] = {{ctl::lblNoOfObjectValue, "No. of Objects :"},
                                      {ctl::lblNoofTextsValue, "No. of Texts :"},
                                      {ctl::lblCanvasSizeValue, "Canvas Size :"},
                                      {ctl::lblResolutionValue, "Resolution :"},
                                      {ctl::lblWorkingFileSavedValue, "Working File Saved :"}};

// Shapes and pictures the information counts as objects, by their own classes.
constexpr std::array<const char*, 14> kObjectClasses = {
    "TdtpRectangleShape", "TdtpRoundRectShape", "TdtpFreehandShape", "TdtpLineShape",
    "TdtpTriangleShape",  "TdtpPentagonShape",  "TdtpStarShape",     "TdtpRhombusShape",
    "TdtpTrapezoidShape", "TdtpBitmapShape",    "TdtpSnapBitmap",    "TdtpExposedMetafile",
    "TdtpEllipseShape",   "TdtpGroupShape"};
// Ungroup is offered only when the one selected shape is exactly of this class.
constexpr std::array<const char*, 1> kGroupClass = {"TdtpGroupShape"};

// Enabled while the document has a page.
constexpr N kPageCommands[] = {cmd::mnuClose,
                               cmd::mnuPrint,
                               cmd::mnuSaveAs,
                               cmd::mnuSaveTemplate,
                               cmd::mnuImportImage,
                               cmd::mnuImportCustomGraphic,
                               cmd::mnuImportMetafiles,
                               cmd::mnuExportFullColorLogo,
                               cmd::mnuExportBlackWhite,
                               cmd::mnuExportGreyScale};
// All four zoom commands are disabled together when there is no document; the update sets the fit
// pair and the two zoom steps separately.
constexpr N kZoomCommands[] = {cmd::mnuZoomWidth, cmd::mnuZoomPage, cmd::mnuZoomIn, cmd::mnuZoomOut};
constexpr N kFitCommands[] = {cmd::mnuZoomWidth, cmd::mnuZoomPage};
constexpr N kSaveCommands[] = {cmd::mnuSave};
// Revert goes with Undo: both are enabled only while an undo step exists.
constexpr N kUndoCommands[] = {cmd::mnuUndo, cmd::mnuRevert};
constexpr N kRedoCommands[] = {cmd::mnuRedo};
constexpr N kGridCommands[] = {cmd::mnuGrid};
// Enabled while shapes are selected.
constexpr N kSelectionCommands[] = {cmd::mnuLock, cmd::mnuUnlock, cmd::mnuHide, cmd::mnuUnHide};
// Enabled while the page has shapes.
constexpr N kShapeCommands[] = {cmd::mnuLockAll, cmd::mnuUnlockAll, cmd::mnuHideAll, cmd::mnuUnhideAll};
constexpr N kGroupCommands[] = {cmd::mnuGroup};
constexpr N kUngroupCommands[] = {cmd::mnuUnGroup};
// The order commands need a selection that is not the whole page, since with every shape selected
// there is nothing to move past.
constexpr N kOrderCommands[] = {cmd::mnuBringToFront, cmd::mnuBringToClose, cmd::mnuSendToBack,
                                cmd::mnuSendToFarther};
// Alignment and spacing need at least two selected shapes.
constexpr N kAlignCommands[] = {cmd::mnuTop,    cmd::mnuHorizondalCenter, cmd::mnuVerticalCenter,
                                cmd::mnuBottom, cmd::mnuAbsoluteCenter,   cmd::mnuRight,
                                cmd::mnuLeft,   cmd::mnuVerticalSpacing,  cmd::mnuHorizontalSpacing};
constexpr N kClipboardCommands[] = {cmd::mnuCut, cmd::mnuCopy, cmd::mnuObjectDelete, cmd::mnuDuplicate};
constexpr N kPasteCommands[] = {cmd::mnuPaste};
constexpr N kSelectAllCommands[] = {cmd::mnuSelectAll};
constexpr N kResizeAllCommands[] = {cmd::mnuResizeAllObjectText};
constexpr N kNextPageCommands[] = {cmd::mnuNextPage};
constexpr N kPreviousPageCommands[] = {cmd::mnuPreviousPage};
constexpr N kPageListCommands[] = {cmd::mnuEditPageName,           cmd::mnuResizeCanvas,
                                   cmd::mnuCanvasBackground,       cmd::mnuAddPageEnd,
                                   cmd::mnuAddPageCurrentLocation, cmd::mnuDeletePage};
// The layer panel's opacity, delete and move buttons act on the selection.
constexpr N kSelectionControls[] = {ctl::tbarOpacityCommon, ctl::btnDeleteLayer, ctl::btnMoveDown,
                                    ctl::btnMoveUp};
constexpr N kLayerShapeControls[] = {ctl::chkAllLayer, ctl::btnAllVisible, ctl::btnAllLock};
constexpr N kLayerPageControls[] = {ctl::btnAddLayer};
constexpr N kTextFormatButtons[] = {ctl::tbtnBold,          ctl::tbtnItalics,       ctl::tbtnUnderline,
                                    ctl::tbtnStrikeout,     ctl::tbtnTextAlignleft, ctl::tbtnTextAlignCenter,
                                    ctl::tbtnTextAlignRight};
constexpr N kFlipButtons[] = {ctl::tbtnHorizondalFlip, ctl::tbtnVerticalFlip};

// Every command the command states set, disabled together when there is no document to act on. A menu
// command and its classic tool button are one action, so naming the command sets both.
constexpr TNames kDocumentCommands[] = {
    kPageCommands,       kZoomCommands,      kSaveCommands,         kUndoCommands,     kRedoCommands,
    kGridCommands,       kSelectionCommands, kShapeCommands,        kGroupCommands,    kUngroupCommands,
    kOrderCommands,      kAlignCommands,     kClipboardCommands,    kPasteCommands,    kSelectAllCommands,
    kResizeAllCommands,  kNextPageCommands,  kPreviousPageCommands, kPageListCommands, kSelectionControls,
    kLayerShapeControls, kLayerPageControls, kTextFormatButtons,    kFlipButtons};

// Collects frame states for one ApplyStates call. Each entry sets only the field it names through
// a designated initializer, leaving every other field default-initialised.
class TStates {
public:
    // One entry per name, so a group of n names adds n entries that all carry the same enabled
    // flag.
    void Enable(TNames names, bool enabled)
    {
        for (N name : names) List.push_back({.Name = std::string(name), .Enabled = enabled});
    }
    void Caption(N name, std::string text)
    {
        List.push_back({.Name = std::string(name), .Caption = std::move(text)});
    }

    // The states in the order they were added; the caller passes it to ApplyStates and may clear
    // it to reuse the builder.
    TFrameStates List;
};

// Walks the current page's shapes by index and counts each shape that IsExactlyOneOf matches
// against classes; a shape counts once however the list is arranged.
int CountExactly(const TdtpDocument& document, std::span<const char* const> classes)
{
    int count = 0;
    for (int i = 0; i < document.ShapeCount(); ++i)
        if (IsExactlyOneOf(document.GetShape(i), classes)) ++count;
    return count;
}

// Millimetres to two decimals, shown without trailing zeros.
std::string MillimetreText(double millimetres)
{
    // Scales to hundredths, rounds half to even and scales back. For example, 297.125 becomes
    // 29712.5, which rounds to 29712 and shows as 297.12.
    return FloatToText(static_cast<double>(RoundHalfEven(millimetres * 100)) / 100);
}

bool HasWorkingFile(const TEditorContext& ctx)
{
    // Both conditions are needed: a file name alone is not enough, and a document with pages but
    // no name has no working file either.
    return !ctx.State.CurrentFileName.empty() && ctx.FDocument.PageCount() > 0;
}

void ShowStatus(TEditorContext& ctx)
{
    const std::string& path = ctx.State.CurrentFileName;
    // A closed document keeps its file name for the next Save, but the status bar no longer shows it.
    if (!HasWorkingFile(ctx))
        ShowUnsavedStatus(ctx);
    else
        ShowProjectStatus(ctx, path, ctx.State.ProjectInfo.LastModified);
}

// Sets the captions of all five information labels for the current page; the canvas size reads,
// for example, "210 X 297 Mm".
void InformationStates(TStates& states, const TEditorContext& ctx, const TdtpPage& page)
{
    const TdtpDocument& document = ctx.FDocument;
    states.Caption(ctl::lblNoOfObjectValue, std::to_string(CountObjects(ctx)));
    states.Caption(ctl::lblNoofTextsValue, std::to_string(CountTexts(ctx)));
    states.Caption(ctl::lblCanvasSizeValue,
                   MillimetreText(page.PageWidth()) + " X " + MillimetreText(page.PageHeight()) + " Mm");
    // The render DPI is rounded half to even, so 96.5 shows as "96 DPI" and 97.5 as "98 DPI".
    states.Caption(ctl::lblResolutionValue, std::to_string(RoundHalfEven(document.RenderDPI())) + " DPI");
    states.Caption(ctl::lblWorkingFileSavedValue, HasWorkingFile(ctx) ? "yes" : "No");
}

// Paste takes this program's shapes only. From the system clipboard that is what its change notice last
// found; the document's own buffer holds nothing else.
bool CanPaste(const TEditorContext& ctx)
{
    const TdtpDocument& document = ctx.FDocument;
    return document.UseClipboard() ? ctx.State.ClipboardHoldsShapes : document.CanPaste();
}

}  // namespace

std::span<const std::string_view> LegacyPanelNames()
{
    return kLegacyPanels;
}

std::span<const std::string_view> ToolPanelNames()
{
    // The first kToolPanelCount entries, from the text format toolbar through the advanced
    // alignment panel. The colour and effect panels after them are never touched by
    // showToolPanelGroup.
    return std::span<const std::string_view>(kLegacyPanels).first(kToolPanelCount);
}

std::span<const TInfoLabel> InfoLabels()
{
    return kInfoLabels;
}

bool IsOwnSelectionData(const std::string& text)
{
    // A cheap check comes first: text that does not begin with the XML declaration is rejected
    // without parsing.
    if (!text.starts_with("<?xml")) return false;
    // More than a paste takes is not parsed at every change of the clipboard; the paste says why it refuses.
    if (text.size() > TdtpDocument::kMaxPasteBytes) return true;
    pugi::xml_document document;
    // Text that fails to parse is not shapes.
    if (!document.load_string(text.c_str())) return false;
    // Only the root element's name is compared; what it contains is not checked here.
    return std::string_view(document.document_element().name()) == "Selection";
}

void ClipboardChanged(TEditorContext& ctx)
{
    // This is read once per change, so CanPaste and every later update use the flag rather than
    // reading the clipboard again.
    ctx.State.ClipboardHoldsShapes = IsOwnSelectionData(ctx.Services.ClipboardText());
    // Without a page, no command acts; the next update enables paste.
    if (ctx.FDocument.CurrentPage() == nullptr) return;
    TStates states;
    // Only the paste entry is sent, so every other command keeps the state the last update gave
    // it.
    states.Enable(kPasteCommands, CanPaste(ctx));
    ctx.Frames.ApplyStates(states.List);
}

int CountObjects(const TEditorContext& ctx)
{
    return CountExactly(ctx.FDocument, kObjectClasses);
}

int CountTexts(const TEditorContext& ctx)
{
    return CountExactly(ctx.FDocument, kTextKinds);
}

void showToolPanelGroup(TEditorContext& ctx, std::string_view group)
{
    // Every text group begins with these three panels. For example, panelToolsWavyText shows them,
    // then outline, character width and wavy, then alignment: seven shown and the other seven tool
    // panels hidden.
    const std::initializer_list<N> textStart = {ctl::panelTextFormatToolbar, ctl::panelToolsTextCommon,
                                                ctl::panelToolsNormalText};
    std::vector<N> shown;
    const auto show = [&shown](std::initializer_list<N> panels) { shown.insert(shown.end(), panels); };
    if (group == ctl::panelToolsNormalText) {
        show(textStart);
    } else if (group == ctl::panelToolsCurvedText || group == ctl::panelToolsProjectiveText ||
               group == ctl::panelToolsWavyText) {
        show(textStart);
        show({ctl::panelToolsTextOutLine, ctl::PanelToolsCharWidth, group});
    } else if (group == ctl::panelToolsMemoText) {
        show(textStart);
        show({ctl::panelToolsMemoText});
    } else if (group == ctl::panelToolsTextOutLine) {
        show(textStart);
        show({ctl::panelToolsTextOutLine, ctl::PanelToolsCharWidth});
    } else if (group == ctl::panelLineShape || group == ctl::panelRoundRentangle || group == ctl::panelStar) {
        show({ctl::panelToolObject, group});
    } else {
        show({ctl::panelToolObject});
    }
    // Every group, text or object, ends with the advanced alignment panel.
    show({ctl::panelToolsAdvAllignment});
    TFrameStates states;
    // One entry goes out per tool panel, visible or not, so the previous group's panels are hidden
    // in the same call. The entries follow ToolPanelNames order whatever order shown has.
    for (N panel : ToolPanelNames()) {
        const bool visible = std::find(shown.begin(), shown.end(), panel) != shown.end();
        states.push_back({.Name = std::string(panel), .Visible = visible});
    }
    ctx.Frames.ApplyStates(states);
}

void choosePanelsForShape(TEditorContext& ctx, TdtpShape*)
{
    TdtpDocument& document = ctx.FDocument;
    const TWaitCursor wait(ctx.Services);
    // With no page or no selection the panels stay as they are, and only the command states are
    // updated.
    if (document.CurrentPage() != nullptr && document.SelectedCount() > 0) {
        TdtpShape* first = document.SelectedShape(0);
        ctx.State.FPanelShape = first;
        // Text kinds by their own classes; a text of another class falls to the shapes below.
        const std::string_view own = first->ClassName();
        if (own == "TdtpTextShape")
            showToolPanelGroup(ctx, ctl::panelToolsNormalText);
        else if (own == "TdtpCurvedText")
            showToolPanelGroup(ctx, ctl::panelToolsCurvedText);
        else if (own == "TdtpProjectiveText")
            showToolPanelGroup(ctx, ctl::panelToolsProjectiveText);
        else if (own == "TdtpWavyText")
            showToolPanelGroup(ctx, ctl::panelToolsWavyText);
        else if (own == "TdtpMemoShape")
            showToolPanelGroup(ctx, ctl::panelToolsMemoText);
        else if (own == "TdtpOutLineText")
            showToolPanelGroup(ctx, ctl::panelToolsTextOutLine);
        else if (own == "TdtpLineShape")
            ;  // a line keeps the group shown before
        else if (own == "TdtpRoundRectShape")
            showToolPanelGroup(ctx, ctl::panelRoundRentangle);
        else if (own == "TdtpStarShape")
            showToolPanelGroup(ctx, ctl::panelStar);
        else
            showToolPanelGroup(ctx, ctl::panelToolObject);
    }
    // Runs in every case, after any panel change.
    UpdateCommandStates(ctx);
}

void EnablePanels(TEditorContext& ctx, bool enabled)
{
    TFrameStates states;
    for (N panel : kLegacyPanels) states.push_back({.Name = std::string(panel), .ControlsEnabled = enabled});
    ctx.Frames.ApplyStates(states);
}

void ShowWorkingFileSaved(TEditorContext& ctx)
{
    TStates states;
    states.Caption(ctl::lblWorkingFileSavedValue, HasWorkingFile(ctx) ? "yes" : "No");
    ctx.Frames.ApplyStates(states.List);
}

void SetNoDocumentState(TEditorContext& ctx)
{
    TStates states;
    states.List.push_back({.Name = std::string(ctl::imageObjectPreview), .Value = QString()});
    for (N panel : kLegacyPanels)
        states.List.push_back({.Name = std::string(panel), .ControlsEnabled = false});
    for (TNames names : kDocumentCommands) states.Enable(names, false);
    ctx.Frames.ApplyStates(states.List);
}

void UpdateCommandStates(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    TEditorState& state = ctx.State;
    const TWaitCursor wait(ctx.Services);
    const TdtpPage* page = document.CurrentPage();
    const int pages = document.PageCount();
    // Without a page the shape and selection counts are taken as zero, so every command that needs
    // them is disabled.
    const int shapes = page != nullptr ? document.ShapeCount() : 0;
    const int selected = page != nullptr ? document.SelectedCount() : 0;
    // FPanelShape moves to the first selected shape only when there is one; with no selection it
    // keeps the last shape.
    if (selected > 0) state.FPanelShape = document.SelectedShape(0);
    ShowStatus(ctx);

    TStates states;
    states.Enable(kPageCommands, pages > 0);
    // Save follows Modified alone, even when there is no page.
    states.Enable(kSaveCommands, document.Modified());
    // The page and save states are applied before EnableOutputCommands sends its own list. The
    // builder is then cleared and reused for the rest.
    ctx.Frames.ApplyStates(states.List);
    states.List.clear();
    EnableOutputCommands(ctx);
    // Zoom acts on a page, and steps only inside the zoom's range.
    states.Enable(kFitCommands, pages > 0);
    // Each zoom step is enabled only while its check accepts the current percent, so at one end of
    // the range only the other step stays enabled.
    states.Enable(std::array{cmd::mnuZoomIn}, pages > 0 && ZoomInAllowed(document.ZoomPercent()));
    states.Enable(std::array{cmd::mnuZoomOut}, pages > 0 && ZoomOutAllowed(document.ZoomPercent()));
    states.List.push_back({.Name = std::string(frames::cmbZoom),
                           .Value = QString::fromStdString(ZoomText(document.ZoomPercent()))});
    // The grid entry carries both its enabled flag and a check mark showing whether the grid is
    // the helper method.
    states.List.push_back({.Name = std::string(cmd::mnuGrid),
                           .Enabled = pages > 0,
                           .Checked = document.HelperMethod() == hmGrid});
    states.Enable(kUndoCommands, document.UndoCount() > 0);
    states.Enable(kRedoCommands, document.RedoCount() > 0);
    states.Enable(kSelectionCommands, selected > 0);
    states.Enable(kShapeCommands, shapes > 0);

    // With no page only the saved label is set; the other information labels and the page-bound
    // groups keep their last states.
    if (page == nullptr) states.Caption(ctl::lblWorkingFileSavedValue, "No");
    if (page != nullptr) {
        InformationStates(states, ctx, *page);
        TdtpShape* first = selected > 0 ? document.SelectedShape(0) : nullptr;
        states.Enable(kGroupCommands, selected > 1);
        states.Enable(kUngroupCommands, selected == 1 && IsExactlyOneOf(first, kGroupClass));
        // For example, with 3 of 5 shapes selected the order commands are enabled; with 5 of 5
        // they are not.
        states.Enable(kOrderCommands, selected > 0 && selected < shapes);
        states.Enable(kAlignCommands, selected > 1);
        states.Enable(kClipboardCommands, selected > 0);
        states.Enable(kPasteCommands, CanPaste(ctx));
        states.Enable(kSelectAllCommands, shapes > 0);
        states.Enable(kResizeAllCommands, shapes > 1);
        const int index = document.CurrentPageIndex();
        // At index 0 of 3 pages, next is enabled and previous disabled; a single page disables
        // both.
        states.Enable(kNextPageCommands, index < pages - 1);
        states.Enable(kPreviousPageCommands, index > 0);
        states.Enable(kPageListCommands, pages > 0);
        states.Enable(kSelectionControls, selected > 0);
        states.Enable(kLayerShapeControls, shapes > 0);
        states.Enable(kLayerPageControls, pages > 0);
        // The text format buttons also need the panel shape to be exactly one of the formattable
        // text kinds, while flip needs only a selected panel shape.
        const bool focused = state.FPanelShape != nullptr && selected > 0;
        states.Enable(kTextFormatButtons, focused && IsExactlyOneOf(state.FPanelShape, kTextFormatKinds));
        states.Enable(kFlipButtons, focused);
    }
    ctx.Frames.ApplyStates(states.List);
}

void EnableOutputCommands(TEditorContext& ctx)
{
    TEditorState& state = ctx.State;
    // This runs on every command-state update, so the three extensions are reset to "png" each
    // time and the four output entries are enabled whatever the document holds.
    state.ObjectThumbnailExt = state.ObjectFileExt = state.TemplateThumbnailExt = "png";
    TFrameStates states;
    for (std::string_view name : {frames::AdvShapeButton5, frames::AdvShapeButton6,
                                  cmd::AdvPreviewMainMenuItem7, cmd::AdvPreviewMainMenuItem8})
        states.push_back({.Name = std::string(name), .Enabled = true});
    ctx.Frames.ApplyStates(states);
}
