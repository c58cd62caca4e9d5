#pragma once
// Edit and arrange commands: undo and redo, the clipboard, lock and hide, alignment, stacking order and
// grouping, and the canvas's own keys and shape drags. Every entry point of a command (classic item and its
// tool-bar twin, ribbon button or menu, the Alignment dock, the canvas pop-up) runs the one routine below.

#include <string>
#include <string_view>

#include "editor/frame/ActionRows.h"
#include "engine/InputTypes.h"

namespace cmd {
using N = std::string_view;
inline constexpr N mnuModify = "mnuModify";
inline constexpr N mnuUndo = "mnuUndo";
inline constexpr N tbtnUndo = "tbtnUndo";
inline constexpr N mnuRedo = "mnuRedo";
inline constexpr N tbtnRedo = "tbtnRedo";
inline constexpr N mnuCut = "mnuCut";
inline constexpr N tbtnCut = "tbtnCut";
inline constexpr N mnuCopy = "mnuCopy";
inline constexpr N tbtnCopy = "tbtnCopy";
inline constexpr N mnuPaste = "mnuPaste";
inline constexpr N tbtnPaste = "tbtnPaste";
inline constexpr N mnuObjectDelete = "mnuObjectDelete";
inline constexpr N mnuDuplicate = "mnuDuplicate";
inline constexpr N mnuSelectAll = "mnuSelectAll";
inline constexpr N mnuLock = "mnuLock";
inline constexpr N tbtnLock = "tbtnLock";
inline constexpr N mnuLockAll = "mnuLockAll";
inline constexpr N tbtnLockAll = "tbtnLockAll";
inline constexpr N mnuUnlock = "mnuUnlock";
inline constexpr N tbtnUnlock = "tbtnUnlock";
inline constexpr N mnuUnlockAll = "mnuUnlockAll";
inline constexpr N tbtnUnlockAll = "tbtnUnlockAll";
inline constexpr N mnuHide = "mnuHide";
inline constexpr N tbtnHide = "tbtnHide";
inline constexpr N mnuHideAll = "mnuHideAll";
inline constexpr N tbtnHideAll = "tbtnHideAll";
inline constexpr N mnuUnHide = "mnuUnHide";
inline constexpr N tbtnUnHide = "tbtnUnHide";
inline constexpr N mnuUnhideAll = "mnuUnhideAll";
inline constexpr N tbtnUnhideAll = "tbtnUnhideAll";
inline constexpr N mnuTop = "mnuTop";
inline constexpr N tbtnTop = "tbtnTop";
inline constexpr N mnuHorizondalCenter = "mnuHorizondalCenter";
inline constexpr N tbtnHorizondalCenter = "tbtnHorizondalCenter";
inline constexpr N mnuVerticalCenter = "mnuVerticalCenter";
inline constexpr N tbtnVerticalCenter = "tbtnVerticalCenter";
inline constexpr N mnuBottom = "mnuBottom";
inline constexpr N tbtnBottom = "tbtnBottom";
inline constexpr N mnuAbsoluteCenter = "mnuAbsoluteCenter";
inline constexpr N tbtnAbsoluteCenter = "tbtnAbsoluteCenter";
inline constexpr N mnuRight = "mnuRight";
inline constexpr N tbtnRight = "tbtnRight";
inline constexpr N mnuLeft = "mnuLeft";
inline constexpr N tbtnLeft = "tbtnLeft";
inline constexpr N mnuVerticalSpacing = "mnuVerticalSpacing";
inline constexpr N tbtnVerticalSpacing = "tbtnVerticalSpacing";
inline constexpr N mnuHorizontalSpacing = "mnuHorizontalSpacing";
inline constexpr N tbtnHorizontalSpacing = "tbtnHorizontalSpacing";
inline constexpr N mnuBringToFront = "mnuBringToFront";
inline constexpr N tbtnBringToFront = "tbtnBringToFront";
inline constexpr N mnuBringToClose = "mnuBringToClose";
inline constexpr N tbtnBringToClose = "tbtnBringToClose";
inline constexpr N mnuSendToBack = "mnuSendToBack";
inline constexpr N tbtnSendToBack = "tbtnSendToBack";
inline constexpr N mnuSendToFarther = "mnuSendToFarther";
inline constexpr N tbtnSendToFarther = "tbtnSendToFarther";
inline constexpr N mnuGroup = "mnuGroup";
inline constexpr N tbtnGroup = "tbtnGroup";
inline constexpr N mnuUnGroup = "mnuUnGroup";
inline constexpr N tbtnUnGroup = "tbtnUnGroup";
inline constexpr N mnuResizeAllObjectText = "mnuResizeAllObjectText";
}  // namespace cmd

namespace ctl {
using N = std::string_view;
// The ribbon's edit buttons; ribbon Cut and Paste run their own routines, the others the classic commands.
inline constexpr N AdvToolBarClipboard = "AdvToolBarClipboard";
inline constexpr N AdvToolBarArrange = "AdvToolBarArrange";
inline constexpr N AdvGlowButtonUndo = "AdvGlowButtonUndo";
inline constexpr N AdvGlowButtonRedo = "AdvGlowButtonRedo";
inline constexpr N AdvGlowButtonCut = "AdvGlowButtonCut";
inline constexpr N AdvGlowButtonCopy = "AdvGlowButtonCopy";
inline constexpr N AdvGlowButtonPaste = "AdvGlowButtonPaste";
inline constexpr N AdvGlowButtonDelete = "AdvGlowButtonDelete";
inline constexpr N AdvGlowButtonClone = "AdvGlowButtonClone";
inline constexpr N AdvGlowButtonSelect = "AdvGlowButtonSelect";
inline constexpr N AdvGlowButtonGroup = "AdvGlowButtonGroup";
inline constexpr N AdvGlowButtonUnGroup = "AdvGlowButtonUnGroup";
// The classic text bar's Undo and Redo.
inline constexpr N tbtnTextUndo = "tbtnTextUndo";
inline constexpr N tbtnTextRedo = "tbtnTextRedo";
// The ribbon's lock and hide menu, and its "Align" button: a click shows the Alignment dock, its menu holds
// the alignment, spacing and stacking commands.
inline constexpr N AdvGlowMenuButtonLock = "AdvGlowMenuButtonLock";
inline constexpr N AdvGlowMenuButton3 = "AdvGlowMenuButton3";
// The Home page's "Layers" group: a shape's place in the stacking order.
inline constexpr N BringtoFront1 = "BringtoFront1";
inline constexpr N BringCloser1Layer1 = "BringCloser1Layer1";
inline constexpr N SendBack1 = "SendBack1";
inline constexpr N SendBack1Layer1 = "SendBack1Layer1";
// The Alignment dock's buttons.
inline constexpr N AdvBtnTop = "AdvBtnTop";
inline constexpr N AdvBtnBottom = "AdvBtnBottom";
inline constexpr N AdvBtnLeft = "AdvBtnLeft";
inline constexpr N AdvBtnRight = "AdvBtnRight";
inline constexpr N AdvBtnAbsoluteCenter = "AdvBtnAbsoluteCenter";
inline constexpr N AdvBtnVCenter = "AdvBtnVCenter";
inline constexpr N AdvBtnHCenter = "AdvBtnHCenter";
inline constexpr N AdvBtnVSpacing = "AdvBtnVSpacing";
inline constexpr N AdvBtnHspacing = "AdvBtnHspacing";
// The canvas pop-up's sub-menus.
inline constexpr N popupObjectEditing = "popupObjectEditing";
inline constexpr N popupObjectControl = "popupObjectControl";
inline constexpr N popupAlignment = "popupAlignment";
inline constexpr N popupOthers = "popupOthers";
inline constexpr N popupView = "popupView";
}  // namespace ctl

namespace cmd {
// Shows the Alignment dock (the ribbon's "Advanced Alignment" item and the click on its "Align" button).
inline constexpr N AdvancedAlignment1 = "AdvancedAlignment1";
}  // namespace cmd

TActionSpecs EditActionSpecs();

// ---- The commands ----
void mnuUndoClick(TEditorContext& ctx);
void mnuRedoClick(TEditorContext& ctx);
// The classic Cut and Copy remember the projective texts' spacing first; Paste gives it back and lays the
// polygon texts out again, all of it one undo step.
void mnuCutClick(TEditorContext& ctx);
void mnuCopyClick(TEditorContext& ctx);
void mnuPasteClick(TEditorContext& ctx);
// The ribbon's Cut only cuts; its Paste pastes only when the document can.
void AdvGlowButtonCutClick(TEditorContext& ctx);
void AdvGlowButtonPasteClick(TEditorContext& ctx);
void mnuObjectDeleteClick(TEditorContext& ctx);
void mnuDuplicateClick(TEditorContext& ctx);
void mnuSelectAllClick(TEditorContext& ctx);
void mnuLockClick(TEditorContext& ctx);
void mnuLockAllClick(TEditorContext& ctx);
void mnuUnlockClick(TEditorContext& ctx);
void mnuUnlockAllClick(TEditorContext& ctx);
void mnuHideClick(TEditorContext& ctx);
void mnuHideAllClick(TEditorContext& ctx);
void mnuUnHideClick(TEditorContext& ctx);
void mnuUnhideAllClick(TEditorContext& ctx);
void mnuTopClick(TEditorContext& ctx);
void mnuBottomClick(TEditorContext& ctx);
void mnuLeftClick(TEditorContext& ctx);
void mnuRightClick(TEditorContext& ctx);
void mnuAbsoluteCenterClick(TEditorContext& ctx);
void mnuVerticalCenterClick(TEditorContext& ctx);
void mnuHorizondalCenterClick(TEditorContext& ctx);
void mnuVerticalSpacingClick(TEditorContext& ctx);
void mnuHorizontalSpacingClick(TEditorContext& ctx);
void mnuBringToFrontClick(TEditorContext& ctx);
void mnuBringToCloseClick(TEditorContext& ctx);
void mnuSendToBackClick(TEditorContext& ctx);
void mnuSendToFartherClick(TEditorContext& ctx);
// The selection becomes one group with the fixed effect stack, a default name and the editor's size limits,
// as one undo step.
void mnuGroupClick(TEditorContext& ctx);
void mnuUnGroupClick(TEditorContext& ctx);
void mnuResizeAllObjectTextClick(TEditorContext& ctx);
void AdvancedAlignment1Click(TEditorContext& ctx);

// ---- The canvas ----
// The largest width and height the arrow keys grow a shape to, as the size spin edits allow (mm).
inline constexpr float kKeyGrowLimit = 1400;
// A key pressed on the canvas (virtual key numbers): the arrows move or resize the selection, one undo step
// per press. Keys a command of the window owns (Ctrl with A, Z, Y, C, V, X) come as that command's shortcut
// only: key becomes 0 so the document does not run them as well.
void CanvasKeyDown(TEditorContext& ctx, int& key, TShiftState shift);
// The release of V with Ctrl held finishes pasted texts at whole millimetres.
void CanvasKeyUp(TEditorContext& ctx, int key, TShiftState shift);
// The right button on the canvas: a pending frame insertion is cancelled; true when the canvas pop-up is to
// show (the document has a page).
bool CanvasRightButtonDown(TEditorContext& ctx);
// The selection starts to leave the canvas as a drag.
void CanvasStartDrag(TEditorContext& ctx);
// Whether the canvas takes the drag over it; Ctrl makes it a copy.
bool CanvasDragOver(TEditorContext& ctx, TShiftState shift);
// Shapes dropped on the canvas: moved (or copied with Ctrl) from the page the drag started on to the current
// page, as the drag's XML, one undo step.
void CanvasDragDrop(TEditorContext& ctx, TShiftState shift, const std::string& xml);
