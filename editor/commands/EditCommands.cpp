/*
 * Implements the Edit menu's commands and the canvas's keyboard and drag handling on the document.
 * Commands that arrange or change shapes run inside a TdtpUndoGroup or a TSelectionBatch so their
 * work lands as one step, and most then bring the panels to the focused shape. Cut, copy and every
 * canvas key press record each selected projective text's character spacing in the editor state.
 * Paste and the Ctrl+V key-up give that spacing back by selection position, and the key-up's
 * re-layout joins the paste's undo step when UndoCountAfterPaste shows nothing came between. The
 * drag fields in TEditorState are set by CanvasStartDrag and cleared by the drop.
 */
#include "editor/commands/EditCommands.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "editor/commands/PanelNames.h"
#include "editor/frame/PanelRoutines.h"
#include "editor/frame/MainFrames.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/ShapeNames.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/frame/ShapeKinds.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpProjectiveText.h"
#include "platform/Rounding.h"

namespace {

// Virtual key numbers the canvas handles.
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
// Ctrl with these letters are shortcuts of the window's commands (Select All, Undo, Redo, Copy, Paste, Cut).
constexpr int kCommandLetters[] = {'A', 'Z', 'Y', 'C', 'V', 'X'};

// A shrink by a key leaves a side only when it stays above this (mm).
constexpr float kKeyMinSize = 1;
// The plain arrow keys move by this (mm).
constexpr float kKeyStep = 1;
// The height nudge that lays a pasted polygon text out again (mm).
constexpr float kLayoutNudge = 1;

// A copy of the current page's shape pointers in index order, so loops that change flags walk a
// fixed list.
std::vector<TdtpShape*> PageShapes(const TdtpDocument& document)
{
    std::vector<TdtpShape*> shapes;
    for (int i = 0; i < document.ShapeCount(); ++i) shapes.push_back(document.GetShape(i));
    return shapes;
}

// The panels show the focused shape anew and the commands follow what the page now holds.
void RefreshPanels(TEditorContext& ctx)
{
    TdtpShape* shape = ctx.FDocument.GetFocusedShape();
    PanelsFollowShape(ctx, shape);
}

// Each selected projective text's spacing by its selection position, kept as it is: the pasted XML carries
// the same value, so giving it back changes nothing that the copy did not.
void RememberSpacing(TEditorContext& ctx)
{
    // Spacing is stored by position in SelectedShapes, with nullopt for shapes that are not
    // exactly projective texts, so the positions line up with a later pasted selection.
    const std::vector<TdtpShape*> selected = SelectedShapes(ctx.FDocument);
    // assign drops any earlier record, so copying shapes that include no projective text leaves
    // nothing to restore.
    ctx.State.RememberedSpacing.assign(selected.size(), std::nullopt);
    for (size_t i = 0; i < selected.size(); ++i)
        if (IsExactly<TdtpProjectiveText>(selected[i]))
            ctx.State.RememberedSpacing[i] =
                static_cast<TdtpProjectiveText*>(selected[i])->CharacterSpacing();
}

// Gives the remembered spacing back to the projective text at selection position i; a position past what
// was remembered (more shapes pasted than were cut or copied) keeps the spacing its XML brought.
void RestoreSpacing(TEditorContext& ctx, TdtpShape* shape, size_t i)
{
    const auto& remembered = ctx.State.RememberedSpacing;
    // Also skips shapes that are not projective texts and positions recorded as nullopt.
    if (!IsExactly<TdtpProjectiveText>(shape) || i >= remembered.size() || !remembered[i]) return;
    static_cast<TdtpProjectiveText*>(shape)->SetCharacterSpacing(*remembered[i]);
}

// A step up and back that lays a polygon text out again; it ends at the height it started from.
void NudgeHeight(TdtpShape* shape)
{
    // For example, a height of 40 goes to 41 and back to 40.
    const float height = shape->DocHeight();
    shape->SetDocHeight(height + kLayoutNudge);
    shape->SetDocHeight(height);
}

// A paste that cannot be taken (too much, or data that is no shape) is told; the page stays as it was.
bool PasteTelling(TEditorContext& ctx)
{
    // Paste reports a refusal by throwing; any std::exception becomes an error box and a false
    // return.
    try {
        ctx.FDocument.Paste();
        return true;
    } catch (const std::exception& error) {
        ctx.Services.MessageDlg(error.what(), mtError, mbOK);
        return false;
    }
}

void PasteAndRestore(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    {
        const TdtpUndoGroup group(document);
        // A refused paste returns inside the group, before the pasted-shape pass, and leaves
        // UndoCountAfterPaste as it was.
        if (!PasteTelling(ctx)) return;
        // The selection after Paste is walked by position, the same positions RememberSpacing
        // used.
        const std::vector<TdtpShape*> pasted = SelectedShapes(document);
        for (size_t i = 0; i < pasted.size(); ++i) {
            TdtpShape* shape = pasted[i];
            // Projective texts get their spacing back before the nudge lays them out again;
            // outline texts need only the nudge.
            if (IsExactly<TdtpProjectiveText>(shape)) {
                RestoreSpacing(ctx, shape, i);
                NudgeHeight(shape);
            } else if (IsExactly<TdtpOutLineText>(shape)) {
                NudgeHeight(shape);
            }
        }
    }
    // Read after the group has closed, so CanvasKeyUp can tell whether the paste is still the last
    // undo step.
    ctx.State.UndoCountAfterPaste = document.UndoCount();
}

void SetAllowSelectOf(TEditorContext& ctx, const std::vector<TdtpShape*>& shapes, bool allow)
{
    {
        // All the flag changes happen inside one batch, and the panels are refreshed only after it
        // closes.
        const TSelectionBatch batch(ctx);
        for (TdtpShape* shape : shapes) shape->SetAllowSelect(allow);
    }
    RefreshPanels(ctx);
}

void SetVisibleOf(TEditorContext& ctx, const std::vector<TdtpShape*>& shapes, bool visible)
{
    {
        const TSelectionBatch batch(ctx);
        for (TdtpShape* shape : shapes) shape->SetVisible(visible);
    }
    RefreshPanels(ctx);
}

// Shapes whose Selected flag is set, locked ones included (a locked shape keeps the flag it had).
std::vector<TdtpShape*> FlaggedShapes(const TdtpDocument& document)
{
    std::vector<TdtpShape*> shapes;
    for (TdtpShape* shape : PageShapes(document))
        if (shape->Selected()) shapes.push_back(shape);
    return shapes;
}

// One arranging operation of the document on the selection, as one undo step.
template <void (TdtpDocument::*Operation)()>
void Arrange(TEditorContext& ctx)
{
    // The group closes on return, so the whole operation undoes as one step.
    const TdtpUndoGroup group(ctx.FDocument);
    (ctx.FDocument.*Operation)();
}

using P = TActionPlace;

// Each row ties a command to its caption, shortcut and routine. A non-empty button name, as
// tbtnUndo for Undo, makes that classic tool button share the action; Modify runs a routine that
// does nothing.
constexpr TMainActionSpec kEditActions[] = {
    {cmd::mnuModify, "Modify", "", P::EditMenu, true, "", NothingRoutine},
    {cmd::mnuUndo, "Undo", "Ctrl+Z", P::EditMenu, true, cmd::tbtnUndo, mnuUndoClick},
    {cmd::mnuRedo, "Redo", "Ctrl+Y", P::EditMenu, true, cmd::tbtnRedo, mnuRedoClick},
    {cmd::mnuCut, "Cut", "Ctrl+X", P::EditMenu, true, cmd::tbtnCut, mnuCutClick},
    {cmd::mnuCopy, "Copy", "Ctrl+C", P::EditMenu, true, cmd::tbtnCopy, mnuCopyClick},
    {cmd::mnuPaste, "Paste", "Ctrl+V", P::EditMenu, true, cmd::tbtnPaste, mnuPasteClick},
    {cmd::mnuObjectDelete, "Delete", "", P::EditMenu, true, "", mnuObjectDeleteClick},
    {cmd::mnuDuplicate, "Duplicate", "Ctrl+D", P::EditMenu, true, "", mnuDuplicateClick},
    {cmd::mnuSelectAll, "Select All", "Ctrl+A", P::EditMenu, true, "", mnuSelectAllClick},
    {cmd::mnuLock, "Lock", "Ctrl+L", P::EditMenu, true, cmd::tbtnLock, mnuLockClick},
    {cmd::mnuLockAll, "Lock All", "Ctrl+Shift+L", P::EditMenu, true, cmd::tbtnLockAll, mnuLockAllClick},
    {cmd::mnuUnlock, "Unlock", "Ctrl+K", P::EditMenu, true, cmd::tbtnUnlock, mnuUnlockClick},
    {cmd::mnuUnlockAll, "Unlock All", "Ctrl+Shift+K", P::EditMenu, true, cmd::tbtnUnlockAll,
     mnuUnlockAllClick},
    {cmd::mnuHide, "Hide", "Ctrl+H", P::EditMenu, true, cmd::tbtnHide, mnuHideClick},
    {cmd::mnuHideAll, "Hide All", "Ctrl+Shift+H", P::EditMenu, true, cmd::tbtnHideAll, mnuHideAllClick},
    {cmd::mnuUnHide, "Unhide", "Ctrl+F", P::EditMenu, true, cmd::tbtnUnHide, mnuUnHideClick},
    {cmd::mnuUnhideAll, "Unhide All", "Ctrl+Shift+F", P::EditMenu, true, cmd::tbtnUnhideAll,
     mnuUnhideAllClick},
    {cmd::mnuTop, "Align Top", "", P::EditMenu, true, cmd::tbtnTop, mnuTopClick},
    {cmd::mnuHorizondalCenter, "Horizontal Center", "", P::EditMenu, true, cmd::tbtnHorizondalCenter,
     mnuHorizondalCenterClick},
    {cmd::mnuVerticalCenter, "Vertical Center", "", P::EditMenu, true, cmd::tbtnVerticalCenter,
     mnuVerticalCenterClick},
    {cmd::mnuBottom, "Align Bottom", "", P::EditMenu, true, cmd::tbtnBottom, mnuBottomClick},
    {cmd::mnuAbsoluteCenter, "Absolute Center", "", P::EditMenu, true, cmd::tbtnAbsoluteCenter,
     mnuAbsoluteCenterClick},
    {cmd::mnuRight, "Align Right", "", P::EditMenu, true, cmd::tbtnRight, mnuRightClick},
    {cmd::mnuLeft, "Align Left", "", P::EditMenu, true, cmd::tbtnLeft, mnuLeftClick},
    {cmd::mnuVerticalSpacing, "Vertical Spacing", "", P::EditMenu, true, cmd::tbtnVerticalSpacing,
     mnuVerticalSpacingClick},
    {cmd::mnuHorizontalSpacing, "Horizontal Spacing", "", P::EditMenu, true, cmd::tbtnHorizontalSpacing,
     mnuHorizontalSpacingClick},
    {cmd::mnuBringToFront, "Bring to Front", "", P::EditMenu, true, cmd::tbtnBringToFront,
     mnuBringToFrontClick},
    {cmd::mnuBringToClose, "Bring Closer 1 Layer", "", P::EditMenu, true, cmd::tbtnBringToClose,
     mnuBringToCloseClick},
    {cmd::mnuSendToBack, "Send Back", "", P::EditMenu, true, cmd::tbtnSendToBack, mnuSendToBackClick},
    {cmd::mnuSendToFarther, "Send Back 1 Layer", "", P::EditMenu, true, cmd::tbtnSendToFarther,
     mnuSendToFartherClick},
    {cmd::mnuGroup, "Group", "Ctrl+G", P::EditMenu, true, cmd::tbtnGroup, mnuGroupClick},
    {cmd::mnuUnGroup, "Ungroup", "Ctrl+U", P::EditMenu, true, cmd::tbtnUnGroup, mnuUnGroupClick},
    {cmd::mnuResizeAllObjectText, "Resize All Object or Text", "", P::EditMenu, true, "",
     mnuResizeAllObjectTextClick},
    {cmd::AdvancedAlignment1, "Advanced Alignment", "", P::Shortcut, true, "", AdvancedAlignment1Click},
};

// ---- Arrow keys ----

// The arrow key's move or resize of one shape with grid step g; Ctrl moves by g, Shift (without Ctrl)
// resizes by g, no modifier moves by 1 mm.
void NudgeShape(TdtpShape& shape, int key, TShiftState shift, float g)
{
    const bool ctrl = (shift & ssCtrl) != 0;
    // Ctrl wins over Shift, so Ctrl+Shift moves by the grid and does not resize.
    const bool resize = !ctrl && (shift & ssShift) != 0;
    if (!resize) {
        // For example, with a grid of 5, Ctrl+Right moves 5 mm right while a plain Right moves 1
        // mm.
        const float step = ctrl ? g : kKeyStep;
        switch (key) {
            case kKeyUp:
                shape.SetBoundsTop(shape.GetBoundsTop() - step);
                break;
            case kKeyDown:
                shape.SetBoundsTop(shape.GetBoundsTop() + step);
                break;
            case kKeyLeft:
                shape.SetBoundsLeft(shape.GetBoundsLeft() - step);
                break;
            case kKeyRight:
                shape.SetBoundsLeft(shape.GetBoundsLeft() + step);
                break;
        }
        return;
    }
    const float width = shape.DocWidth();
    const float height = shape.DocHeight();
    const float ratio = shape.AspectRatio();
    const bool aspect = shape.PreserveAspect();
    // The grow limit of the size edits, and a shape's own maximum where it has a smaller one.
    const auto limit = [](float max) { return max > 0 ? std::min(max, kKeyGrowLimit) : kKeyGrowLimit; };
    const float maxWidth = limit(shape.Constraints().MaxWidth);
    const float maxHeight = limit(shape.Constraints().MaxHeight);
    // With the aspect kept, a grow by either key changes both sides, so both must fit; without it
    // each key checks only its own side.
    const bool growFits = aspect ? width + g <= maxWidth && height + g <= maxHeight : true;
    switch (key) {
        case kKeyUp:
            // Up shrinks the height by g, and with the aspect kept the width follows as ratio
            // times the new height. For example, 40 × 20 with ratio 2 and g 5 becomes 30 × 15. The
            // shrink is skipped unless the new height stays above kKeyMinSize.
            if (height - g > kKeyMinSize) shape.ResizeTo(aspect ? ratio * (height - g) : width, height - g);
            break;
        case kKeyLeft:
            // When the aspect is kept, ratio > 0 is required because the new height divides by it.
            if (width - g > kKeyMinSize && (!aspect || ratio > 0))
                shape.ResizeTo(width - g, aspect ? (width - g) / ratio : height);
            break;
        case kKeyDown:
            if (growFits && height + g <= maxHeight)
                shape.ResizeTo(aspect ? ratio * (height + g) : width, height + g);
            break;
        case kKeyRight:
            if (growFits && width + g <= maxWidth && (!aspect || ratio > 0))
                shape.ResizeTo(width + g, aspect ? (width + g) / ratio : height);
            break;
    }
}

// A drop ends the drag, whatever it did.
void EndShapeDrag(TEditorState& state)
{
    state.FDragSource = TDragSource::None;
    state.FDragKind = TDragKind::None;
    state.FDragItem = nullptr;
    // -1 marks no index and no start page.
    state.FDragIndex = -1;
    state.FDragStartPage = -1;
}

bool IsArrowKey(int key)
{
    return key == kKeyLeft || key == kKeyUp || key == kKeyRight || key == kKeyDown;
}

bool IsCommandKey(int key, TShiftState shift)
{
    // Ctrl is required, and other modifiers held with it do not matter, so Ctrl+Shift+Z also
    // counts.
    if ((shift & ssCtrl) == 0) return false;
    for (int letter : kCommandLetters)
        if (key == letter) return true;
    return false;
}

}  // namespace

TActionSpecs EditActionSpecs()
{
    return kEditActions;
}

// ---- The commands ----

void mnuUndoClick(TEditorContext& ctx)
{
    // After the document changes, the panels are brought to whichever shape now has focus.
    ctx.FDocument.Undo();
    PanelsFollowFocus(ctx);
}

void mnuRedoClick(TEditorContext& ctx)
{
    ctx.FDocument.Redo();
    PanelsFollowFocus(ctx);
}

void mnuCutClick(TEditorContext& ctx)
{
    // The spacing is recorded before Cut, while the shapes are still on the page and selected.
    RememberSpacing(ctx);
    ctx.FDocument.Cut();
}

void mnuCopyClick(TEditorContext& ctx)
{
    RememberSpacing(ctx);
    ctx.FDocument.Copy();
}

void mnuPasteClick(TEditorContext& ctx)
{
    PasteAndRestore(ctx);
    PanelsFollowFocus(ctx);
}

// Unlike mnuCutClick, this records no spacing, so a later paste restores whatever was recorded
// before.
void AdvGlowButtonCutClick(TEditorContext& ctx)
{
    ctx.FDocument.Cut();
}

void AdvGlowButtonPasteClick(TEditorContext& ctx)
{
    // This checks only the document's own CanPaste, not the clipboard flag, and skips the spacing
    // restore and re-layout that mnuPasteClick does.
    if (!ctx.FDocument.CanPaste()) return;
    PasteTelling(ctx);
    PanelsFollowFocus(ctx);
}

void mnuObjectDeleteClick(TEditorContext& ctx)
{
    DeleteSelectedShapes(ctx);
}

void mnuDuplicateClick(TEditorContext& ctx)
{
    // With nothing selected, no undo step is opened.
    if (!ctx.FDocument.HasSelection()) return;
    const TdtpUndoGroup group(ctx.FDocument);
    DuplicateSelectionByClipboard(ctx);
}

void mnuSelectAllClick(TEditorContext& ctx)
{
    // Every shape on the page gets its Selected flag set, inside one batch.
    const TSelectionBatch batch(ctx);
    for (TdtpShape* shape : PageShapes(ctx.FDocument)) shape->SetSelected(true);
}

void mnuLockClick(TEditorContext& ctx)
{
    SetAllowSelectOf(ctx, SelectedShapes(ctx.FDocument), false);
}

void mnuLockAllClick(TEditorContext& ctx)
{
    SetAllowSelectOf(ctx, PageShapes(ctx.FDocument), false);
}

void mnuUnlockClick(TEditorContext& ctx)
{
    // Unlock works on flagged shapes, so locked shapes that kept their Selected flag are unlocked.
    SetAllowSelectOf(ctx, FlaggedShapes(ctx.FDocument), true);
}

void mnuUnlockAllClick(TEditorContext& ctx)
{
    SetAllowSelectOf(ctx, PageShapes(ctx.FDocument), true);
}

void mnuHideClick(TEditorContext& ctx)
{
    SetVisibleOf(ctx, SelectedShapes(ctx.FDocument), false);
}

void mnuHideAllClick(TEditorContext& ctx)
{
    SetVisibleOf(ctx, PageShapes(ctx.FDocument), false);
}

void mnuUnHideClick(TEditorContext& ctx)
{
    SetVisibleOf(ctx, SelectedShapes(ctx.FDocument), true);
}

void mnuUnhideAllClick(TEditorContext& ctx)
{
    SetVisibleOf(ctx, PageShapes(ctx.FDocument), true);
}

void mnuTopClick(TEditorContext& ctx)
{
    Arrange<&TdtpDocument::AlignTop>(ctx);
}

void mnuBottomClick(TEditorContext& ctx)
{
    Arrange<&TdtpDocument::AlignBottom>(ctx);
}

void mnuLeftClick(TEditorContext& ctx)
{
    Arrange<&TdtpDocument::AlignLeft>(ctx);
}

void mnuRightClick(TEditorContext& ctx)
{
    Arrange<&TdtpDocument::AlignRight>(ctx);
}

void mnuAbsoluteCenterClick(TEditorContext& ctx)
{
    // Both centrings happen in one undo step.
    const TdtpUndoGroup group(ctx.FDocument);
    ctx.FDocument.AlignHorizontalCenters();
    ctx.FDocument.AlignVerticalCenters();
}

void mnuVerticalCenterClick(TEditorContext& ctx)
{
    Arrange<&TdtpDocument::AlignVerticalCenters>(ctx);
}

void mnuHorizondalCenterClick(TEditorContext& ctx)
{
    Arrange<&TdtpDocument::AlignHorizontalCenters>(ctx);
}

void mnuVerticalSpacingClick(TEditorContext& ctx)
{
    Arrange<&TdtpDocument::SpaceVertically>(ctx);
}

void mnuHorizontalSpacingClick(TEditorContext& ctx)
{
    Arrange<&TdtpDocument::SpaceHorizontally>(ctx);
}

void mnuBringToFrontClick(TEditorContext& ctx)
{
    Arrange<&TdtpDocument::BringToFront>(ctx);
}

void mnuBringToCloseClick(TEditorContext& ctx)
{
    Arrange<&TdtpDocument::BringForward>(ctx);
}

void mnuSendToBackClick(TEditorContext& ctx)
{
    Arrange<&TdtpDocument::SendToBack>(ctx);
}

void mnuSendToFartherClick(TEditorContext& ctx)
{
    Arrange<&TdtpDocument::SendBackward>(ctx);
}

void mnuGroupClick(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    const TWaitCursor wait(ctx.Services);
    const TdtpUndoGroup group(document);
    document.GroupSelection();
    // Position 0 of the selection after GroupSelection is taken as the new group. With nothing
    // there, the effect stack, layer name and size limits are skipped.
    TdtpShape* shape = document.SelectedShape(0);
    if (shape == nullptr) return;
    BuildEffectStack(ctx, shape);
    ctx.State.SelectionSyncOn = true;
    SetDefaultLayerName(ctx, shape);
    // The new group's maximum size is the editor's shape maximum, which NudgeShape's grow limit
    // also reads.
    shape->Constraints().MaxWidth = kEditorShapeMaxSize;
    shape->Constraints().MaxHeight = kEditorShapeMaxSize;
}

void mnuUnGroupClick(TEditorContext& ctx)
{
    const TdtpUndoGroup group(ctx.FDocument);
    ctx.FDocument.UngroupSelection();
}

void mnuResizeAllObjectTextClick(TEditorContext& ctx)
{
    // Resize All is Select All followed by Group, so every shape on the page ends up in one group.
    // Only the grouping is an undo step; the select-all before it is a selection change.
    mnuSelectAllClick(ctx);
    mnuGroupClick(ctx);
}

void AdvancedAlignment1Click(TEditorContext& ctx)
{
    ctx.Frames.ShowFrame(frames::DockPanelRight2, true);
}

// ---- The canvas ----

void CanvasKeyDown(TEditorContext& ctx, int& key, TShiftState shift)
{
    // Runs on every key before anything else, so a later Ctrl+V key-up finds the spacing of what
    // was selected when the keys went down.
    RememberSpacing(ctx);
    if (IsCommandKey(key, shift)) {
        // The key is cleared through the reference so the canvas does nothing with it, and the
        // shortcut is left to the window's command.
        key = 0;
        return;
    }
    TdtpDocument& document = ctx.FDocument;
    if (!IsArrowKey(key) || !document.HasSelection() || document.CurrentPage() == nullptr) return;
    // The current page's grid size is the step for Ctrl moves and Shift resizes.
    const float grid = document.CurrentPage()->GridSize();
    // One undo step covers the nudge of every selected shape.
    const TdtpUndoGroup group(document);
    for (TdtpShape* shape : SelectedShapes(document)) NudgeShape(*shape, key, shift, grid);
}

void CanvasKeyUp(TEditorContext& ctx, int key, TShiftState shift)
{
    // Only the key-up of Ctrl+V lays texts out again.
    if (key != 'V' || (shift & ssCtrl) == 0) return;
    TdtpDocument& document = ctx.FDocument;
    // Finishing the shapes the paste just made belongs to that paste's undo step; after anything else it is
    // a step of its own.
    const bool finishesPaste =
        ctx.State.UndoCountAfterPaste == document.UndoCount() && document.RedoCount() == 0;
    // For example, with UndoCountAfterPaste 7, UndoCount 7 and no redo, the paste is still the
    // last step, so undo recording is suspended. After an undo the counts become 6 and 1, so a new
    // group is opened instead.
    std::optional<TdtpUndoSuspension> suspended;
    std::optional<TdtpUndoGroup> group;
    // Exactly one of the two is engaged, and it lives until the function returns.
    if (finishesPaste)
        suspended.emplace(document);
    else
        group.emplace(document);
    const std::vector<TdtpShape*> selected = SelectedShapes(document);
    for (size_t i = 0; i < selected.size(); ++i) {
        TdtpShape* shape = selected[i];
        if (!IsExactlyOneOf(shape, kTextKinds)) continue;
        // Width and height are rounded half to even to whole millimetres, stepped up 1 and back.
        // For example, 40.6 × 20.5 goes to 42 × 21 and ends at 41 × 20.
        const auto width = static_cast<float>(RoundHalfEven(shape->DocWidth()));
        const auto height = static_cast<float>(RoundHalfEven(shape->DocHeight()));
        shape->SetDocWidth(width + 1);
        shape->SetDocHeight(height + 1);
        shape->SetDocWidth(width);
        shape->SetDocHeight(height);
        RestoreSpacing(ctx, shape, i);
    }
}

bool CanvasRightButtonDown(TEditorContext& ctx)
{
    ctx.FDocument.InsertShapeByFrame(nullptr);
    // The result tells the caller whether there is a page to act on.
    return ctx.FDocument.CurrentPage() != nullptr;
}

void CanvasStartDrag(TEditorContext& ctx)
{
    TdtpDocument& document = ctx.FDocument;
    TEditorState& state = ctx.State;
    // A drag begun on the canvas starts with the move cursor.
    document.SetDragCursor(TdtpDocument::kDragCursorMove);
    state.FDragKind = TDragKind::Shapes;
    state.FDragItem = document.GetFocusedShape();
    state.FDragStartPage = document.CurrentPageIndex();
    // -1 when no shape has focus.
    state.FDragIndex = state.FDragItem != nullptr ? state.FDragItem->IndexInParent() : -1;
    state.FDragSource = TDragSource::Document;
}

bool CanvasDragOver(TEditorContext& ctx, TShiftState shift)
{
    // Only shape drags are accepted.
    if (ctx.State.FDragKind != TDragKind::Shapes) return false;
    // For drags begun on the canvas, holding Ctrl shows the copy cursor and releasing it shows the
    // move cursor.
    if (ctx.State.FDragSource == TDragSource::Document)
        ctx.FDocument.SetDragCursor((shift & ssCtrl) != 0 ? TdtpDocument::kDragCursorCopy
                                                          : TdtpDocument::kDragCursorMove);
    return true;
}

void CanvasDragDrop(TEditorContext& ctx, TShiftState shift, const std::string& xml)
{
    TEditorState& state = ctx.State;
    TdtpDocument& document = ctx.FDocument;
    // The source and start page are read before EndShapeDrag clears them.
    const bool fromCanvas = state.FDragSource == TDragSource::Document;
    const int startPage = state.FDragStartPage;
    EndShapeDrag(state);
    // A drop from elsewhere, or one with no XML, only ends the drag.
    if (!fromCanvas || xml.empty()) return;
    const int target = document.CurrentPageIndex();
    const TdtpUndoGroup group(document);
    // Without Ctrl this is a move: the originals are deleted on the page the drag began on if that
    // page still exists, and the target page is made current again for the insert, all in one undo
    // step.
    if ((shift & ssCtrl) == 0) {
        if (startPage >= 0 && startPage < document.PageCount()) document.SetCurrentPageIndex(startPage);
        document.DeleteSelection();
        document.SetCurrentPageIndex(target);
    }
    // With Ctrl the originals stay, so the drop makes a copy.
    document.InsertSelectionXml(xml);
}
