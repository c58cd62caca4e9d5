// A 200-character curved text (6 mm, CurveAngle 120, outlined) at 300 dpi:
//   BM_CurvedText_Layout         glyphs, placements and the bend, glyphs of the font already fetched
//                                (goal: 10 ms or less);
//   BM_CurvedText_Paint          our fill and outline against QPainter filling and stroking the same path
//                                on the same pixels in the same run (goal: ours/qpainter 0.5 or less);
//   BM_CurvedText_ColourChange   a new colour and a new render; "layouts" counts the glyph layouts this
//                                asked for (goal: 0).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonText.h"
#include "platform/Bitmap32.h"
#include "platform/Raster2D.h"

namespace {

// 300 dots per inch over 25.4 mm per inch, about 11.81 dots per mm.
constexpr double kDotsPerMm = 300 / 25.4;
constexpr float kOutlineWidth = 3;  // user units: a 0.3 mm stroke

// Every glyph layout through the overridden BuildGlyphPolygons adds one to Layouts.
// BM_CurvedText_ColourChange reads this to see whether recolouring laid the glyphs out again.
class TCountingCurvedText : public TdtpCurvedText {
public:
    void BuildGlyphPolygons() override
    {
        ++Layouts;
        TdtpCurvedText::BuildGlyphPolygons();
    }
    int Layouts = 0;
};

// The sentence is repeated until there are at least 200 UTF-16 units, then cut to exactly 200, so
// the last copy ends mid-sentence.
std::u16string Text200()
{
    const std::u16string sentence = u"Sigilcraft draws curved text along an arc, glyph by glyph. ";
    std::u16string text;
    while (text.size() < 200) text += sentence;
    text.resize(200);
    return text;
}

struct TScene {
    TScene()
    {
        InitializeUnits();
        auto owned = std::make_unique<TCountingCurvedText>();
        text = owned.get();
        text->SetFontHeight(6);
        text->SetText(Text200());
        document.AddShape(std::move(owned));
        text->SetCurveAngle(120);
        text->SetUseOutline(true);
        text->SetOutlineWidth(kOutlineWidth);
        // The margin is the outline width over 10, so 0.3 mm on each side. For example, a DocWidth
        // of 50 gives (50 + 0.6) * 11.81 = 597.6, truncated to 597, plus 1, so 598 pixels.
        const double margin = kOutlineWidth / 10.0;
        width = static_cast<int>((text->DocWidth() + 2 * margin) * kDotsPerMm) + 1;
        height = static_cast<int>((text->DocHeight() + 2 * margin) * kDotsPerMm) + 1;
        // Scales millimetres to dots and shifts by the margin, 0.3 * 11.81, about 3.54 pixels, on
        // both axes.
        text->SetTransform({kDotsPerMm, 0, 0, kDotsPerMm, margin * kDotsPerMm, margin * kDotsPerMm});
    }

    TdtpDocument document;
    TCountingCurvedText* text = nullptr;
    int width = 0;
    int height = 0;
};

TScene& Scene()
{
    // One scene is built on first use and shared by all three benchmarks, so Layouts keeps
    // counting across them; BM_CurvedText_ColourChange subtracts its starting value.
    static TScene scene;
    return scene;
}

using TClock = std::chrono::steady_clock;

double Milliseconds(TClock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes a copy to sort. With an even count it averages the middle two, so {1, 3, 4, 9} gives 3.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_CurvedText_Layout(benchmark::State& state)
{
    TScene& scene = Scene();
    for (auto _ : state) {
        scene.text->BuildGlyphPolygons();
        benchmark::DoNotOptimize(scene.text->GlyphPolygon().Lines.data());
    }
    int points = 0;
    // Counts the points over every line of the last layout.
    for (const auto& line : scene.text->GlyphPolygon().Lines) points += static_cast<int>(line.size());
    state.counters["points"] = points;
}

void BM_CurvedText_Paint(benchmark::State& state)
{
    TScene& scene = Scene();
    TBitmap32 bitmap(scene.width, scene.height);
    bitmap.SetCombineMode(TCombineMode::cmMerge);
    // The same path in the same pixels for QPainter: the glyph lines through the render transform.
    const TAffineMatrix& m = scene.text->Transform();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const auto& line : scene.text->GlyphPolygon().Lines) {
        // Lines with fewer than 3 points enclose no area and are skipped.
        if (line.size() < 3) continue;
        const auto at = [&](TFixedPoint p) {
            // The points are 16.16 fixed point, so 196608 becomes 3.0. They then go through the
            // render transform as x' = A x + C y + E and y' = B x + D y + F.
            const double x = p.X / 65536.0, y = p.Y / 65536.0;
            return QPointF(m.A * x + m.C * y + m.E, m.B * x + m.D * y + m.F);
        };
        path.moveTo(at(line[0]));
        for (size_t i = 1; i < line.size(); ++i) path.lineTo(at(line[i]));
        path.closeSubpath();
    }
    QImage image(scene.width, scene.height, QImage::Format_ARGB32_Premultiplied);
    // The pen is as wide as our outline: 3 / 10 mm * 11.81, about 3.54 pixels.
    QPen pen(QColor(200, 20, 10), kOutlineWidth / 10.0 * kDotsPerMm, Qt::SolidLine, Qt::FlatCap,
             Qt::MiterJoin);
    pen.setMiterLimit(2);

    std::vector<double> ours, theirs;
    for (auto _ : state) {
        // Clearing happens before the clock starts, so only the paint is timed.
        bitmap.Clear(0);
        auto start = TClock::now();
        scene.text->PaintContent(bitmap, TdtpRenderInfo{});
        benchmark::DoNotOptimize(bitmap.Bits());
        const double t = Milliseconds(TClock::now() - start);
        ours.push_back(t);
        // With UseManualTime, only our paint, given here in seconds, counts as the iteration's
        // time. QPainter's time goes only into its own list.
        state.SetIterationTime(t / 1000);

        image.fill(Qt::transparent);
        start = TClock::now();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, QColor(30, 60, 220));
        painter.strokePath(path, pen);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
        theirs.push_back(Milliseconds(TClock::now() - start));
    }
    // The median of each list gives the two counters, and their quotient is the goal's ratio.
    const double oursMs = Median(ours), theirsMs = Median(theirs);
    state.counters["MP"] = scene.width * static_cast<double>(scene.height) / 1e6;
    state.counters["ours_ms"] = oursMs;
    state.counters["qpainter_ms"] = theirsMs;
    state.counters["ours/qpainter"] = oursMs / theirsMs;
}

void BM_CurvedText_ColourChange(benchmark::State& state)
{
    TScene& scene = Scene();
    TBitmap32 bitmap(scene.width, scene.height);
    bitmap.SetCombineMode(TCombineMode::cmMerge);
    const int before = scene.text->Layouts;
    int turn = 0;
    for (auto _ : state) {
        // The cast makes turn wrap every 256 steps. Both colours change on every iteration, so
        // each paint follows a real change of colour.
        scene.text->SetFontColor(RGB(static_cast<uint8_t>(turn), 0, 128));
        scene.text->SetOutlineColor(RGB(0, static_cast<uint8_t>(turn++), 64));
        bitmap.Clear(0);
        scene.text->PaintContent(bitmap, TdtpRenderInfo{});
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    state.counters["layouts"] = scene.text->Layouts - before;
}

}  // namespace

BENCHMARK(BM_CurvedText_Layout)->Unit(benchmark::kMillisecond);
// MinTime(2) runs at least 2 seconds of the manual time.
BENCHMARK(BM_CurvedText_Paint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CurvedText_ColourChange)->Unit(benchmark::kMillisecond);
