// The plain text shape: measuring at the layout resolution, fitting the font to the measured spans at any
// output resolution, and drawing the spans.

#include <algorithm>
#include <cmath>

#include "engine/dtpDocument.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/Rounding.h"
#include "platform/TextFace.h"

namespace {

// The largest height in 1 .. kMaxHeight for which holds(height) is true, searched from hint outwards; holds
// must be true up to some height and false above it. 1 when it holds nowhere.
template <class Pred>
int LargestHeight(int hint, const Pred& holds)
{
    // low 0 means no height is yet known to hold, and high starts one past kMaxHeight so the top
    // of the range counts as failing without ever calling holds there.
    int low = 0;                           // holds here (0: not yet known anywhere)
    int high = TTextFace::kMaxHeight + 1;  // fails here
    int h = std::clamp(hint, 1, TTextFace::kMaxHeight);
    if (holds(h)) {
        low = h;
        // Gallop upward with steps 1, 2, 4 and so on. For example, with hint 10 and holds true up
        // to 17, the probes are 11, 13, 17 and 25, which leaves low 17 and high 25. The bisection
        // below then tries 21, 19 and 18 and returns 17.
        for (int step = 1; low < TTextFace::kMaxHeight; step *= 2) {
            const int next = std::min(TTextFace::kMaxHeight, low + step);
            if (!holds(next)) {
                high = next;
                break;
            }
            low = next;
        }
    } else {
        // Mirror of the upward gallop: it steps down from the failing hint until some height holds
        // or 1 is reached.
        high = h;
        for (int step = 1; high > 1; step *= 2) {
            const int next = std::max(1, high - step);
            if (holds(next)) {
                low = next;
                break;
            }
            high = next;
        }
        // holds failed at every probed height down to 1, and the documented answer for that case
        // is 1.
        if (low == 0) return 1;
    }
    // Here holds(low) is true and high either fails or is kMaxHeight + 1. The loop narrows the
    // pair until they are adjacent, leaving low as the answer. When the gallop reached kMaxHeight
    // without failing, the loop does not run.
    while (high - low > 1) {
        const int mid = low + (high - low) / 2;
        if (holds(mid))
            low = mid;
        else
            high = mid;
    }
    return low;
}

}  // namespace

int FitTextHeight(TTextFace& face, std::u16string_view text, int start, double targetWidth,
                  double targetHeight)
{
    // The negated test also rejects NaN targets. A result of 0 tells callers to skip the text.
    if (!(targetWidth > 0 && targetHeight > 0)) return 0;
    start = ClampTextHeight(start);
    const auto width = [&](int height) { return face.TextExtent(text, height).cx; };
    const int startWidth = width(start);
    // smaller means start is strictly below both targets, so it may grow. fits means start is
    // within both. Fitting while touching a target exactly keeps start as it is; anything else
    // shrinks.
    const bool smaller = start < targetHeight && startWidth < targetWidth;
    const bool fits = start <= targetHeight && startWidth <= targetWidth;
    if (fits && !smaller) return start;
    // Widths never shrink as the height grows, so stepping one pixel at a time from start ends at the
    // largest height that is still smaller than the target (growing) or that fits it (shrinking). The
    // search finds that height from the proportional estimate in a few steps.
    double ratio = targetHeight / start;
    // The estimate scales start by the tighter of the two ratios. The width ratio is left out when
    // the text measures 0 wide. For example, start 20, target height 40 and width 100 against
    // target 150 give min(2, 1.5) = 1.5 and an estimate of 30.
    if (startWidth > 0) ratio = std::min(ratio, targetWidth / startWidth);
    // The 1e9 cap keeps a huge ratio from overflowing the integer conversion before
    // ClampTextHeight sees it.
    const int estimate = ClampTextHeight(static_cast<int64_t>(std::min(start * ratio, 1e9)));
    if (smaller)
        return LargestHeight(estimate, [&](int h) { return h < targetHeight && width(h) < targetWidth; });
    return LargestHeight(estimate, [&](int h) { return h <= targetHeight && width(h) <= targetWidth; });
}

TdtpTextShape::TdtpTextShape()
{
    SetForceBitmap(true);
}

// CharPos is 1-based. Both ends are clamped to the text, so a span past the end yields an empty
// view. For example, text of size 5 with CharPos 7 gives first 5 and count 0.
std::u16string_view TdtpTextShape::SpanText(const TdtpTextSpan& span) const
{
    const std::u16string& text = Text();
    const size_t first = static_cast<size_t>(std::clamp(span.CharPos - 1, 0, static_cast<int>(text.size())));
    const size_t count = std::min(static_cast<size_t>(std::max(span.CharCount, 0)), text.size() - first);
    return std::u16string_view(text).substr(first, count);
}

// FMeasureDpm is kept so that pixel measurements at FMeasureHeight can be divided back into layout
// units.
void TdtpTextShape::PrepareFont(double dpm)
{
    const TFontStyles style = GetFontStyle();
    FMeasureFace = TTextFace::Find(GetFontName(), (style & FontStyleBit(fsBold)) != 0,
                                   (style & FontStyleBit(fsItalic)) != 0);
    FMeasureHeight = ClampTextHeight(RoundHalfEven(GetFontHeight() * dpm));
    FMeasureDpm = dpm;
}

void TdtpTextShape::PrepareMeasure()
{
    PrepareFont(kMeasureDpm);
}

// Same as PrepareMeasure, but at a caller's scale instead of kMeasureDpm.
void TdtpTextShape::PrepareMeasureScaled(double dpm)
{
    PrepareFont(dpm);
}

// The face is prepared on first use. If no face is found, the result stays 0 by 0. For example, an
// extent of 300 pixels at dpm 1000 returns 0.3.
void TdtpTextShape::MeasureText(int charPos, int count, float& width, float& height)
{
    if (!FMeasureFace) PrepareMeasure();
    width = height = 0;
    if (!FMeasureFace) return;
    const std::u16string& text = Text();
    // The same 1-based clamp as SpanText, so out-of-range positions give a shorter or empty run.
    const int first = std::clamp(charPos - 1, 0, static_cast<int>(text.size()));
    const int n = std::clamp(count, 0, static_cast<int>(text.size()) - first);
    const TTextExtent extent = FMeasureFace->TextExtent(
        std::u16string_view(text).substr(static_cast<size_t>(first), static_cast<size_t>(n)), FMeasureHeight);
    width = static_cast<float>(extent.cx / FMeasureDpm);
    height = static_cast<float>(extent.cy / FMeasureDpm);
}

void TdtpTextShape::MeasureCharAdvances(int charPos, int count, std::vector<float>& advances)
{
    if (!FMeasureFace) PrepareMeasure();
    // advances always ends up with count entries, all 0 when there is no face.
    advances.assign(static_cast<size_t>(std::max(count, 0)), 0.0f);
    if (!FMeasureFace || count <= 0) return;
    std::vector<int> pixels;
    FMeasureFace->Advances(
        std::u16string_view(Text()).substr(static_cast<size_t>(charPos - 1), static_cast<size_t>(count)),
        FMeasureHeight, pixels);
    for (size_t i = 0; i < pixels.size(); ++i) advances[i] = static_cast<float>(pixels[i] / FMeasureDpm);
}

void TdtpTextShape::MeasureSpanChars(TdtpTextSpan& span, double dpm)
{
    const std::u16string_view text = SpanText(span);
    if (text.empty() || !FMeasureFace) return;
    // The fit starts from the previous FMeasureHeight and is stored back, so consecutive spans
    // search near one another.
    const int height =
        FitTextHeight(*FMeasureFace, text, FMeasureHeight, span.Width * dpm, span.Height * dpm);
    if (height == 0) return;
    FMeasureHeight = height;
    std::vector<int> advances;
    FMeasureFace->Advances(text, height, advances);
    int extent = 0;
    for (const int a : advances) extent += a;
    double offset = 0;
    // Alignment 1 pushes the text to the right edge, 2 centres it, and any other value leaves it
    // at the left. For example, a span 0.5 wide at dpm 1000 is 500 pixels; with an extent of 400
    // the offset is 0.1 for alignment 1 and 0.05 for alignment 2.
    if (Alignment() == 1)
        offset = (span.Width * dpm - extent) / dpm;
    else if (Alignment() == 2)
        offset = (span.Width * dpm - extent) / dpm * 0.5;
    std::vector<TFloatPoint>& positions = CharPositionsForUpdate();
    const size_t first = static_cast<size_t>(span.CharPos - 1);
    // positions needs one X per character boundary from first to first + size. If the array is
    // shorter, nothing is written.
    if (first + text.size() >= positions.size()) return;
    positions[first].X = static_cast<float>(offset);
    // Whole pixels are summed and divided by dpm only at each store, so rounding does not build up
    // along the span.
    int x = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        x += advances[i];
        positions[first + i + 1].X = static_cast<float>(x / dpm + offset);
    }
}

void TdtpTextShape::PaintContent(TBitmap32& bitmap, const TdtpRenderInfo& info)
{
    const TColor32 color = Color32(GetFontColor());
    // The bitmap starts fully transparent in the text colour.
    bitmap.Clear(SetAlpha(color, 0));
    const TFontStyles style = GetFontStyle();
    TTextFace* face = TTextFace::Find(GetFontName(), (style & FontStyleBit(fsBold)) != 0,
                                      (style & FontStyleBit(fsItalic)) != 0);
    if (!face) return;
    const TTextDecoration decoration{(style & FontStyleBit(fsUnderline)) != 0,
                                     (style & FontStyleBit(fsStrikeOut)) != 0};
    const double scale = info.Scale;
    // height carries from span to span, so each fit starts near the previous span's result.
    int height = ClampTextHeight(RoundHalfEven(GetFontHeight() * scale));
    for (int i = 0; i < SpanCount(); ++i) {
        const TdtpTextSpan& span = *GetSpan(i);
        const std::u16string_view text = SpanText(span);
        if (text.empty()) continue;
        const double targetWidth = span.Width * scale;
        const int fitted = FitTextHeight(*face, text, height, targetWidth, span.Height * scale);
        // A span whose box has no positive size is skipped.
        if (fitted == 0) continue;
        height = fitted;
        const int extent = face->TextExtent(text, height).cx;
        float offset = 0;
        if (Alignment() == 1)
            offset = static_cast<float>((targetWidth - extent) / scale);
        else if (Alignment() == 2)
            offset = static_cast<float>((targetWidth - extent) / scale * 0.5);
        // The span box, shifted by the alignment offset, is mapped to pixels. It serves both as
        // the clip rectangle and as the drawing origin at its top-left corner a.
        const TPoint a = TransformPointToPixel({span.Left + offset, span.Top});
        const TPoint b = TransformPointToPixel({span.Left + offset + span.Width, span.Top + span.Height});
        // The text's own cap, or what is left of the paint's work when that is less.
        const int64_t left = info.Work ? info.Work->Left() : kMaxLayoutPoints;
        const TTextDrawWork work = face->DrawText(bitmap, {a.X, a.Y, b.X, b.Y}, a.X, a.Y, text, height,
                                                  decoration, color, std::min(left, kMaxLayoutPoints));
        // A cut layout stopped just past its limit: that much work was done all the same.
        if (info.Work) info.Work->Take(work.Points);
        // When less than kMaxLayoutPoints was left, the cut came from the paint's budget.
        // Otherwise the text alone exceeded its own cap.
        if (work.Cut && Document())
            left < kMaxLayoutPoints ? Document()->NoteLeftOut("shapes cut", kPaintWorkCutMessage)
                                    : Document()->NoteLeftOut("texts too large", kTextTooLargeMessage);
    }
}
