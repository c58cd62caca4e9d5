// The document's mouse and keyboard handling: selecting by click and rubber band, dragging the body or a
// handle of the selected shapes, inserting by click or frame, in-place editing, hot-zone scrolling and the
// editing keys. Outlines, the rubber band and the insert frame are overlays the view paints over the page
// pixels it keeps; a change asks the host to show them again over the old and the new area only.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/dtpDocument.h"
#include "engine/dtpHandles.h"
#include "engine/dtpPage.h"
#include "imaging/dtpTransform.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

namespace {

// Key codes that KeyDown compares against. The letter keys are their uppercase character codes,
// and KeyDown acts on them only while Ctrl is held.
constexpr int kKeyEscape = 27;
constexpr int kKeyDelete = 46;
constexpr int kKeyF2 = 113;
constexpr int kKeyF5 = 116;
constexpr int kKeyC = 'C';
constexpr int kKeyV = 'V';
constexpr int kKeyX = 'X';

// The Shift state the mouse events report: the button's flag plus Shift and Ctrl, never Alt.
TShiftState EventShift(TMouseButton button, TShiftState shift)
{
    // For a left press with Shift and Alt held, the result is ssLeft | ssShift. Alt is always
    // masked off, and any button that is neither left nor right reports ssMiddle.
    const TShiftState flag = button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
    return static_cast<TShiftState>(flag | (shift & (ssShift | ssCtrl)));
}

// Hit kinds 2 through 9 are the eight resize handles that GetHandleCursor rotates through. Any
// other kind gets no resize cursor from it.
bool IsResizeKind(int kind)
{
    return kind >= 2 && kind <= 9;
}

// Orders the corners so that Left <= Right and Top <= Bottom. A band dragged from (50,40) back to
// (10,20) becomes {10,20,50,40}.
TRect NormalRect(const TRect& r)
{
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

// An empty rect stays empty, so Union below still treats it as nothing shown rather than as a
// small box.
TRect Inflated(const TRect& r, int by)
{
    if (r.IsEmpty()) return r;
    return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by};
}

// An empty side is skipped, so the union with an empty rect is the other rect and not a box
// stretched towards the empty one's corners.
TRect Union(const TRect& a, const TRect& b)
{
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

}  // namespace

// ---- Hit testing, snapping, cursors -----------------------------------------------------------------------

TFloatPoint TdtpDocument::ClientDocPoint(int x, int y) const
{
    // Client pixels are widened to floats for ClientToDoc.
    return ClientToDoc({static_cast<float>(x), static_cast<float>(y)});
}

// Works in two passes, each from the highest shape index down. The handles of selected shapes are
// tested before any body, so a handle lying over another shape still hits the selected one. A
// read-only document, or one without a page, reports kHitNone and a null shape.
void TdtpDocument::HitTest(TPoint clientPoint, uint8_t& kind, TdtpShape*& shape)
{
    kind = kHitNone;
    shape = nullptr;
    if (FReadOnly || !CurrentPage()) return;
    for (int i = ShapeCount() - 1; i >= 0; --i) {
        TdtpShape* s = GetShape(i);
        if (!s->Selected()) continue;
        const int k = s->HitTestHandles(clientPoint);
        if (k != kHitNone) {
            kind = static_cast<uint8_t>(k);
            shape = s;
            return;
        }
    }
    for (int i = ShapeCount() - 1; i >= 0; --i) {
        TdtpShape* s = GetShape(i);
        if (s->AllowSelect() && s->PtInShape(clientPoint)) {
            kind = kHitBody;
            shape = s;
            return;
        }
    }
}

// Each shape, highest index first, is asked through its own FindShapeAt, which may hand back a
// different shape in the out parameter. A true result with a null shape is not accepted, and the
// search goes on.
bool TdtpDocument::FindShapeAt(TPoint clientPoint, TdtpShape*& shape)
{
    shape = nullptr;
    if (!CurrentPage()) return false;
    for (int i = ShapeCount() - 1; i >= 0; --i)
        if (GetShape(i)->FindShapeAt(clientPoint, shape) && shape) return true;
    shape = nullptr;
    return false;
}

// Snapping happens in page-local coordinates. The page's DocLeft/DocTop are subtracted, the page
// snaps the point, and the offset is added back. With snap off or no page, the point passes
// through unchanged.
TFloatPoint TdtpDocument::SnapDocPoint(TFloatPoint point, bool snap) const
{
    const TdtpPage* page = CurrentPage();
    if (!page || !snap) return point;
    const TFloatPoint local = page->SnapPoint({point.X - page->DocLeft(), point.Y - page->DocTop()});
    return {local.X + page->DocLeft(), local.Y + page->DocTop()};
}

int TdtpDocument::GetHandleCursor(const TdtpShape* shape, int kind) const
{
    if (!IsResizeKind(kind)) return kCrDefault;
    // Adding 22.5 centres each 45-degree sector on its handle. For an angle of 30:
    // RoundHalfEven(52.5) is 52, and trunc(52/45) gives 1 step.
    const double a = RoundHalfEven((shape ? shape->DocAngle() : 0.0) + 22.5);
    // A negative angle leaves a negative remainder, and adding 8 wraps it. At -90, a is -68,
    // trunc(-68/45) % 8 is -1, and 8 + (-1) gives 7 steps.
    int steps = static_cast<int>(std::trunc(a / 45.0)) % 8;
    if (steps < 0) steps += 8;
    // Each step moves to the next handle kind, with 9 wrapping to 2. Kind 2 rotated one step
    // becomes 3 and shows kCrSizeWE.
    for (int i = 0; i < steps; ++i) kind = kind == 9 ? 2 : kind + 1;
    // Kinds four apart resize along the same axis and share a cursor. Kinds 5 and 9 fall to the
    // default branch, giving kCrSizeNS.
    switch (kind) {
        case 2:
        case 6:
            return kCrSizeNWSE;
        case 3:
        case 7:
            return kCrSizeWE;
        case 4:
        case 8:
            return kCrSizeNESW;
        default:
            return kCrSizeNS;
    }
}

// ---- States ----

void TdtpDocument::SetEditState(uint8_t state)
{
    // Setting the state it already has is a no-op, so the running operation is not cancelled.
    if (state == FMouseState) return;
    CancelHint();
    // The old state's operation is closed before the new state is stored. Drags and rubber bands
    // are discarded, while an in-place edit is ended with accept true, which keeps what was typed
    // or drawn.
    switch (FMouseState) {
        case kMouseDragging:
            EndDrag(false);
            break;
        case kMouseRubberBand:
            EndRubberBand(false);
            break;
        // A pending insert owns its shape: cancelling it frees the shape and tells the window the insert
        // tool is done, whichever way the state is left.
        case kMouseInsertWait:
        case kMouseInsertFrame:
            EndInsert(false);
            break;
        case kMouseEditing:
            EndShapeEdit(true);
            break;
        default:
            break;
    }
    // Assigned only after the End* calls, which set FMouseState to idle themselves on the way out.
    FMouseState = state;
}

// Any edit is accepted and any pending insert is cancelled first. A null shape returns after that
// cleanup without starting an insert. Otherwise FInsertShape owns the shape until a press places
// it or the insert is cancelled.
void TdtpDocument::InsertShapeByClick(std::unique_ptr<TdtpShape> shape)
{
    CheckNotWorking();
    if (FMouseState == kMouseEditing) EndShapeEdit(true);
    if (FMouseState == kMouseInsertWait || FMouseState == kMouseInsertFrame) EndInsert(false);
    if (!shape) return;
    FInsertShape = std::move(shape);
    ClearSelection();
    FMouseState = kMouseInsertWait;
    FInsertByFrame = false;
    // 6 lies in the 1..9 range that MouseMove snaps for, so the dragged corner of an insert frame
    // follows the grid.
    FHitKind = 6;
}

// Reuses InsertShapeByClick for the cleanup and state changes, then switches to frame mode. With a
// null shape, FInsertByFrame stays false as InsertShapeByClick left it.
void TdtpDocument::InsertShapeByFrame(std::unique_ptr<TdtpShape> shape)
{
    const bool given = shape != nullptr;
    InsertShapeByClick(std::move(shape));
    if (given) FInsertByFrame = true;
}

void TdtpDocument::PlaceInsertShape()
{
    if (FInsertShape) PlaceShape(*FInsertShape, InsertFrameRect());
}

// FDragStart is in document coordinates, and subtracting the page origin gives the page-local
// corner that SetDocRect takes. A click without movement keeps the shape's own size at the press
// point.
void TdtpDocument::PlaceShape(TdtpShape& shape, const TRect& frame)
{
    const TdtpPage* page = CurrentPage();
    const float l = FDragStart.X - (page ? page->DocLeft() : 0.0f);
    const float t = FDragStart.Y - (page ? page->DocTop() : 0.0f);
    if (FDragDelta.X == 0 && FDragDelta.Y == 0) {
        shape.SetDocRect({l, t, l + shape.DocWidth(), t + shape.DocHeight()});
    } else {
        // The frame the user drew, in its proportions when the shape keeps them.
        const double dpm = ScreenDpm() > 0 ? ScreenDpm() : kDefaultDpm;
        // Frame pixels become millimetres: a frame 200 pixels wide at 4 pixels per mm gives a
        // width of 50.
        const float dx = static_cast<float>((frame.Right - frame.Left) / dpm);
        const float dy = static_cast<float>((frame.Bottom - frame.Top) / dpm);
        shape.SetDocRect({l, t, l + dx, t + dy});
    }
}

// The state turns idle before the overlay update, so OperationOverlayRect returns empty and the
// old frame area is repainted without the frame.
void TdtpDocument::EndInsert(bool apply)
{
    const bool framed = FMouseState == kMouseInsertFrame;
    FMouseState = kMouseIdle;
    if (framed) DrawOverlayChange();
    // Taken while FInsertShape still holds the shape, because InsertFrameRect reads its aspect
    // from FInsertShape.
    const TRect frame = InsertFrameRect();
    // Moving ownership out leaves FInsertShape empty on every path that follows.
    std::unique_ptr<TdtpShape> shape = std::move(FInsertShape);
    FHotShape = nullptr;
    if (!shape) return;
    // With apply set but no page, the code falls through to the cancel path, and the shape is
    // destroyed.
    if (apply && CurrentPage()) {
        // raw stays usable after AddShape takes ownership, because the page keeps the same object.
        TdtpShape* raw = shape.get();
        // Placing the shape and what the insertion-closed handler gives it are one user action: one Undo
        // takes the shape away.
        BeginUndo();
        try {
            // Placed once on the page: the page's constraints apply to the box.
            AddShape(std::move(shape));
            PlaceShape(*raw, frame);
            if (OnShapeInsertClosed) OnShapeInsertClosed(this, raw);
        } catch (...) {
            // Closes the undo group before rethrowing, so a failure leaves no group open.
            EndUndo();
            throw;
        }
        EndUndo();
        // Runs after the undo group closes. It recalculates the new shape, then selects and
        // focuses only that shape inside one update batch.
        raw->RecalculateTree();
        BeginUpdate();
        ClearSelection();
        raw->SetSelected(true);
        SetFocusedShape(raw);
        EndUpdate();
        // Freehand shapes go straight into in-place editing, and MouseDown then hands the placing
        // press to the shape as its first stroke.
        if (std::string_view(raw->ClassName()) == "TdtpFreehandShape") BeginShapeEdit(raw);
        return;
    }
    // On cancel, the handler is told with a null shape, and the shape is handed to DoShapeDestroy.
    if (OnShapeInsertClosed) OnShapeInsertClosed(this, nullptr);
    DoShapeDestroy(shape.get());
}

// SetEditState closes whatever ran before, accepting any earlier edit, before the new shape
// becomes FEditedShape.
void TdtpDocument::BeginShapeEdit(TdtpShape* shape)
{
    CheckNotWorking();
    if (!shape) return;
    SetEditState(kMouseEditing);
    FEditedShape = shape;
    shape->BeginEdit();
}

void TdtpDocument::EndShapeEdit(bool accept)
{
    // Leaves the editing state only when it is current. SetEditState calls this while still
    // editing and stores its own new state afterwards.
    if (FMouseState == kMouseEditing) FMouseState = kMouseIdle;
    // Cleared before the handler and EndEdit run, so calls made from them find no edited shape.
    TdtpShape* shape = FEditedShape;
    FEditedShape = nullptr;
    if (!shape) return;
    if (OnShapeEditClosed) OnShapeEditClosed(this, shape);
    // Ending an edit may remove the shape (a cancelled or empty drawing): its area is repainted before,
    // and afterwards only while it is still on the page.
    InvalidateShape(shape);
    const TdtpShape* parent = shape->Parent();
    // The parent and index are read before EndEdit. Afterwards, the code can tell whether the same
    // shape still sits in that slot.
    const int index = parent ? parent->IndexOfShape(shape) : -1;
    shape->EndEdit(accept);
    if (parent && index >= 0 && index < parent->ShapeCount() && parent->GetShape(index) == shape)
        InvalidateShape(shape);
}

// A handle drag focuses the hot shape. A body drag is refused if any selected shape disallows
// moving: FHitKind resets and the state stays idle.
void TdtpDocument::BeginDrag(TFloatPoint)
{
    if (FHitKind != kHitBody) {
        if (FHotShape) SetFocusedShape(FHotShape);
    } else {
        for (TdtpShape* shape : SelectedShapes())
            if (!shape->AllowMove()) {
                FHitKind = kHitNone;
                return;
            }
    }
    // With FOutlinesShown false, the following DrawOverlayChange samples Alt for the drag and
    // shows the outlines for the first time.
    FMouseState = kMouseDragging;
    FOutlinesShown = false;
    DrawOverlayChange();
}

void TdtpDocument::EndDrag(bool apply)
{
    // Does nothing outside a drag, so SetEditState and MouseUp can call it without checking.
    if (FMouseState != kMouseDragging) return;
    FMouseState = kMouseIdle;
    const std::vector<TdtpShape*> shapes = SelectedShapes();
    FOutlinesShown = false;
    // With the state idle and the outlines off, the overlay rect is empty, so the area where the
    // outlines were is repainted clean.
    DrawOverlayChange();
    if (apply) {
        // One user action, one undo group, however many shapes moved.
        BeginUndo();
        try {
            for (TdtpShape* shape : shapes) {
                TdtpAffineTransform transform;
                // Each shape's tracked result is recomputed from the final delta, exactly as
                // during the drag, and ApplyDrag commits it.
                shape->TrackHandleDrag(FDragDelta, FDragAlt, transform, FHitKind);
                shape->ApplyDrag();
            }
        } catch (...) {
            EndUndo();
            throw;
        }
        EndUndo();
    }
    FHitKind = kHitNone;
    FHotShape = nullptr;
}

// The delta is saved, and the drag is ended without moving the originals. The selection is then
// copied through its XML and inserted. Whatever is selected afterwards is moved by the delta in
// document units, all inside one undo group.
void TdtpDocument::CopyDrag()
{
    const TFloatPoint delta = FDragDelta;
    EndDrag(false);
    BeginUndo();
    try {
        const std::string xml = GetSelectionXml();
        ClearSelection();
        InsertSelectionXml(xml);
        for (TdtpShape* shape : SelectedShapes())
            shape->MoveTo(shape->DocLeft() + delta.X, shape->DocTop() + delta.Y);
    } catch (...) {
        EndUndo();
        throw;
    }
    EndUndo();
}

// The state turns idle first, so the overlay update erases the band. A band with zero width or
// height still clears the selection, so a plain click on empty space deselects everything.
void TdtpDocument::EndRubberBand(bool select)
{
    const TRect band = NormalRect(RubberBandRect());
    FMouseState = kMouseIdle;
    DrawOverlayChange();
    if (!select) return;
    BeginUpdate();
    ClearSelection();
    if (band.Right > band.Left && band.Bottom > band.Top) {
        TdtpShape* first = nullptr;
        for (int i = 0; i < ShapeCount(); ++i) {
            TdtpShape* shape = GetShape(i);
            // A shape is selected when it merely touches the band. The first selected shape in
            // index order gets the focus.
            const bool inside = shape->AllowSelect() && shape->IntersectsClientRect(band);
            shape->SetSelected(inside);
            if (inside && !first) first = shape;
        }
        if (first) SetFocusedShape(first);
    }
    EndUpdate();
}

// ---- Overlay geometry ----

TRect TdtpDocument::RubberBandRect() const
{
    // The band runs from the press point to the press point plus the delta, both mapped to client
    // pixels and rounded. Its corners may come in any order, so callers normalize it.
    const TFloatPoint a = DocToClient(FDragStart);
    const TFloatPoint b = DocToClient({FDragStart.X + FDragDelta.X, FDragStart.Y + FDragDelta.Y});
    return {RoundToInt(a.X), RoundToInt(a.Y), RoundToInt(b.X), RoundToInt(b.Y)};
}

// Keeps a proportional shape's aspect inside the dragged frame. A 40x20 mm shape at 4 pixels per
// mm is 160x80. A 200x200 drag gives s = min(1.25, 2.5) = 1.25, so the frame becomes 200x100.
TRect TdtpDocument::InsertFrameRect() const
{
    TRect r = RubberBandRect();
    const TdtpShape* shape = FInsertShape.get();
    if (shape && shape->PreserveAspect() && shape->DocWidth() > 0 && shape->DocHeight() > 0) {
        const double w = r.Right - r.Left, h = r.Bottom - r.Top;
        const double dpm = ScreenDpm() > 0 ? ScreenDpm() : kDefaultDpm;
        const double sw = shape->DocWidth() * dpm, sh = shape->DocHeight() * dpm;
        const double s = std::min(std::abs(w) / sw, std::abs(h) / sh);
        // The drag's sign is kept, so a frame dragged up and to the left still shrinks towards the
        // press point.
        r.Right = r.Left + static_cast<int>(RoundHalfEven((w < 0 ? -1 : 1) * s * sw));
        r.Bottom = r.Top + static_cast<int>(RoundHalfEven((h < 0 ? -1 : 1) * s * sh));
    }
    return r;
}

// The client-pixel area covered by the current state's overlay, widened to cover the line drawn on
// its edge. It is empty when nothing is shown.
TRect TdtpDocument::OperationOverlayRect()
{
    switch (FMouseState) {
        case kMouseRubberBand:
            return Inflated(NormalRect(RubberBandRect()), 1);
        case kMouseInsertFrame:
            return Inflated(NormalRect(InsertFrameRect()), 1);
        case kMouseDragging: {
            if (!FOutlinesShown) return {};
            TRect rect;
            for (TdtpShape* shape : SelectedShapes()) {
                const TdtpHandlePainter* painter = shape->HandlePainter();
                if (!painter) continue;
                // Gathers the bounds of each shape's tracked handle positions. l <= r holds only
                // when the shape has at least one handle.
                float l = 1e30f, t = 1e30f, r = -1e30f, b = -1e30f;
                for (int i = 0; i < painter->HandleCount(); ++i) {
                    const TdtpHandle* h = painter->GetHandle(i);
                    const TFloatPoint p = shape->ShapeToScreen({h->DragX, h->DragY});
                    l = std::min(l, p.X);
                    t = std::min(t, p.Y);
                    r = std::max(r, p.X);
                    b = std::max(b, p.Y);
                }
                // The box is padded by 2 pixels on the left and top and by 3 on the right and
                // bottom, so rounding and outline width stay inside the repainted area.
                if (l <= r)
                    rect = Union(
                        rect, TRect{static_cast<int>(std::floor(l)) - 2, static_cast<int>(std::floor(t)) - 2,
                                    static_cast<int>(std::ceil(r)) + 3, static_cast<int>(std::ceil(b)) + 3});
            }
            return rect;
        }
        default:
            return {};
    }
}

// The host repaints the union of the previously shown overlay and the new one, which erases the
// old and draws the new in one update.
void TdtpDocument::DrawOverlayChange()
{
    if (FMouseState == kMouseDragging) {
        // The first drawing of a drag samples Alt for the whole drag.
        if (!FOutlinesShown) FDragAlt = (FLastShift & ssAlt) != 0;
        FOutlinesShown = true;
        for (TdtpShape* shape : SelectedShapes()) {
            TdtpAffineTransform transform;
            // Each shape's transform for the current delta is stored, so painting can use it.
            shape->TrackHandleDrag(FDragDelta, FDragAlt, transform, FHitKind);
            shape->SetDragTransform(transform);
        }
    }
    const TRect now = OperationOverlayRect();
    const TRect area = Union(FShownOverlay, now);
    // Remembered, so the next change also repaints this area and erases what is drawn now.
    FShownOverlay = now;
    if (!area.IsEmpty() && HasWindow()) Host()->UpdateOverlays(area);
}

void TdtpDocument::PaintOverlays(TBitmap32& dest, const TPoint& origin, double pixelRatio)
{
    TdtpPage* page = CurrentPage();
    if (!page || dest.Empty()) return;
    TCanvas canvas(dest);
    // origin and pixelRatio map client pixels to pixels of dest. A ratio of zero or less counts as
    // 1.
    TdtpOverlayCanvas overlay{canvas, dest, origin, pixelRatio > 0 ? pixelRatio : 1.0};
    if (!FReadOnly)
        for (int i = 0; i < ShapeCount(); ++i) {
            TdtpShape* shape = GetShape(i);
            // Handles are drawn for selected, selectable shapes, and also for the edited shape
            // when it is not selected.
            if ((shape->Selected() && shape->AllowSelect()) || (shape == FEditedShape && !shape->Selected()))
                shape->PaintHandles(overlay);
        }
    switch (FMouseState) {
        case kMouseDragging:
            if (FOutlinesShown)
                for (TdtpShape* shape : SelectedShapes()) {
                    // Painting the handles laid them out afresh; the tracked positions come back here.
                    TdtpAffineTransform transform;
                    shape->TrackHandleDrag(FDragDelta, FDragAlt, transform, FHitKind);
                    shape->PaintDragOutline(overlay);
                }
            break;
        case kMouseRubberBand:
            // The band is drawn by inverting the pixels beneath it, so it shows on any background.
            InvertDottedRect(dest, overlay.MapRect(NormalRect(RubberBandRect())));
            break;
        case kMouseInsertFrame:
            if (FInsertShape) FInsertShape->DrawDragFrame(overlay, NormalRect(InsertFrameRect()));
            break;
        default:
            break;
    }
}

// ---- Mouse ----

void TdtpDocument::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Stored so that DrawOverlayChange can sample Alt at the first drawing of a drag. Other
    // buttons only reach the handler.
    FLastShift = shift;
    if (button != mbLeft) {
        if (OnMouseDown) OnMouseDown(this, button, EventShift(button, shift), x, y);
        return;
    }
    if (OnDebugMessage) OnDebugMessage(this, "WMLButtonDown");
    FDoubleClick = false;
    FPressMoved = false;
    if (HasWindow()) Host()->SetFocus();
    if (OnMouseDown) OnMouseDown(this, button, EventShift(button, shift), x, y);
    // A press during a frame insert changes nothing more: the frame keeps its start from the
    // earlier press.
    if (FMouseState == kMouseInsertFrame) return;

    const TPoint p{x, y};
    const bool alt = (shift & ssAlt) != 0;
    const TFloatPoint doc = ClientDocPoint(x, y);
    FDragDelta = {0, 0};
    // Snapping is on when FSnapToGrid and Alt differ, so holding Alt inverts the grid setting for
    // this press.
    FDragStart = SnapDocPoint(doc, FSnapToGrid != alt);

    if (FMouseState == kMouseEditing) {
        if (FEditedShape) FEditedShape->EditMouseDown(button, shift, p);
        return;
    }
    if (FMouseState == kMouseInsertWait) {
        if (!FInsertByFrame) {
            // FDragDelta was just zeroed, so PlaceShape puts the shape at its own size at the
            // snapped press point.
            EndInsert(true);
            // A drawing placed by this press starts its first stroke with it.
            if (FMouseState == kMouseEditing && FEditedShape) FEditedShape->EditMouseDown(button, shift, p);
        } else {
            // The press fixes the frame's start corner. MouseMove then grows the frame, and
            // MouseUp places the shape.
            FMouseState = kMouseInsertFrame;
            DrawOverlayChange();
        }
        return;
    }
    if (FMode != vmEdit) return;
    // Ctrl with msmCtrl starts a rubber band at the unsnapped point, without hit testing.
    if ((shift & ssCtrl) && FMultiSelectMethod == msmCtrl) {
        FDragStart = doc;
        FMouseState = kMouseRubberBand;
        DrawOverlayChange();
        return;
    }
    TdtpShape* shape = nullptr;
    HitTest(p, FHitKind, shape);
    FHotShape = shape;
    if (shape) {
        if (!(shift & ssShift)) {
            // A press on the body of an already-selected shape keeps the selection, so the whole
            // group can be dragged. Any other hit selects that shape alone, and Shift toggles
            // instead.
            if (!(FHitKind == kHitBody && shape->Selected())) {
                BeginUpdate();
                ClearSelection();
                SetFocusedShape(shape);
                shape->SetSelected(true);
                EndUpdate();
            }
        } else {
            ToggleShapeSelection(shape);
        }
    }
    if (!HasWindow()) return;
    TdtpDocumentHost& host = *Host();
    switch (FHitKind) {
        case kHitBody:
            host.SetCursor(kCrDefault);
            break;
        case kHitRotate:
            // Rotation is measured from the unsnapped press point.
            FDragStart = doc;
            host.SetCursor(crRotation);
            break;
        case kHitSinglePoint:
            host.SetCursor(kCrSizeAll);
            break;
        case kHitNone:
            // A press on empty space starts a rubber band with msmSimple. Otherwise it only clears
            // the selection.
            if (FMultiSelectMethod == msmSimple) {
                FDragStart = doc;
                FMouseState = kMouseRubberBand;
                DrawOverlayChange();
            } else {
                ClearSelection();
            }
            SetFocusedShape(nullptr);
            host.SetCursor(kCrDefault);
            break;
        default:
            host.SetCursor(GetHandleCursor(shape, FHitKind));
            break;
    }
}

void TdtpDocument::MouseMove(TShiftState shift, int x, int y)
{
    FLastShift = shift;
    const TPoint p{x, y};
    // Mouse motion drives the stepping only until the hot zone becomes active. From then on, the
    // timer in UpdateHotzoneTimer drives it.
    if (FHotzoneScrolling != hzsNoScroll && !FHotzoneActive) HotzoneStep(p);
    if (HasWindow()) Host()->SetRulerHairLines(x, y);
    if (OnMouseMove) OnMouseMove(this, static_cast<TShiftState>(shift & ~ssAlt), x, y);

    if (FMouseState == kMouseEditing) {
        if (FEditedShape) FEditedShape->EditMouseMove(shift, p);
        return;
    }
    const bool left = (shift & ssLeft) != 0;
    if (FMouseState == kMouseInsertWait) {
        if (!left && FInsertShape && HasWindow()) Host()->SetCursor(FInsertShape->Cursor());
        return;
    }

    const bool alt = (shift & ssAlt) != 0;
    TFloatPoint doc = ClientDocPoint(x, y);
    // Snaps only while the left button is held on a handle kind in 1..9 or on a single point. Body
    // drags follow the raw pointer.
    if (left && ((FHitKind >= 1 && FHitKind <= 9) || FHitKind == kHitSinglePoint))
        doc = SnapDocPoint(doc, FSnapToGrid != alt);
    TFloatPoint delta{doc.X - FDragStart.X, doc.Y - FDragStart.Y};
    // Shift limits a body drag to its larger axis: (12,-30) becomes (0,-30). On a tie, X is
    // dropped.
    if ((shift & ssShift) && FHitKind == kHitBody && left) {
        if (std::abs(delta.X) <= std::abs(delta.Y))
            delta.X = 0;
        else
            delta.Y = 0;
    }
    // Compared before the store, so the overlay is redrawn only when the delta really moved.
    const bool changed = delta.X != FDragDelta.X || delta.Y != FDragDelta.Y;
    FDragDelta = delta;

    if (FMouseState == kMouseInsertFrame) {
        if (changed) DrawOverlayChange();
        return;
    }
    // Without the left button this is hover feedback. The cursor follows the hit kind, and
    // hovering over a shape body schedules its hint.
    if (!left) {
        FHotShape = nullptr;
        if (shift & (ssRight | ssMiddle)) return;
        uint8_t kind = kHitNone;
        TdtpShape* shape = nullptr;
        HitTest(p, kind, shape);
        FHotShape = shape;
        if (HasWindow()) {
            int cursor = kCrDefault;
            if (kind == kHitBody)
                cursor = kCrHandPoint;
            else if (IsResizeKind(kind))
                cursor = GetHandleCursor(shape, kind);
            else if (kind == kHitRotate)
                cursor = crRotation;
            else if (kind == kHitSinglePoint)
                cursor = kCrSizeAll;
            Host()->SetCursor(cursor);
        }
        if (!shape || kind != kHitBody) {
            CancelHint();
        } else if (shape != HintShape()) {
            // Once a hint is showing, moving to another shape uses the shorter pause.
            ScheduleShapeHint(p, shape, HintShape() ? FHintShortPause : FHintPause);
        }
        return;
    }
    if (FMouseState == kMouseRubberBand) {
        if (HasWindow()) Host()->SetCursor(kCrDefault);
        if (changed) DrawOverlayChange();
        return;
    }
    if (FMouseState == kMouseIdle && FHitKind != kHitNone) {
        // The threshold is a squared distance in screen pixels. Moves of 3 right and 1 down make
        // 10, which is not yet a drag, while 3 and 2 make 13 and start one.
        const double dx = FDragDelta.X * FScreenDpm, dy = FDragDelta.Y * FScreenDpm;
        if (dx * dx + dy * dy > 10) {
            FPressMoved = true;
            BeginDrag(doc);
            if (FMouseState == kMouseDragging && FHitKind == kHitBody && HasWindow())
                Host()->SetCursor(kCrSizeAll);
        }
        return;
    }
    if (FMouseState == kMouseDragging && FHitKind == kHitBody) {
        if (HasWindow()) {
            TdtpDocumentHost& host = *Host();
            // A body drag that leaves the client area stops here and becomes a drag out of the
            // view.
            if (x < 0 || y < 0 || x >= host.ClientWidth() || y >= host.ClientHeight()) {
                // Leaving the view turns the drag into a drag of the selection to other controls.
                EndDrag(false);
                if (OnStartDrag) OnStartDrag(this);
                const std::string xml = GetSelectionXml();
                // The selection leaves as the bytes of its XML, under kShapesMimeType.
                host.StartDrag(kShapesMimeType, std::vector<uint8_t>(xml.begin(), xml.end()));
                return;
            }
            host.SetCursor((shift & ssCtrl) ? crSizeCopy : kCrSizeAll);
        }
    }
    // Handle drags, and body drags still inside the view, redraw the outlines only when the delta
    // changed.
    if (FMouseState == kMouseDragging && changed) DrawOverlayChange();
}

void TdtpDocument::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FLastShift = shift;
    if (button != mbLeft) {
        if (OnMouseUp) OnMouseUp(this, button, EventShift(button, shift), x, y);
        return;
    }
    if (OnDebugMessage) OnDebugMessage(this, "WMLButtonUp");
    // The release after a double-click does nothing but cancel a drag, so that release never moves
    // shapes.
    if (FDoubleClick) {
        FDoubleClick = false;
        EndDrag(false);
        return;
    }
    const uint8_t state = FMouseState;
    bool click = false;
    switch (state) {
        case kMouseEditing:
            if (FEditedShape) FEditedShape->EditMouseUp(button, shift, {x, y});
            break;
        case kMouseInsertFrame:
            // A release without movement keeps the frame insert open. The frame still starts at
            // the first press, and a later move and release finish it.
            if (FDragDelta.X != 0 || FDragDelta.Y != 0) EndInsert(true);
            break;
        case kMouseRubberBand:
            EndRubberBand(true);
            // A band that never moved counts as a click, after it has cleared the selection.
            click = !FPressMoved && FDragDelta.X == 0 && FDragDelta.Y == 0;
            break;
        case kMouseDragging:
            if (FHitKind != kHitBody) {
                EndDrag(true);
            } else if (shift & ssCtrl) {
                CopyDrag();
            } else {
                EndDrag(true);
            }
            DoShapeChanged(GetFocusedShape());
            break;
        default:
            // A press and release that never began a drag is a click, and the hit kind is reset
            // for the next press.
            click = !FPressMoved;
            FHitKind = kHitNone;
            break;
    }
    // The handler hears the release after the state's own work, and OnClick comes after that.
    if (OnMouseUp) OnMouseUp(this, button, EventShift(button, shift), x, y);
    if (click && OnClick) OnClick(this);
}

void TdtpDocument::DblClick(TShiftState shift, int x, int y)
{
    FLastShift = shift;
    if (OnDebugMessage) OnDebugMessage(this, "WMLButtonDblClick");
    // Marks the release that follows, which MouseUp then reduces to cancelling a drag.
    FDoubleClick = true;
    if (HasWindow()) Host()->SetFocus();
    if (OnDblClick) OnDblClick(this);
    const TPoint p{x, y};
    if (FMouseState == kMouseEditing) {
        if (FEditedShape) FEditedShape->EditDblClick(shift, p);
        return;
    }
    TdtpShape* shape = nullptr;
    if (!FindShapeAt(p, shape) || !shape) return;
    // An editable shape enters in-place editing unless the document is read-only. Otherwise the
    // shape gets its own DblClick.
    if (!FReadOnly && shape->AllowEdit()) {
        BeginShapeEdit(shape);
    } else {
        shape->DblClick();
        FHotShape = nullptr;
    }
}

void TdtpDocument::MouseWheel(TShiftState shift, int deltaX, int deltaY, int x, int y)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, static_cast<TShiftState>(shift & ~ssAlt), deltaX, deltaY, x, y, handled);
    if (handled || !HasWindow()) return;
    // Unhandled, the wheel scrolls: three lines of 16 pixels a notch, sideways with Shift.
    int dx = deltaX * 48 / 120, dy = deltaY * 48 / 120;
    if (shift & ssShift) std::swap(dx, dy);
    dx = -dx;
    dy = -dy;
    if (dx != 0 || dy != 0) ScrollBy(dx, dy);
}

void TdtpDocument::MouseLeave()
{
    if (HasWindow()) Host()->SetRulerHairLines(-1, -1);
    // The hint is cancelled only while no operation runs.
    if (FMouseState == kMouseIdle) CancelHint();
}

// ---- Hot zones ----

TPoint TdtpDocument::HotzoneAmount(TPoint p, int width, int height, double rampMs, int dtMs)
{
    // factor is -1..0 across the leading 7% of the extent and 0..1 across the trailing 7%, and 0
    // elsewhere. With width 1000, the zone is 70 and x = 35 gives -0.5.
    const auto factor = [](int pos, int extent) {
        const double zone = 0.07 * extent;
        if (zone <= 0) return 0.0;
        if (pos < zone) return pos / zone - 1;
        if (pos > extent - zone) return 1 - (extent - pos) / zone;
        return 0.0;
    };
    const auto amount = [&](double f) {
        // The speed is f squared, capped at rampMs/700, so scrolling builds up over 700 ms. For f
        // = -0.5, ramp 10 and dt 50, the cap 0.0143 wins, and the result is round(-1.43) = -1
        // pixels.
        const double speed = std::min(rampMs / 700.0, f * f) * (f < 0 ? -1 : f > 0 ? 1 : 0);
        return static_cast<int>(RoundHalfEven(dtMs * speed * 2.0));
    };
    return {amount(factor(p.X, width)), amount(factor(p.Y, height))};
}

TPoint TdtpDocument::HotzoneStep(TPoint p)
{
    if (FMouseState == kMouseInsertFrame || FMouseState == kMouseEditing || !HasWindow()) return {};
    TdtpDocumentHost& host = *Host();
    const int64_t now = host.NowMs();
    // The elapsed time is held to 1..200 ms, so a long pause cannot yield one large jump.
    const int dt = static_cast<int>(std::clamp<int64_t>(now - FHotzoneTick, 1, 200));
    const double distance = std::hypot(p.X - FHotzoneLast.X, p.Y - FHotzoneLast.Y);
    const double speed = distance * 1000.0 / dt;
    FHotzoneTick = now;
    FHotzoneLast = p;
    // A pointer moving faster than 30 pixels per second does not start hot-zone scrolling, so
    // crossing the edge quickly does not scroll.
    if (!FHotzoneActive && speed > 30) return {};
    const int w = host.ClientWidth(), h = host.ClientHeight();
    if (p.X < 0 || p.Y < 0 || p.X >= w || p.Y >= h) {
        FHotzoneActive = false;
        return {};
    }
    const double zoneX = 0.07 * w, zoneY = 0.07 * h;
    const bool inZone = p.X < zoneX || p.X > w - zoneX || p.Y < zoneY || p.Y > h - zoneY;
    if (!inZone) {
        FHotzoneActive = false;
        return {};
    }
    // The ramp starts at 10 ms on entering the zone and grows by the elapsed time while the zone
    // stays active.
    FHotzoneRamp = FHotzoneActive ? FHotzoneRamp + dt : 10;
    TPoint amount = HotzoneAmount(p, w, h, FHotzoneRamp, dt);
    // Scrolls only while drag outlines are shown, or with hzsAlways. Otherwise the zone is
    // tracked, but the amount returned is zero.
    if (FOutlinesShown || FHotzoneScrolling == hzsAlways) {
        int dx = amount.X, dy = amount.Y;
        if (dx != 0 || dy != 0) ScrollBy(dx, dy);
        amount = {dx, dy};
        if (FOutlinesShown) {
            // The outlines stay under the mouse: the point under it moved by the scroll.
            const TFloatPoint doc = ClientDocPoint(p.X, p.Y);
            FDragDelta = {doc.X - FDragStart.X, doc.Y - FDragStart.Y};
            DrawOverlayChange();
            // Paints at once, so the outlines keep pace with the scrolling driven by timer ticks.
            host.RepaintNow();
        }
    } else {
        amount = {};
    }
    // Set whenever the point is in the zone, even when nothing scrolls, so the timer keeps
    // stepping.
    FHotzoneActive = true;
    return amount;
}

void TdtpDocument::SetHotzoneScrolling(TdtpHZScrollingType value)
{
    FHotzoneScrolling = value;
    UpdateHotzoneTimer();
}

void TdtpDocument::UpdateHotzoneTimer()
{
    // The timer is started once and then kept. It is stopped only when scrolling is switched to
    // hzsNoScroll.
    if (!HasWindow()) return;
    if (FHotzoneScrolling == hzsNoScroll) {
        if (FHotzoneTimer) Host()->StopTimer(FHotzoneTimer);
        FHotzoneTimer = 0;
        FHotzoneActive = false;
        return;
    }
    if (!FHotzoneTimer)
        FHotzoneTimer = Host()->StartTimer(kHotzoneInterval, false, [this] {
            if (!FHotzoneActive || !HasWindow()) return;
            const TPoint cursor = Host()->CursorPos();
            // Steps at the cursor position, or at the last point seen when the host reports
            // {-1,-1}. Scrolling therefore continues while the mouse rests.
            HotzoneStep(cursor.X >= 0 || cursor.Y >= 0 ? cursor : FHotzoneLast);
        });
}

// ---- Keys ----

void TdtpDocument::KeyDown(int key, TShiftState shift)
{
    // While editing, keys reach only the edited shape and never the OnKeyDown handler.
    if (!FAllowKeyInput) return;
    if (FMouseState == kMouseEditing) {
        if (FEditedShape) FEditedShape->EditKeyDown(key, shift);
        return;
    }
    if (OnKeyDown) OnKeyDown(this, key, shift);
    if (key == 0) return;
    const bool ctrl = (shift & ssCtrl) != 0;
    if (key == kKeyEscape) {
        // Escape closes the current operation through SetEditState, and a running edit is accepted
        // there.
        SetEditState(kMouseIdle);
    } else if (key == kKeyDelete) {
        if (!FReadOnly) DeleteSelection();
    } else if (key == kKeyF2) {
        // F2 edits the first selected shape.
        if (!FReadOnly && HasSelection()) BeginShapeEdit(SelectedShape(0));
    } else if (key == kKeyF5) {
        if (CurrentPage()) {
            CurrentPage()->RecalculateTree();
            Repaint();
        }
    } else if (ctrl && key == kKeyC) {
        Copy();
    } else if (ctrl && key == kKeyV && !FReadOnly) {
        Paste();
    } else if (ctrl && key == kKeyX && !FReadOnly) {
        Cut();
    }
}

void TdtpDocument::KeyUp(int key, TShiftState shift)
{
    if (!FAllowKeyInput) return;
    if (FMouseState == kMouseEditing) {
        if (FEditedShape) FEditedShape->EditKeyUp(key, shift);
        return;
    }
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

// ---- Shapes dragged onto the view ----

bool TdtpDocument::DragOver(TShiftState shift)
{
    // The drag is refused unless the handler sets accept. Without a handler it is always refused.
    bool accept = false;
    if (OnDragOver) OnDragOver(this, shift, accept);
    return accept;
}

void TdtpDocument::DragDrop(TShiftState shift, const std::string& data)
{
    if (OnDragDrop) OnDragDrop(this, shift, data);
}

void TdtpDocument::KeyPress(char32_t key)
{
    // Typed characters go only to a shape being edited in place.
    if (FAllowKeyInput && FMouseState == kMouseEditing && FEditedShape) FEditedShape->EditKeyPress(key);
}
