// In-place editing of the text shapes: the pop-up, the line editor bound to the text, caret movement over
// the laid-out spans, and the caret and selection drawn over the page.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/dtpCommand.h"
#include "engine/dtpDocument.h"
#include "engine/dtpHandles.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/Canvas.h"
#include "platform/Rounding.h"

namespace {

// Each tick flips the phase, so the caret shows 400 ms and hides 400 ms.
constexpr int kCaretBlinkMs = 400;
constexpr char kPopupCaption[] = "Text Edit ";
constexpr TColor kSelectionHatch = MakeTColor(0x808080);
constexpr TColor kCaretColor = MakeTColor(0x800000);
constexpr int kCaretWidth = 2;

// Key codes tested by HandleEditKey and MoveCaret.
constexpr int kKeyCancel = 3;
constexpr int kKeyTab = 9;
constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyExecute = 43;
constexpr int kKeyF2 = 113;

}  // namespace

// Keeps the text's changes out of the undo list while it is edited: the edit as a whole is recorded once,
// when it ends accepted.
class TdtpTextBaseShape::TUndoPause {
public:
    // Undo is off for the lifetime of the object and back on when it goes out of scope.
    explicit TUndoPause(TdtpTextBaseShape& shape) : FShape(shape) { FShape.DisableUndo(); }
    ~TUndoPause() { FShape.EnableUndo(); }
    TUndoPause(const TUndoPause&) = delete;
    TUndoPause& operator=(const TUndoPause&) = delete;

private:
    TdtpTextBaseShape& FShape;
};

void TdtpTextBaseShape::BeginEdit()
{
    // The text is saved and the edit marked open before the AllowEdit check, so an EndEdit reached
    // from the refusal passes its open check and puts this text back.
    FTextBeforeEdit = FText;
    FEditOpen = true;
    TdtpDocument* document = Document();
    if (!AllowEdit()) {
        if (document) document->EndShapeEdit(false);
        return;
    }
    // The caret table is filled before ShowEditState first reads it.
    CalcCharPositions();
    TdtpDocumentHost* host = document && document->HasWindow() ? document->Host() : nullptr;
    // A non-zero FCaretTimer means the timer is running, so it is started once. Phase false shows
    // the caret at once.
    if (!FCaretTimer && host) {
        FCaretTimer = host->StartTimer(kCaretBlinkMs, false, [this] {
            FCaretPhase = !FCaretPhase;
            ShowEditState();
        });
        FCaretPhase = false;
    }
    // EndEdit resets the editor, so each edit gets a new one with its callbacks bound to this
    // shape.
    if (!FLineEdit) {
        FLineEdit = std::make_unique<TdtpLineEdit>();
        FLineEdit->OnChange = [this](TdtpLineEdit* editor) { EditorChanged(*editor); };
        FLineEdit->OnMoveCaret = [this](TdtpLineEdit*, int pos, int key) { return MoveCaret(pos, key); };
        if (host) {
            // The clipboard is wired only when there is a host to reach it through.
            FLineEdit->ReadClipboard = [host] { return Utf8ToWide(host->ClipboardText()); };
            FLineEdit->WriteClipboard = [host](const std::u16string& text) {
                host->SetClipboardText(WideToUtf8(text));
            };
        }
        FLineEdit->SetText(FText);
        if (host) {
            // However the pop-up is closed, what it holds becomes the text.
            std::string text = WideToUtf8(FText);
            // The pop-up is modal, and its text comes back through text.
            host->EditTextPopup(kPopupCaption, text, FMultiLine);
            // FLineEdit is checked again after the modal pop-up returns.
            if (FLineEdit) FLineEdit->SetText(Utf8ToWide(text));
            const std::u16string beforePopup = FTextBeforeEdit;
            // Records the pop-up's change, if any, and makes the pop-up text the baseline that a
            // cancel restores.
            AcceptPopupText();
            // The change became undoable only now: those told of it hear of it again.
            if (FTextBeforeEdit != beforePopup) Changed();
        }
    }
    // The input method, repaint, caret and focus are set up whether or not the pop-up ran.
    if (host) host->SetInputMethodEnabled(true);
    Repaint();
    ShowEditState();
    if (host) host->SetFocus();
}

// The pop-up closes with its text taken: that text is a finished change of its own, so it is recorded and Esc
// on the page later drops only what was typed in place since.
void TdtpTextBaseShape::AcceptPopupText()
{
    // Nothing to record when no edit is open or the text is unchanged.
    if (!FEditOpen || FText == FTextBeforeEdit) return;
    RecordUndo(ckProperty, "Text", WideToUtf8(FTextBeforeEdit));
    // A later cancel restores the pop-up's text, not the text from before the edit.
    FTextBeforeEdit = FText;
}

void TdtpTextBaseShape::EndEdit(bool accept)
{
    // FEditOpen makes a second EndEdit a no-op.
    if (!FEditOpen) return;
    FEditOpen = false;
    StopCaretTimer();
    // After this LineEditor() returns null, so EditorChanged's identity check stops any late
    // change from the old editor.
    FLineEdit.reset();
    if (!accept) {
        TUndoPause pause(*this);
        // Cancelling restores the saved text with undo paused, leaving no entry.
        SetText(FTextBeforeEdit);
    } else if (FText != FTextBeforeEdit) {
        // The text is already current from EditorChanged; only the single undo entry with the old
        // text is added.
        RecordUndo(ckProperty, "Text", WideToUtf8(FTextBeforeEdit));
    }
    if (TdtpDocument* document = Document(); document && document->HasWindow())
        document->Host()->SetInputMethodEnabled(false);
    Repaint();
}

void TdtpTextBaseShape::StopCaretTimer()
{
    // 0 means no timer. The id is cleared even when no host is left to stop it.
    if (!FCaretTimer) return;
    if (TdtpDocument* document = Document(); document && document->Host())
        document->Host()->StopTimer(FCaretTimer);
    FCaretTimer = 0;
}

void TdtpTextBaseShape::EditorChanged(TdtpLineEdit& editor)
{
    {
        // The pause ends with this block, so undo is back on before the early return below.
        TUndoPause pause(*this);
        SetText(editor.Text);
    }
    // Setting the text may have ended the edit (a placeholder, a listener); the editor is then gone.
    if (FLineEdit.get() != &editor) return;
    // The shape mirrors the editor's selection and caret, then rebuilds the caret table for the
    // new text.
    FSelStart = editor.SelStart;
    FSelLength = editor.SelLength;
    FCaretPos = editor.CaretPos;
    CalcCharPositions();
    ShowEditState();
}

void TdtpTextBaseShape::HandleEditKey(int key, TShiftState shift, bool enterEndsEdit)
{
    TdtpDocument* document = Document();
    if (key == kKeyEscape || key == kKeyCancel) {
        // EndShapeEdit is left to the document; with no document the key does nothing.
        if (document) document->EndShapeEdit(false);
    } else if (key == kKeyTab || key == kKeyExecute || key == kKeyF2 ||
               (enterEndsEdit && key == kKeyReturn)) {
        if (document) document->EndShapeEdit(true);
    } else if (FLineEdit) {
        FLineEdit->KeyDown(key, shift);
    }
}

void TdtpTextBaseShape::EditKeyDown(int key, TShiftState shift)
{
    // The base always lets Enter end the edit.
    HandleEditKey(key, shift, true);
}

void TdtpTextBaseShape::EditKeyPress(char32_t key)
{
    if (FLineEdit) FLineEdit->KeyPress(key);
}

void TdtpTextBaseShape::EditKeyUp(int key, TShiftState shift)
{
    if (FLineEdit) FLineEdit->KeyUp(key, shift);
}

void TdtpTextBaseShape::EditInputText(const std::u16string& text)
{
    // Empty composed text inserts nothing.
    if (FLineEdit && !text.empty()) FLineEdit->InsertText(text);
}

void TdtpTextBaseShape::EditDblClick(TShiftState, TPoint)
{
    if (FLineEdit) FLineEdit->SelectAll();
}

void TdtpTextBaseShape::EditMouseDown(TMouseButton, TShiftState, TPoint p)
{
    // IsEditing also ensures Document() is not null.
    if (!PtInShape(p) && IsEditing()) Document()->EndShapeEdit(true);
}

void TdtpTextBaseShape::SetCaretPos(int value)
{
    // An unchanged value triggers no redraw; the same holds for the two setters below.
    if (value == FCaretPos) return;
    FCaretPos = value;
    ShowEditState();
}

void TdtpTextBaseShape::SetSelStart(int value)
{
    if (value == FSelStart) return;
    FSelStart = value;
    ShowEditState();
}

void TdtpTextBaseShape::SetSelLength(int value)
{
    if (value == FSelLength) return;
    FSelLength = value;
    ShowEditState();
}

// The caret target of a navigation key over the laid-out spans: Home and End to the ends of the caret's
// span, Left and Right past indexes that lie in no span, Up and Down to the nearest x in the span above or
// below.
int TdtpTextBaseShape::MoveCaret(int pos, int key) const
{
    const int length = static_cast<int>(FText.size());
    // A stale table (wrong size) or a pos outside 0 .. length falls back to plain steps: ±1 per
    // key, Home to 0, End to length.
    if (FCharSpans.size() != static_cast<size_t>(length) + 1 || pos < 0 || pos > length) {
        if (key == kKeyEnd) return length;
        if (key == kKeyHome) return 0;
        return key == kKeyLeft || key == kKeyUp ? pos - 1 : pos + 1;
    }
    const auto spanAt = [&](int i) { return FCharSpans[static_cast<size_t>(i)]; };
    const int spanIndex = spanAt(pos);
    switch (key) {
        case kKeyEnd:
        case kKeyHome: {
            // A caret in no span (-1) finds no span and stays. A span at CharPos 4 with 3
            // characters gives Home 3 and End 6.
            const TdtpTextSpan* span = GetSpan(spanIndex);
            if (!span) return pos;
            return key == kKeyEnd ? span->CharPos + span->CharCount - 1 : span->CharPos - 1;
        }
        case kKeyLeft: {
            // Skips indexes in no span. In "ab\r\ncd", index 3 lies between the line breaks, so
            // Right from 2 lands on 4 and Left from 4 lands on 2.
            int p = pos - 1;
            while (p > 0 && spanAt(p) == -1) --p;
            return std::max(p, 0);
        }
        case kKeyRight: {
            int p = pos + 1;
            while (p < length && spanAt(p) == -1) ++p;
            return std::min(p, length);
        }
        case kKeyUp:
        case kKeyDown: {
            const int target = spanIndex + (key == kKeyUp ? -1 : 1);
            // No move from an index in no span, or above the first or below the last span.
            if (spanIndex < 0 || target < 0 || target >= SpanCount()) return pos;
            const float x = FCharPositions[static_cast<size_t>(pos)].X;
            int best = pos;
            float bestDistance = 0;
            for (int k = 0; k <= length; ++k) {
                if (spanAt(k) != target) continue;
                const float distance = std::fabs(FCharPositions[static_cast<size_t>(k)].X - x);
                // The first candidate is always taken; after that only a strictly closer one, so
                // on ties the lowest index wins.
                if (best == pos || distance < bestDistance) {
                    best = k;
                    bestDistance = distance;
                }
            }
            return best;
        }
        default:
            return pos;
    }
}

TFloatPoint TdtpTextBaseShape::CaretToScreen(float x, float y) const
{
    // A mirrored shape flips x across the box width before the shape transform.
    return ShapeToScreen({Mirrored() ? DocWidth() - x : x, y});
}

TRect TdtpTextBaseShape::EditCaretRect() const
{
    // Empty while no edit is open or the caret lies outside the table.
    if (!FEditOpen || FCaretPos < 0 || static_cast<size_t>(FCaretPos) >= FCharPositions.size()) return {};
    const TFloatPoint p = FCharPositions[static_cast<size_t>(FCaretPos)];
    const TFloatPoint a = CaretToScreen(p.X, p.Y);
    const TFloatPoint b = CaretToScreen(p.X, p.Y + LineHeight());
    // min and max order the ends whatever way the transform turns them.
    const int left = RoundToInt(std::min(a.X, b.X)), top = RoundToInt(std::min(a.Y, b.Y));
    const int right = RoundToInt(std::max(a.X, b.X)), bottom = RoundToInt(std::max(a.Y, b.Y));
    // At least one pixel each way, so a vertical caret does not make an empty rectangle.
    return {left, top, std::max(right, left + 1), std::max(bottom, top + 1)};
}

// Shows the caret and selection as they are now: the overlays are drawn again, and an input method learns
// where the caret went.
void TdtpTextBaseShape::ShowEditState()
{
    TdtpDocument* document = Document();
    // Without a window or an open edit there is nothing to show.
    if (!document || !document->HasWindow() || !FEditOpen) return;
    TdtpDocumentHost& host = *document->Host();
    const TRect area = GetScreenRectWithHandles();
    // Redraws the shape's area with its handles.
    if (!area.IsEmpty()) host.UpdateOverlays(area);
    const TRect caret = EditCaretRect();
    if (!caret.IsEmpty()) host.SetInputMethodRect(caret);
}

void TdtpTextBaseShape::PaintHandles(TdtpOverlayCanvas& overlay)
{
    // When not editing, the normal selection handles are drawn.
    if (!IsEditing()) {
        TdtpEffectShape::PaintHandles(overlay);
        return;
    }
    const int length = static_cast<int>(FText.size());
    // A stale caret table draws nothing rather than index past it.
    if (FCharPositions.size() != static_cast<size_t>(length) + 1) return;
    const auto corner = [&](float x, float y) { return overlay.Map(CaretToScreen(x, y)); };
    TCanvas& canvas = overlay.Canvas;
    const float lineHeight = LineHeight();
    if (FSelStart >= 0 && FSelStart < length && FSelLength > 0 && FSelStart + FSelLength <= length) {
        canvas.Brush = {kSelectionHatch, TBrushStyle::bsDiagCross};
        canvas.Pen.Style = TPenStyle::psClear;
        const int last = FSelStart + FSelLength;
        int a = FSelStart;
        // The selection is cut into runs of consecutive indexes in the same span; each run is one
        // hatched quad from its first to its last caret x.
        while (a < last) {
            const int span = FCharSpans[static_cast<size_t>(a)];
            int b = a;
            while (b < last && FCharSpans[static_cast<size_t>(b + 1)] == span) ++b;
            // Runs in no span, or of a single index, have no width to hatch.
            if (span >= 0 && b > a) {
                const float y = FCharPositions[static_cast<size_t>(a)].Y;
                const float xa = FCharPositions[static_cast<size_t>(a)].X;
                const float xb = FCharPositions[static_cast<size_t>(b)].X;
                const TPoint quad[4] = {corner(xa, y), corner(xa, y + lineHeight), corner(xb, y + lineHeight),
                                        corner(xb, y)};
                canvas.Polygon(quad);
            }
            // The next run starts after this one.
            a = b + 1;
        }
    }
    // The caret shows only in the false half of the blink.
    if (FCaretPos >= 0 && FCaretPos <= length && !FCaretPhase) {
        const TFloatPoint p = FCharPositions[static_cast<size_t>(FCaretPos)];
        // The pen grows with the overlay's ratio but is never thinner than 2 pixels.
        canvas.Pen = {kCaretColor, std::max(kCaretWidth, RoundToInt(kCaretWidth * overlay.Ratio)),
                      TPenStyle::psSolid};
        const TPoint top = corner(p.X, p.Y);
        const TPoint bottom = corner(p.X, p.Y + lineHeight);
        canvas.MoveTo(top.X, top.Y);
        canvas.LineTo(bottom.X, bottom.Y);
    }
}
