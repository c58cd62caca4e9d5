// Word wrap of one long line without spaces: the goal is linear growth, so 10,000 characters may take at most
// 15 times as long as 1,000 (a quadratic wrap would take about 100 times as long).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/shapes/dtpTextShape.h"

namespace {

// Measures like a font would: the cost of a measurement grows with the characters measured.
class TFixedPitchText : public TdtpTextBaseShape {
public:
    TFixedPitchText()
    {
        SetMultiLine(true);
        SetAutoSize(false);
        SetWordWrap(true);
    }
    void MeasureText(int charPos, int count, float& width, float& height) override
    {
        double sum = 0;
        for (int i = charPos; i < charPos + count; ++i)
            sum += Text()[static_cast<size_t>(i - 1)] == u'W' ? 1.5 : 1.0;
        width = static_cast<float>(sum);
        height = GetFontHeight();
    }
};

void BM_WrapLongLineWithoutSpaces(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    std::u16string text;
    for (int i = 0; i < length; ++i) text += i % 7 == 0 ? u'W' : u'a';
    TFixedPitchText shape;
    shape.SetDocBounds(0, 0, 50, 100);
    shape.SetText(text);
    for (auto _ : state) {
        shape.BuildSpans();
        benchmark::DoNotOptimize(shape.SpanCount());
    }
    state.SetComplexityN(length);
}
BENCHMARK(BM_WrapLongLineWithoutSpaces)->Arg(1000)->Arg(10000)->Complexity();

}  // namespace
