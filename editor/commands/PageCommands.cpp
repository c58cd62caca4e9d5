#include "editor/commands/PageCommands.h"

#include <QVariant>
#include <algorithm>
#include <exception>

#include "editor/commands/PanelNames.h"
#include "editor/frame/PanelRoutines.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/LayerNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/ViewCommands.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/Bitmap32.h"
#include "platform/TextValues.h"

namespace {

std::string Formatted(std::string_view pattern, std::string_view placeholder, const std::string& value)
{
    std::string text(pattern);
    const size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
    return text;
}

// The panels follow the page now shown and its focused shape: the Layers dock lists that page.
void ChoosePanels(TEditorContext& ctx)
{
    PanelsFollowFocus(ctx);
}

// Once the page shown is another than the panels show: nothing stays selected on the other pages, and the
// panels show the page now shown. Nothing happens while they show it.
void FollowShownPage(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    const TdtpPage* shown = document.CurrentPage();
    if (shown == nullptr) return;
    // A selection on a page no longer shown could still be cut, deleted or changed by what acts on "the
    // selection" while the user sees other shapes.
    std::vector<TdtpShape*> leftSelected;
    for (int p = 0; p < document.PageCount(); ++p) {
        TdtpPage* page = document.GetPage(p);
        if (page == shown || !page->IsLoaded()) continue;
        for (int i = 0; i < page->ShapeCount(); ++i)
            if (page->GetShape(i)->Selected()) leftSelected.push_back(page->GetShape(i));
    }
    // The Layers dock still listing other shapes is how a change of page shows; the page's own events (its
    // thumbnail drawn again) find it as it was and leave the panels alone.
    const bool listsOtherShapes =
        LayerRowsFromValue(ctx.Frames.Value(ctl::grdlayerOptions)) != LayerRowsOf(document);
    if (leftSelected.empty() && !listsOtherShapes) return;
    if (!leftSelected.empty()) {
        // One selection event for them all, once they are all deselected.
        document.BeginUpdate();
        try {
            for (TdtpShape* shape : leftSelected) shape->SetSelected(false);
        } catch (...) {
            document.EndUpdate();
            throw;
        }
        document.EndUpdate();
    }
    PanelsFollowFocus(ctx);
}

// The list's rows: one per page, captioned with the page's name; setting them repaints the list.
void RefreshThumbnailList(TEditorContext& ctx)
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(ctx.FDocument.PageCount()));
    for (int i = 0; i < ctx.FDocument.PageCount(); ++i) names.push_back(ctx.FDocument.GetPage(i)->GetName());
    ctx.Frames.Apply({.Name = std::string(ctl::lvThumbs), .Items = std::move(names)});
}

int ThumbnailCount(TEditorContext& ctx)
{
    const auto items = ctx.Frames.ReadState(ctl::lvThumbs).Items;
    return items ? static_cast<int>(items->size()) : 0;
}

void SelectThumbnails(TEditorContext& ctx, const std::vector<int>& rows)
{
    QVariantList list;
    for (int row : rows) list.push_back(row);
    ctx.Frames.SetValue(ctl::lvThumbs, list);
}

// After the pages changed under the list, it shows the current page as its selection.
void SelectCurrentThumbnail(TEditorContext& ctx)
{
    const int current = ctx.FDocument.CurrentPageIndex();
    SelectThumbnails(ctx, current >= 0 ? std::vector<int>{current} : std::vector<int>{});
}

// Adding a page can be refused (a document holds at most so many pages): the user is told, nothing changes.
template <class Adding>
void AddShowingRefusal(TEditorContext& ctx, Adding adding)
{
    try {
        adding();
    } catch (const std::exception& error) {
        ctx.Services.MessageDlg(error.what(), mtError, mbOK);
        return;
    }
    SelectCurrentThumbnail(ctx);
    ChoosePanels(ctx);
}

void ShowConceptDock(TEditorContext& ctx)
{
    ctx.Frames.ShowFrame(frames::dockpanelLeft1, true);
}

void SizeImageList(TEditorContext& ctx)
{
    TThumbImageList& list = ctx.State.ilThumbs;
    const int width = ctx.FDocument.ThumbnailWidth(), height = ctx.FDocument.ThumbnailHeight();
    if (list.Width == width && list.Height == height) return;
    // Pictures of the old size would not fit the list's rows.
    list.Width = width;
    list.Height = height;
    list.Pictures.clear();
}

std::shared_ptr<const TBitmap32> CopyOf(const TBitmap32* bitmap)
{
    if (bitmap == nullptr) return nullptr;
    auto copy = std::make_shared<TBitmap32>();
    copy->Assign(*bitmap);
    return copy;
}

void RenamePage(TEditorContext& ctx, TdtpPage& page, const std::string& text)
{
    // Blanks alone name nothing: the page keeps its name.
    if (TrimBlanks(text).empty()) return;
    page.SetName(text);
    RefreshThumbnailList(ctx);
    ctx.FDocument.Repaint();
}

void EditPageName(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    const int index = document.CurrentPageIndex();
    TdtpPage* page = document.CurrentPage();
    if (page == nullptr || index >= ThumbnailCount(ctx)) return;
    const std::optional<std::string> answer =
        ctx.Services.InputQuery(std::string(kPageNameTitle), std::string(kPageNamePrompt), page->GetName());
    if (answer) RenamePage(ctx, *page, *answer);
}

void StepPage(TEditorContext& ctx, int step)
{
    TdtpDocument& document = ctx.FDocument;
    const int target = document.CurrentPageIndex() + step;
    if (target < 0 || target >= document.PageCount()) return;
    document.SetCurrentPageIndex(target);
    SelectCurrentThumbnail(ctx);
    ChoosePanels(ctx);
}

void OpenCanvasSetup(TEditorContext& ctx)
{
    ctx.Services.RunPreferences(ctx, TPreferencesPage::CanvasSetup);
}

void ResetDragState(TEditorState& state)
{
    state.FDragSource = TDragSource::None;
    state.FDragKind = TDragKind::None;
    state.FDragItem = nullptr;
    state.FDragIndex = -1;
    state.FDragStartPage = -1;
}

// A drop ends the drag whatever the drop did.
class TDragEnd {
public:
    explicit TDragEnd(TEditorState& state) : FState(state) {}
    ~TDragEnd() { ResetDragState(FState); }
    TDragEnd(const TDragEnd&) = delete;
    TDragEnd& operator=(const TDragEnd&) = delete;

private:
    TEditorState& FState;
};

// Shapes dragged from the canvas onto another page's thumbnail move there (copy: stay as well), as one undo
// group. They travel as the drag's own data; the clipboard is left as the user had it.
void DropShapesOnPage(TEditorContext& ctx, int target, bool copy, const std::string& xml)
{
    TdtpDocument& document = ctx.FDocument;
    document.EndDrag(false);
    if (target < 0 || target >= document.PageCount() || target == document.CurrentPageIndex() || xml.empty())
        return;
    {
        const TdtpUndoGroup group(document);
        if (!copy) document.DeleteSelection();
        document.SetCurrentPageIndex(target);
        document.InsertSelectionXml(xml);
    }
    SelectCurrentThumbnail(ctx);
    ChoosePanels(ctx);
}

void DropPageOnPage(TEditorContext& ctx, int target, bool copy)
{
    TdtpDocument& document = ctx.FDocument;
    const int from = ctx.State.FDragIndex;
    if (from < 0 || from >= document.PageCount() || target < 0) return;
    if (copy) {
        try {
            document.CopyPage(from, target);
        } catch (const std::exception& error) {
            ctx.Services.MessageDlg(error.what(), mtError, mbOK);
            return;
        }
    } else {
        document.MovePage(from, target);
    }
    SelectThumbnails(ctx, {target});
    ChoosePanels(ctx);
}

using P = TActionPlace;
constexpr TMainActionSpec kPageActions[] = {
    {cmd::mnuAddPageEnd, "Add New Canvas to Project", "", P::Shortcut, true, "", mnuAddPageEndClick},
    {cmd::mnuAddPageCurrentLocation, "Add New Canvas At Current Location", "", P::Shortcut, true, "",
     mnuAddPageCurrentLocationClick},
    {cmd::mnuResizeCanvas, "Resize Canvas", "", P::ViewMenu, true, "", AdvGBtnResizeClick},
    {cmd::mnuEditPageName, "Edit Canvas Name...", "", P::Shortcut, true, "", mnuEditPageNameClick},
    {cmd::mnuDeletePage, "Delete Selected Canvas", "", P::Shortcut, true, "", mnuDeletePageClick},
    {cmd::mnuPreviousPage, "Previous Canvas", "", P::Shortcut, true, "", mnuPreviousPageClick},
    {cmd::mnuNextPage, "Next Canvas", "", P::Shortcut, true, "", mnuNextPageClick},
    {cmd::mnuAutomaticThumbnail, "Automatic Thumbnail Update", "", P::Shortcut, true, "",
     mnuAutomaticThumbnailClick},
    {cmd::mnuPreview, "Preview", "", P::ViewMenu, true, "", mnuPreviewClick},
    {cmd::mnuInfo, "Info", "", P::ViewMenu, true, "", mnuInfoClick},
};

}  // namespace

TActionSpecs PageActionSpecs()
{
    return kPageActions;
}

// ---- The list's pictures ----

void SetUpThumbnailList(TEditorContext& ctx)
{
    SizeImageList(ctx);
    RefreshThumbnailList(ctx);
}

void RebuildCurrentThumbnail(TEditorContext& ctx)
{
    TdtpPage* page = ctx.FDocument.CurrentPage();
    if (page == nullptr) return;
    if (page->ThumbnailDirty() || page->Thumbnail() == nullptr) page->UpdateThumbnail();
}

void FDocumentPageChanged(TEditorContext& ctx, TdtpPage* page)
{
    if (page != nullptr) {
        SizeImageList(ctx);
        const int index = ctx.FDocument.IndexOfPage(page);
        if (index >= 0) {
            auto& pictures = ctx.State.ilThumbs.Pictures;
            // Rows up to the page's own show the placeholder until their pages' thumbnails are drawn.
            if (static_cast<int>(pictures.size()) <= index) pictures.resize(static_cast<size_t>(index) + 1);
            // A page made here has no thumbnail yet and is drawn at once; a page still in the file keeps
            // its stored one, or the placeholder while its stream is missing.
            if (page->IsLoaded() && page->Thumbnail() == nullptr) page->GetThumbnail();
            // The thumbnail as last drawn or stored.
            pictures[static_cast<size_t>(index)] = CopyOf(page->Thumbnail());
        }
    }
    RefreshThumbnailList(ctx);
    // Pages that came back or went under the list (an Undo, a Redo, a Revert) leave its marks where they
    // were: the list marks the page the canvas shows.
    const std::vector<int> marked = SelectedThumbnails(ctx);
    if (std::find(marked.begin(), marked.end(), ctx.FDocument.CurrentPageIndex()) == marked.end())
        SelectCurrentThumbnail(ctx);
    if (page == nullptr || page == ctx.FDocument.CurrentPage()) PanelsFollowPageSize(ctx);
    FollowShownPage(ctx);
}

// ---- Commands --------------------------------------------------------------------------------------------

void mnuAddPageEndClick(TEditorContext& ctx)
{
    AddShowingRefusal(ctx, [&] { ctx.FDocument.AddPage(); });
}

void AdvGBtnNewClick(TEditorContext& ctx)
{
    mnuAddPageEndClick(ctx);
    ShowConceptDock(ctx);
}

void mnuAddPageCurrentLocationClick(TEditorContext& ctx)
{
    AddShowingRefusal(ctx, [&] { ctx.FDocument.InsertPage(std::max(0, ctx.FDocument.CurrentPageIndex())); });
}

void mnuEditPageNameClick(TEditorContext& ctx)
{
    EditPageName(ctx);
}

void AdvGBtnEditNameClick(TEditorContext& ctx)
{
    EditPageName(ctx);
    ShowConceptDock(ctx);
}

void AdvGlowButton14Click(TEditorContext& ctx)
{
    EditPageName(ctx);
}

void mnuDeletePageClick(TEditorContext& ctx)
{
    deleteSelectedPages(ctx);
}

void AdvGBtnDeleteClick(TEditorContext& ctx)
{
    deleteSelectedPages(ctx);
    ShowConceptDock(ctx);
}

void deleteSelectedPages(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    std::vector<TdtpPage*> pages;
    for (int row : SelectedThumbnails(ctx))
        if (TdtpPage* page = document.GetPage(row)) pages.push_back(page);
    // Every way to delete keeps one page.
    if (document.PageCount() <= 1 || static_cast<int>(pages.size()) >= document.PageCount()) {
        ctx.Services.MessageDlg(std::string(kCannotDeletePagesText), mtInformation, mbOK);
        return;
    }
    if (pages.empty()) return;
    const std::string question = pages.size() == 1
                                     ? Formatted(kDeleteOnePageText, "%s", pages.front()->GetName())
                                     : Formatted(kDeletePagesText, "%d", std::to_string(pages.size()));
    if (ctx.Services.MessageDlg(question, mtConfirmation, mbYes | mbNo | mbCancel) != mrYes) return;
    {
        // Pages deleted together come back together.
        const TdtpUndoGroup group(document);
        for (auto page = pages.rbegin(); page != pages.rend(); ++page)
            document.DeletePage(document.IndexOfPage(*page));
    }
    SelectCurrentThumbnail(ctx);
    ChoosePanels(ctx);
}

void mnuPreviousPageClick(TEditorContext& ctx)
{
    StepPage(ctx, -1);
}

void AdvGBtnPreviousClick(TEditorContext& ctx)
{
    StepPage(ctx, -1);
    ShowConceptDock(ctx);
}

void mnuNextPageClick(TEditorContext& ctx)
{
    StepPage(ctx, 1);
}

void AdvGBtnNextClick(TEditorContext& ctx)
{
    StepPage(ctx, 1);
    ShowConceptDock(ctx);
}

void mnuAutomaticThumbnailClick(TEditorContext& ctx)
{
    ctx.FDocument.SetAutoPageUpdate(ctx.Frames.Checked(cmd::mnuAutomaticThumbnail));
}

void AdvGBtnResizeClick(TEditorContext& ctx)
{
    OpenCanvasSetup(ctx);
}

void AdvGlowButton15Click(TEditorContext& ctx)
{
    OpenCanvasSetup(ctx);
    switch (ctx.FDocument.HelperMethod()) {
        case hmPattern:
            SetCanvasBoxes(ctx, true, false);
            break;
        case hmGrid:
            SetCanvasBoxes(ctx, false, true);
            break;
        case hmNone:
            SetCanvasBoxes(ctx, false, false);
            break;
        case hmDots:
            break;
    }
}

void AdvToolBarNCCanvasOptionClick(TEditorContext& ctx)
{
    ShowConceptDock(ctx);
}

void AdvToolBar4OptionClick(TEditorContext& ctx)
{
    ctx.Frames.ShowFrame(frames::AdvFormatText, false);
    OpenCanvasSetup(ctx);
}

void mnuPreviewClick(TEditorContext& ctx)
{
    ctx.Frames.SetChecked(cmd::mnuInfo, ctx.Frames.Checked(cmd::mnuPreview));
}

void mnuInfoClick(TEditorContext& ctx)
{
    ctx.Frames.SetChecked(cmd::mnuPreview, ctx.Frames.Checked(cmd::mnuInfo));
}

// ---- The page list ----

std::vector<int> SelectedThumbnails(TEditorContext& ctx)
{
    std::vector<int> rows;
    for (const QVariant& row : ctx.Frames.Value(ctl::lvThumbs).toList()) rows.push_back(row.toInt());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void lvThumbsChange(TEditorContext& ctx)
{
    // The list's selection set from code is no choice of the user's.
    if (ctx.State.UpdatingControls) return;
    const std::vector<int> rows = SelectedThumbnails(ctx);
    TdtpDocument& document = ctx.FDocument;
    if (!rows.empty() && rows.front() < document.PageCount()) {
        if (rows.front() != document.CurrentPageIndex()) document.SetCurrentPageIndex(rows.front());
        RebuildCurrentThumbnail(ctx);
    }
    document.Repaint();
    ChoosePanels(ctx);
}

void lvThumbsExit(TEditorContext& ctx)
{
    ctx.FDocument.Repaint();
    ChoosePanels(ctx);
}

void lvThumbsEdited(TEditorContext& ctx, int row, const std::string& text)
{
    if (TdtpPage* page = ctx.FDocument.GetPage(row)) RenamePage(ctx, *page, text);
}

bool lvThumbsKeyDown(TEditorContext& ctx, Qt::Key key)
{
    if (key == Qt::Key_Insert) {
        if (ctx.FDocument.PageCount() >= 1) mnuAddPageEndClick(ctx);
        return true;
    }
    if (key == Qt::Key_Delete) {
        deleteSelectedPages(ctx);
        return true;
    }
    return false;
}

bool lvThumbsPopupAllowed(TEditorContext& ctx)
{
    return ctx.FDocument.CurrentPage() != nullptr;
}

void lvThumbsStartDrag(TEditorContext& ctx, int row)
{
    ResetDragState(ctx.State);
    ctx.State.FDragSource = TDragSource::Thumbs;
    ctx.State.FDragKind = TDragKind::Page;
    ctx.State.FDragIndex = row;
}

bool lvThumbsDragOver(TEditorContext& ctx, bool carriesShapes)
{
    TEditorState& state = ctx.State;
    // Shapes leave the canvas as the drag's own data; the drag is known from the page it started on.
    if (carriesShapes && state.FDragSource != TDragSource::Document) {
        ResetDragState(state);
        state.FDragSource = TDragSource::Document;
        state.FDragKind = TDragKind::Shapes;
        state.FDragItem = ctx.FDocument.GetFocusedShape();
        state.FDragStartPage = ctx.FDocument.CurrentPageIndex();
    }
    return state.FDragSource == TDragSource::Thumbs || state.FDragKind == TDragKind::Shapes;
}

void lvThumbsDragDrop(TEditorContext& ctx, int targetRow, bool copy, const std::string& shapesXml)
{
    const TDragEnd end(ctx.State);
    if (ctx.State.FDragSource == TDragSource::Thumbs)
        DropPageOnPage(ctx, targetRow, copy);
    else if (ctx.State.FDragSource == TDragSource::Document)
        DropShapesOnPage(ctx, targetRow, copy, shapesXml);
}
