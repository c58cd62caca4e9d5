#pragma once
// Pages and page thumbnails: adding, renaming, deleting and stepping through the document's pages, the page
// list's pictures, and pages and shapes dragged onto the list. The list itself is a panel; what it decides
// is decided here, so that tests reach every decision without a display.

#include <QKeyCombination>
#include <string>
#include <string_view>
#include <vector>

#include "editor/frame/ActionRows.h"
#include "editor/frame/EditorContext.h"

class TdtpPage;

namespace cmd {
using N = std::string_view;
inline constexpr N mnuAddPageEnd = "mnuAddPageEnd";
inline constexpr N mnuAddPageCurrentLocation = "mnuAddPageCurrentLocation";
inline constexpr N mnuResizeCanvas = "mnuResizeCanvas";
inline constexpr N mnuEditPageName = "mnuEditPageName";
inline constexpr N mnuDeletePage = "mnuDeletePage";
inline constexpr N mnuPreviousPage = "mnuPreviousPage";
inline constexpr N mnuNextPage = "mnuNextPage";
inline constexpr N mnuAutomaticThumbnail = "mnuAutomaticThumbnail";
inline constexpr N mnuPreview = "mnuPreview";
inline constexpr N mnuInfo = "mnuInfo";
}  // namespace cmd

namespace ctl {
using N = std::string_view;
// The page list, its container in the concept dock and its pop-up menu.
inline constexpr N pnlThumbs = "pnlThumbs";
inline constexpr N lvThumbs = "lvThumbs";
inline constexpr N popupPages = "popupPages";
// The "New Concept Canvas" bar's buttons.
inline constexpr N AdvGBtnNew = "AdvGBtnNew";
inline constexpr N AdvGBtnResize = "AdvGBtnResize";
inline constexpr N AdvGBtnEditName = "AdvGBtnEditName";
inline constexpr N AdvGBtnDelete = "AdvGBtnDelete";
inline constexpr N AdvGBtnPrevious = "AdvGBtnPrevious";
inline constexpr N AdvGBtnNext = "AdvGBtnNext";
// The "Logo Canvas" bar's "Rename" and "Canvas".
inline constexpr N AdvGlowButton14 = "AdvGlowButton14";
inline constexpr N AdvGlowButton15 = "AdvGlowButton15";
}  // namespace ctl

inline constexpr std::string_view kCannotDeletePagesText =
    "Cannot delete these pages.There is atleast one page!.";
inline constexpr std::string_view kDeleteOnePageText = "Do you really want to delete %s?";
inline constexpr std::string_view kDeletePagesText = "Do you really want to delete %d pages?";
inline constexpr std::string_view kPageNameTitle = "Page name";
inline constexpr std::string_view kPageNamePrompt = "Enter Page name";

TActionSpecs PageActionSpecs();

// The list's pictures sized to the document's thumbnails and its rows to the page count.
void SetUpThumbnailList(TEditorContext& ctx);
// The current page's thumbnail drawn again when it is out of date.
void RebuildCurrentThumbnail(TEditorContext& ctx);
// The document's page-changed event: page is null when the document as a whole changed.
void FDocumentPageChanged(TEditorContext& ctx, TdtpPage* page);

// ---- Routines of the menus and ribbon buttons
void mnuAddPageEndClick(TEditorContext& ctx);
void AdvGBtnNewClick(TEditorContext& ctx);
void mnuAddPageCurrentLocationClick(TEditorContext& ctx);
void mnuEditPageNameClick(TEditorContext& ctx);
void AdvGBtnEditNameClick(TEditorContext& ctx);
void AdvGlowButton14Click(TEditorContext& ctx);
void mnuDeletePageClick(TEditorContext& ctx);
void AdvGBtnDeleteClick(TEditorContext& ctx);
void mnuPreviousPageClick(TEditorContext& ctx);
void AdvGBtnPreviousClick(TEditorContext& ctx);
void mnuNextPageClick(TEditorContext& ctx);
void AdvGBtnNextClick(TEditorContext& ctx);
void mnuAutomaticThumbnailClick(TEditorContext& ctx);
void AdvGBtnResizeClick(TEditorContext& ctx);
void AdvGlowButton15Click(TEditorContext& ctx);
void AdvToolBarNCCanvasOptionClick(TEditorContext& ctx);
void AdvToolBar4OptionClick(TEditorContext& ctx);
void mnuPreviewClick(TEditorContext& ctx);
void mnuInfoClick(TEditorContext& ctx);
// Asks, then deletes the pages whose thumbnails are selected.
void deleteSelectedPages(TEditorContext& ctx);

// ---- The page list's handlers
// The rows selected in the list, in list order.
std::vector<int> SelectedThumbnails(TEditorContext& ctx);
// The user changed the list's selection or clicked an item.
void lvThumbsChange(TEditorContext& ctx);
void lvThumbsExit(TEditorContext& ctx);
// The user finished editing row's caption; blanks leave the name.
void lvThumbsEdited(TEditorContext& ctx, int row, const std::string& text);
// Insert and Delete on the list; true when the key was one of them.
bool lvThumbsKeyDown(TEditorContext& ctx, Qt::Key key);
// Whether a right click on the list shows the pop-up menu.
bool lvThumbsPopupAllowed(TEditorContext& ctx);
void lvThumbsStartDrag(TEditorContext& ctx, int row);
// Whether a drag over the list may drop there: a page of the list, or shapes of the canvas.
bool lvThumbsDragOver(TEditorContext& ctx, bool carriesShapes);
// A drop on row targetRow (-1: none); copy while Ctrl is held. shapesXml is the selection a drag from the
// canvas carries (empty for a page drag).
void lvThumbsDragDrop(TEditorContext& ctx, int targetRow, bool copy, const std::string& shapesXml);
