// Glyph outlines and layout. Goals: the 95 printable ASCII glyphs of a fresh font load in 10 ms or less
// (face matching included); laying out 200 cached characters with edges cut to 1 mm takes 3 ms or less; a
// second layout of the same text asks the glyph source for nothing.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/text/dtpTruetypeFonts.h"

namespace {

std::u16string Text200()
{
    const std::u16string sentence = u"Sigilcraft draws logos with polygon text, curved and wavy. ";
    std::u16string text;
    while (text.size() < 200) text += sentence;
    text.resize(200);
    return text;
}

std::u16string PrintableAscii()
{
    std::u16string text;
    for (char16_t c = 32; c < 127; ++c) text += c;
    return text;
}

int GlyphCount(const TdtpFont& font)
{
    return font.Glyphs().Count();
}

void BM_LoadPrintableAscii(benchmark::State& state)
{
    const std::u16string text = PrintableAscii();
    for (auto _ : state) {
        TdtpFontManager manager;
        TdtpFont* font = manager.AcquireFont("Arial", 0, nullptr);
        for (const char16_t c : text) benchmark::DoNotOptimize(font->GetGlyph(c));
    }
}
BENCHMARK(BM_LoadPrintableAscii)->Unit(benchmark::kMillisecond);

void BM_TextToPolygonsCached(benchmark::State& state)
{
    TdtpFontManager manager;
    TdtpFont* font = manager.AcquireFont("Arial", 0, nullptr);
    const std::u16string text = Text200();
    TdtpGlyphPlacementList placements;
    TdtpFontRenderer renderer(font);
    renderer.Size = 10;
    renderer.MaxSegment = 1.0;
    renderer.Placements = &placements;
    TFixedPolygon polygon;
    renderer.TextToPolygons(text, polygon, 0, renderer.GetAscent(), 1);
    const int glyphs = GlyphCount(*font);
    size_t points = 0;
    for (auto _ : state) {
        polygon.Clear();
        renderer.TextToPolygons(text, polygon, 0, renderer.GetAscent(), 1);
        double width = 0, height = 0;
        renderer.MeasureText(text, width, height);
        benchmark::DoNotOptimize(width);
        points = 0;
        for (const auto& line : polygon.Lines) points += line.size();
    }
    // A second layout must find every glyph in the cache.
    if (GlyphCount(*font) != glyphs) state.SkipWithError("the second layout fetched glyphs");
    state.counters["points"] = double(points);
    state.counters["fetched"] = double(GlyphCount(*font) - glyphs);
}
BENCHMARK(BM_TextToPolygonsCached)->Unit(benchmark::kMillisecond);

}  // namespace
