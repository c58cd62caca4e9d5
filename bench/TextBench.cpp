// The memo shape with a real font: wrapping a 1,000-character memo of 5 mm text in a 100 mm box (goal: at
// most 20 ms) and painting it at 300 dpi (goal: at most 50 ms).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/shapes/dtpMemoShape.h"
#include "platform/Bitmap32.h"

namespace {

// Before every word but the first it adds a separator, a line break when i is a multiple of 23 (i
// = 23, 46, …) and a space otherwise; the loop stops once the text reaches 1000 characters, and
// resize cuts it back to exactly 1000, possibly mid-word.
std::u16string MemoText()
{
    const std::u16string words[] = {u"Sigilcraft", u"draws", u"logos",    u"with",  u"text,",
                                    u"shapes",     u"and",   u"effects;", u"every", u"line",
                                    u"wraps",      u"at",    u"the",      u"box."};
    std::u16string text;
    for (size_t i = 0; text.size() < 1000; ++i) {
        if (!text.empty()) text += i % 23 == 0 ? u"\r\n" : u" ";
        text += words[i % std::size(words)];
    }
    text.resize(1000);
    return text;
}

void SetUpMemo(TdtpMemoShape& memo)
{
    memo.SetAutoSize(false);
    memo.SetDocBounds(0, 0, 100, 200);
    memo.SetFontHeight(5);
    memo.SetWordWrap(true);
    memo.SetText(MemoText());
}

void BM_WrapMemo(benchmark::State& state)
{
    TdtpMemoShape memo;
    SetUpMemo(memo);
    for (auto _ : state) {
        // Lays out the same unchanged text on every iteration.
        memo.LayoutText();
        benchmark::DoNotOptimize(memo.SpanCount());
    }
    state.counters["spans"] = memo.SpanCount();
}
BENCHMARK(BM_WrapMemo)->Unit(benchmark::kMillisecond);

void BM_PaintMemo300Dpi(benchmark::State& state)
{
    TdtpMemoShape memo;
    SetUpMemo(memo);
    // Pixels per millimetre at 300 dpi, about 11.811, so the 100 × 200 box becomes ceil(1181.1) =
    // 1182 by ceil(2362.2) = 2363 pixels.
    const double scale = 300 / 25.4;
    TBitmap32 bitmap(static_cast<int>(std::ceil(memo.DocWidth() * scale)),
                     static_cast<int>(std::ceil(memo.DocHeight() * scale)));
    memo.SetTransform({scale, 0, 0, scale, 0, 0});
    TdtpRenderInfo info;
    info.Scale = static_cast<float>(scale);
    for (auto _ : state) {
        // Paints into the same bitmap every iteration without clearing it in between.
        memo.PaintContent(bitmap, info);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
}
BENCHMARK(BM_PaintMemo300Dpi)->Unit(benchmark::kMillisecond);

}  // namespace
