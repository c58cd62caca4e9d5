// The text base shape: breaking the text into spans, sizing the box to the text, aligning the spans, caret
// positions, and the undo-recorded text and font properties.

#include "engine/shapes/dtpTextShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/dtpCommand.h"
#include "engine/dtpDocument.h"
#include "platform/TextValues.h"

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';

// The placeholder is a later shape class; it is known here only by the name it registers.
constexpr char kPlaceHolderClassName[] = "TdtpPlaceHolder";

// Space and hyphen are the only wrap points, both here in FindWrapPoint and in WrapCount.
bool IsWrapChar(char16_t c)
{
    return c == u' ' || c == u'-';
}

// Skipped after each wrapped span, so no span starts with them. A hyphen is not skipped: the line
// "ab-cd" wrapped before the hyphen goes on with "-cd".
bool IsDroppedAfterSpan(char16_t c)
{
    return c == kLF || c == kCR || c == u' ';
}

}  // namespace

// Scans backward from min(n, size), so an n past the end is clamped. For example, s = "ab cd" and
// n = 5 finds the space at index 2, and keeping 2 characters leaves "ab". A space at index 0 also
// gives 0.
int FindWrapPoint(const std::u16string& s, int n)
{
    for (int i = std::min(n, static_cast<int>(s.size())); i >= 1; --i)
        if (IsWrapChar(s[i - 1])) return i - 1;
    return 0;
}

// Sets the relayout flag and suspends undo recording while LayoutText resizes the box, and restores both
// however the resize ends.
class TdtpTextBaseShape::TRelayoutScope {
public:
    // The previous flag is saved and not simply cleared later, so a scope opened while the flag is
    // already set leaves it set.
    explicit TRelayoutScope(TdtpTextBaseShape& shape) : FShape(shape), FWasSet(shape.FRelayout)
    {
        FShape.FRelayout = true;
        // With undo off, the box change that AutoSize makes is not recorded as a step of its own.
        FShape.DisableUndo();
    }
    ~TRelayoutScope()
    {
        FShape.EnableUndo();
        FShape.FRelayout = FWasSet;
    }
    // Not copyable, so each scope re-enables undo and restores the flag exactly once.
    TRelayoutScope(const TRelayoutScope&) = delete;
    TRelayoutScope& operator=(const TRelayoutScope&) = delete;

private:
    TdtpTextBaseShape& FShape;
    bool FWasSet;
};

TdtpTextBaseShape::TdtpTextBaseShape()
{
    FCursor = crDtpCrossText;
}

TdtpTextBaseShape::~TdtpTextBaseShape()
{
    // The caret timer's callback captures this shape, so it is stopped before the shape goes away.
    StopCaretTimer();
}

// ---- Spans ----

TdtpTextSpan* TdtpTextBaseShape::AddSpan()
{
    // FSpans owns every span. The returned pointer stays valid until ClearSpans.
    FSpans.push_back(std::make_unique<TdtpTextSpan>(this));
    return FSpans.back().get();
}

TdtpTextSpan* TdtpTextBaseShape::GetSpan(int index) const
{
    if (index < 0 || index >= SpanCount()) return nullptr;
    return FSpans[static_cast<size_t>(index)].get();
}

void TdtpTextBaseShape::ClearSpans()
{
    // Destroys all spans, so any pointer from AddSpan or GetSpan becomes invalid.
    FSpans.clear();
}

void TdtpTextBaseShape::MeasureCharAdvances(int charPos, int count, std::vector<float>& advances)
{
    // A negative count gives an empty vector. Each entry is the width MeasureText gives for that
    // one character; the height it returns is discarded.
    advances.assign(static_cast<size_t>(std::max(count, 0)), 0.0f);
    for (int i = 0; i < count; ++i) {
        float width = 0, height = 0;
        MeasureText(charPos + i, 1, width, height);
        advances[static_cast<size_t>(i)] = width;
    }
}

// ---- Layout ----

// How many of the length characters from offset of the hard line starting at lineStart the next wrapped line
// keeps. This is the count that shortening the line from its full length, one wrap point or one character at
// a time, until it is narrower than the box would reach: because a longer prefix is never narrower, it is the
// last wrap point within the widest prefix that fits, or that prefix itself (at least one character) when it
// holds no wrap point. Finding it directly keeps a long line without spaces linear instead of quadratic.
int TdtpTextBaseShape::WrapCount(int lineStart, int offset, int length,
                                 const std::vector<float>& advances) const
{
    // An empty or one-character rest is kept whole, even when one character is wider than the box.
    if (length <= 1) return length;
    const float boxWidth = DocWidth();
    double width = 0;
    int fitting = 0;
    while (fitting < length) {
        width += advances[static_cast<size_t>(offset + fitting)];
        // Strict comparison: a prefix exactly as wide as the box does not fit, and a NaN width
        // stops the scan too.
        if (!(static_cast<float>(width) < boxWidth)) break;
        ++fitting;
    }
    if (fitting == length) return length;
    // At least one character, so every span moves offset forward and AddLineSpans always ends.
    const int limit = std::max(fitting, 1);
    // lineStart is 1-based, so first is the 0-based index of the rest's first character.
    // FText[first + i] is the character just after the kept i characters. For example, the rest
    // "ab cd" with 2 mm per character in a 7 mm box gives fitting = 3. The loop checks 'c' at i =
    // 3 and finds the space at i = 2, so it keeps "ab".
    const size_t first = static_cast<size_t>(lineStart - 1 + offset);
    for (int i = limit; i >= 1; --i)
        if (IsWrapChar(FText[first + static_cast<size_t>(i)])) return i;
    return limit;
}

void TdtpTextBaseShape::AddLineSpans(int start, int length, const std::vector<float>& advances)
{
    int offset = 0;
    // A do-while, so an empty hard line (length 0) still gets one empty span: WrapCount returns 0
    // for it.
    do {
        const int count = WrapCount(start, offset, length - offset, advances);
        TdtpTextSpan* span = AddSpan();
        span->CharPos = start + offset;
        span->CharCount = count;
        offset += count;
        // Spaces and line breaks after a wrapped span belong to no span. FText is indexed 0-based
        // here, hence start - 1.
        while (offset < length && IsDroppedAfterSpan(FText[static_cast<size_t>(start - 1 + offset)]))
            ++offset;
    } while (offset < length);
}

void TdtpTextBaseShape::BuildSpans()
{
    // Makes the measuring font current before any MeasureText call below.
    PrepareMeasure();
    ClearSpans();
    const int length = static_cast<int>(FText.size());
    // Single-line text is one span over the whole text, line breaks included.
    if (!FMultiLine) {
        TdtpTextSpan* span = AddSpan();
        span->CharPos = 1;
        span->CharCount = length;
    } else {
        std::vector<float> advances;
        // The loop relies on NextLine advancing pos to the next hard line's start and returning a
        // negative count when none is left.
        int pos = 1;
        int start = pos;
        for (int count = NextLine(FText, pos); count >= 0; count = NextLine(FText, pos)) {
            if (FWordWrap) {
                // The advances are filled again for each hard line, indexed from 0 at that line's
                // start.
                MeasureCharAdvances(start, count, advances);
                AddLineSpans(start, count, advances);
            } else {
                TdtpTextSpan* span = AddSpan();
                span->CharPos = start;
                span->CharCount = count;
            }
            start = pos;
        }
    }
    // Every span is measured here, so Width and Height exist for wrapped and unwrapped spans
    // alike.
    for (const auto& span : FSpans) MeasureText(span->CharPos, span->CharCount, span->Width, span->Height);
}

TFloatSize TdtpTextBaseShape::TextBlockSize() const
{
    if (FMultiLine) {
        float width = 0;
        for (const auto& span : FSpans) width = std::max(width, span->Width);
        // The height is LineHeight times the span count, not the measured heights: three spans at
        // font height 12 give 36.
        return {width, LineHeight() * static_cast<float>(FSpans.size())};
    }
    // No spans yet (before the first BuildSpans) gives a zero size.
    if (FSpans.empty()) return {0, 0};
    return {FSpans.front()->Width, FSpans.front()->Height};
}

void TdtpTextBaseShape::LayoutText()
{
    BuildSpans();
    if (FAutoSize) {
        TRelayoutScope scope(*this);
        TFloatSize size = TextBlockSize();
        // With word wrap, the spans were cut to the box width, so the width stays and only the
        // height follows the text.
        if (FMultiLine && FWordWrap) size.cx = DocWidth();
        float left = DocLeft();
        // The edge named by the alignment stays put. With DocLeft 10, DocWidth 50 and a 30 mm
        // text, right alignment gives left 30, so the right edge stays at 60. Centring gives left
        // 20.
        if (FAlignment == 1)
            left = DocLeft() + DocWidth() - size.cx;
        else if (FAlignment == 2)
            left = DocLeft() + (DocWidth() - size.cx) * 0.5f;
        float top = DocTop();
        // Vertically, 1 is centre and 2 is bottom, while horizontally 1 is right.
        if (FVertAlign == 1)
            top = DocTop() + (DocHeight() - size.cy) * 0.5f;
        else if (FVertAlign == 2)
            top = DocTop() + DocHeight() - size.cy;
        // Inside the scope, SetDocSize takes its plain path: it neither rescales the font nor lays
        // out again, and undo records nothing.
        SetDocBounds(left, top, size.cx, size.cy);
    }
    // Runs after the scope ends, against the resized box.
    AlignSpans();
}

void TdtpTextBaseShape::AlignSpans()
{
    for (const auto& span : FSpans) {
        if (FAlignment == 1)
            span->Left = DocWidth() - span->Width;
        else if (FAlignment == 2)
            span->Left = (DocWidth() - span->Width) * 0.5f;
        else
            span->Left = 0;
    }
    // The block is placed as a whole, then the spans are stacked one LineHeight apart from its
    // top.
    const float height = TextBlockSize().cy;
    float y = 0;
    if (FVertAlign == 1)
        y = (DocHeight() - height) * 0.5f;
    else if (FVertAlign == 2)
        y = DocHeight() - height;
    for (const auto& span : FSpans) {
        span->Top = y;
        y += LineHeight();
    }
    // The caret table depends on Left and Top, so it is rebuilt only while the text is edited.
    if (IsEditing()) CalcCharPositions();
}

void TdtpTextBaseShape::UpdateLayout()
{
    // Repaint runs while the box still has its old bounds; Changed runs last, after the tree is
    // recalculated.
    Repaint();
    LayoutText();
    RecalculateTree();
    Changed();
}

void TdtpTextBaseShape::SetDocSize(float width, float height)
{
    // During LayoutText's own resize, or while the height is still 0, this is a plain resize. This
    // also keeps the division below from dividing by zero.
    if (FRelayout || DocHeight() == 0) {
        TdtpEffectShape::SetDocSize(width, height);
        return;
    }
    // A height of zero or less would scale the font to nothing or turn it over; such a resize is no resize.
    if (!(height > 0 && std::isfinite(height))) return;
    // Auto-sized single-line text turns a resize into a font change: height 20 → 30 at font 12
    // gives font 18. UpdateLayout then sizes the box to the text, so the requested width is not
    // used.
    if (FScaleFontOnResize && FAutoSize && !FMultiLine) {
        SetFontHeight(FFontHeight * height / DocHeight());
        return;
    }
    TdtpEffectShape::SetDocSize(width, height);
    // Multi-line text wraps again at the new width; single-line text only needs its spans
    // realigned.
    if (FMultiLine)
        LayoutText();
    else
        AlignSpans();
}

// ---- Caret positions ----

bool TdtpTextBaseShape::IsEditing() const
{
    return Document() && Document()->IsEditing(this);
}

void TdtpTextBaseShape::CalcCharPositions()
{
    const int length = static_cast<int>(FText.size());
    // One entry per caret index 0 .. length. Both tables are reset on every call, so a stale entry
    // never survives.
    FCharPositions.assign(static_cast<size_t>(length) + 1, TFloatPoint{0, 0});
    FCharSpans.assign(static_cast<size_t>(length) + 1, -1);
    // With empty text or no document, caret index 0 keeps position (0, 0) and span -1.
    if (length == 0 || !Document()) return;
    const double dpm = Document()->RenderDpm();
    PrepareMeasureScaled(dpm);
    for (int i = 0; i < SpanCount(); ++i) {
        TdtpTextSpan& span = *FSpans[static_cast<size_t>(i)];
        // MeasureSpanChars leaves each X relative to the span; adding Left makes it box-relative.
        // A span at CharPos 4 with 3 characters owns caret indexes 3 .. 6.
        MeasureSpanChars(span, dpm);
        const int first = std::max(span.CharPos - 1, 0);
        const int last = std::min(span.CharPos + span.CharCount - 1, length);
        for (int k = first; k <= last; ++k) {
            TFloatPoint& p = FCharPositions[static_cast<size_t>(k)];
            p.X += span.Left;
            p.Y = span.Top;
            FCharSpans[static_cast<size_t>(k)] = i;
        }
    }
}

// ---- Properties ----

void TdtpTextBaseShape::ShowPlaceHolder()
{
    TdtpShape* first = GetShape(0);
    // Only child 0 is checked, by its registered class name; it shows only while the text is
    // empty.
    if (first && std::strcmp(first->ClassName(), kPlaceHolderClassName) == 0)
        first->SetVisible(FText.empty());
}

void TdtpTextBaseShape::SetText(const std::u16string& value)
{
    // An equal value returns before the undo entry and the layout, so setting the same text again
    // records nothing.
    if (value == FText) return;
    // The old text is recorded as UTF-8 before it is replaced.
    RecordUndo(ckProperty, "Text", WideToUtf8(FText));
    FText = value;
    ShowPlaceHolder();
    UpdateLayout();
}

void TdtpTextBaseShape::SetFontName(const std::string& value)
{
    // Each setter below returns early on an equal value, records the old value, then assigns and
    // updates.
    if (value == FFontName) return;
    RecordUndo(ckProperty, "FontName", FFontName);
    FFontName = value;
    UpdateLayout();
}

void TdtpTextBaseShape::SetFontHeight(float value)
{
    if (value == FFontHeight) return;
    RecordUndoFloat(ckProperty, "FontHeight", FFontHeight);
    FFontHeight = value;
    UpdateLayout();
}

void TdtpTextBaseShape::SetFontSize(float points)
{
    // 25.4 mm per inch over 72 points per inch: 12 points give about 4.233 mm.
    SetFontHeight(static_cast<float>(25.4 * points / 72.0));
}

void TdtpTextBaseShape::SetFontStyle(TFontStyles value)
{
    if (value == FFontStyle) return;
    RecordUndoFontStyle(ckProperty, "FontStyle", FFontStyle);
    FFontStyle = value;
    UpdateLayout();
}

void TdtpTextBaseShape::SetFontColor(TColor value)
{
    if (value == FFontColor) return;
    RecordUndoInteger(ckProperty, "FontColor", static_cast<int>(FFontColor));
    FFontColor = value;
    // A colour moves no line, so only the rendering is redone, with no layout.
    InvalidateRender();
    Changed();
}

void TdtpTextBaseShape::SetAutoSize(bool value)
{
    if (value == FAutoSize) return;
    RecordUndoBoolean(ckProperty, "AutoSize", FAutoSize);
    // Turning AutoSize off keeps the box as it is; only turning it on lays out.
    Repaint();
    FAutoSize = value;
    if (value) UpdateLayout();
}

void TdtpTextBaseShape::SetAlignment(int value)
{
    // Compared after truncation to uint8_t, so 257 is stored and compared as 1.
    const auto stored = static_cast<uint8_t>(value);
    if (stored == FAlignment) return;
    RecordUndoInteger(ckProperty, "Alignment", FAlignment);
    FAlignment = stored;
    // Alignment moves spans inside the box without changing line breaks, so only AlignSpans runs.
    AlignSpans();
    RecalculateTree();
}

void TdtpTextBaseShape::SetVertAlign(int value)
{
    const auto stored = static_cast<uint8_t>(value);
    if (stored == FVertAlign) return;
    RecordUndoInteger(ckProperty, "VertAlign", FVertAlign);
    FVertAlign = stored;
    AlignSpans();
    RecalculateTree();
    Changed();
}

void TdtpTextBaseShape::SetWordWrap(bool value)
{
    if (value == FWordWrap) return;
    RecordUndoBoolean(ckProperty, "WordWrap", FWordWrap);
    FWordWrap = value;
    UpdateLayout();
    Changed();
}

void TdtpTextBaseShape::SetCharacterSpacing(float value)
{
    if (value == FCharacterSpacing) return;
    RecordUndoFloat(ckProperty, "CharacterSpacing", FCharacterSpacing);
    FCharacterSpacing = value;
    UpdateLayout();
}

void TdtpTextBaseShape::SetWordSpacing(float value)
{
    if (value == FWordSpacing) return;
    RecordUndoFloat(ckProperty, "WordSpacing", FWordSpacing);
    FWordSpacing = value;
    UpdateLayout();
}

void TdtpTextBaseShape::SetUseKerning(bool value)
{
    if (value == FUseKerning) return;
    RecordUndoBoolean(ckProperty, "UseKerning", FUseKerning);
    FUseKerning = value;
    UpdateLayout();
}

void TdtpTextBaseShape::SetPropertyByName(const std::string& name, const std::string& value)
{
    // The base handles its own names first; names matched here are compared through SameText, and
    // names matched nowhere do nothing more.
    TdtpEffectShape::SetPropertyByName(name, value);
    // Parsed only in the branches that need a float.
    const auto real = [&] { return static_cast<float>(TextToFloat(value)); };
    if (SameText(name, "AutoSize"))
        SetAutoSize(TextToBool(value));
    else if (SameText(name, "Text"))
        SetText(Utf8ToWide(value));
    else if (SameText(name, "FontName"))
        SetFontName(value);
    else if (SameText(name, "FontStyle"))
        SetFontStyle(TextToFontStyle(value));
    else if (SameText(name, "FontHeight"))
        SetFontHeight(real());
    else if (SameText(name, "FontColor"))
        SetFontColor(MakeTColor(static_cast<uint32_t>(TextToInteger(value))));
    else if (SameText(name, "Alignment"))
        SetAlignment(TextToInteger(value));
    else if (SameText(name, "VertAlign"))
        SetVertAlign(TextToInteger(value));
    else if (SameText(name, "WordWrap"))
        SetWordWrap(TextToBool(value));
    else if (SameText(name, "WordSpacing"))
        SetWordSpacing(real());
    else if (SameText(name, "UseKerning"))
        SetUseKerning(TextToBool(value));
    else if (SameText(name, "CharacterSpacing"))
        SetCharacterSpacing(real());
}
