// Polygon fills at print resolution (300 dpi), each beside cairo (its image backend, through the C API)
// filling the same path into a target of the same size: the two take turns within every iteration, each onto
// a freshly cleared target, so that a busy machine slows them alike, and the counters give each one's median
// time and ours over cairo's. QPainter, the natural alternative we chose not to use for shapes, fills the
// same paths in benchmarks of its own (BM_QPainter_*), as it takes seconds on the self-crossing path.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include "platform/Raster2D.h"

namespace {

constexpr int kSide = 2400;
const TColor32 kFill = Color32(0, 0, 255, 200);

// An ellipse 2300 pixels across (about 195 mm at 300 dpi) as the polygon presets build it: 4 N vertices.
TArrayOfArrayOfDoublePoint Ellipse()
{
    TArrayOfDoublePoint points;
    const int n = 4 * 360;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * i / n;
        points.push_back({1200 + 1150 * std::cos(t), 1200 + 1000 * std::sin(t)});
    }
    return {points};
}

// A star of ten points across the page.
TArrayOfArrayOfDoublePoint Star()
{
    TArrayOfDoublePoint points;
    for (int i = 0; i < 20; ++i) {
        const double t = -std::numbers::pi / 2 + std::numbers::pi * i / 10;
        const double r = i % 2 ? 520 : 1150;
        points.push_back({1200 + r * std::cos(t), 1200 + r * std::sin(t)});
    }
    return {points};
}

// 400 random vertices over the page: an edge soup crossing itself everywhere.
TArrayOfArrayOfDoublePoint Scribble()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(50, kSide - 50);
    TArrayOfDoublePoint points;
    for (int i = 0; i < 400; ++i) points.push_back({coordinate(random), coordinate(random)});
    return {points};
}

// Lines of glyph-like outlines along a gentle curve, as a long text becomes once its glyphs are flattened:
// 200 glyphs of a wavy outer contour, most with a counter turning the other way, about 40,000 vertices on a
// 3800 x 2000 page.
constexpr int kTextWidth = 3800;
constexpr int kTextHeight = 2000;

TArrayOfArrayOfDoublePoint Text()
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    TArrayOfArrayOfDoublePoint contours;
    for (int line = 0; line < 4; ++line) {
        for (int i = 0; i < 50; ++i) {
            const double cx = 120 + i * 72.0;
            const double cy = 300 + line * 420 + 60 * std::sin(cx / 700);
            const double rx = 26 + 8 * unit(random), ry = 48 + 10 * unit(random);
            const double slant = 0.2 * std::cos(cx / 700);
            const int lobes = 2 + static_cast<int>(unit(random) * 4);
            const double phase = 2 * std::numbers::pi * unit(random);
            auto outline = [&](double scale, int n, bool reversed) {
                TArrayOfDoublePoint points;
                for (int k = 0; k < n; ++k) {
                    const double t = 2 * std::numbers::pi * (reversed ? n - k : k) / n;
                    const double wobble = 1 + 0.18 * std::sin(lobes * t + phase);
                    const double x = rx * scale * wobble * std::cos(t), y = ry * scale * wobble * std::sin(t);
                    points.push_back({cx + x + slant * y, cy + y});
                }
                return points;
            };
            contours.push_back(outline(1, 140, false));
            if (unit(random) < 0.75) contours.push_back(outline(0.55, 80, true));
        }
    }
    return contours;
}

QPainterPath ToPath(const TArrayOfArrayOfDoublePoint& contours, Qt::FillRule rule)
{
    QPainterPath path;
    path.setFillRule(rule);
    for (const auto& points : contours) {
        path.moveTo(points[0].X, points[0].Y);
        for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].X, points[i].Y);
        path.closeSubpath();
    }
    return path;
}

using TClock = std::chrono::steady_clock;

double Milliseconds(TClock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The fillers of one path, each with its own target, and their times per turn.
class TFillers {
public:
    TFillers(TArrayOfArrayOfDoublePoint contours, TPolyFillMode mode, int width, int height)
        : FContours(std::move(contours)),
          FMode(mode),
          FBitmap(width, height),
          FSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          FImage(width, height, QImage::Format_ARGB32_Premultiplied),
          FPath(ToPath(FContours, mode == TPolyFillMode::pfWinding ? Qt::WindingFill : Qt::OddEvenFill))
    {
        FBitmap.SetCombineMode(TCombineMode::cmMerge);
    }
    ~TFillers() { cairo_surface_destroy(FSurface); }

    double Ours()
    {
        FBitmap.Clear(0);
        const auto start = TClock::now();
        PolyPolygonFS(FBitmap, FContours, kFill, FMode);
        benchmark::DoNotOptimize(FBitmap.Bits());
        return Milliseconds(TClock::now() - start);
    }

    double Cairo()
    {
        cairo_surface_flush(FSurface);
        std::memset(cairo_image_surface_get_data(FSurface), 0,
                    static_cast<size_t>(cairo_image_surface_get_stride(FSurface)) *
                        cairo_image_surface_get_height(FSurface));
        cairo_surface_mark_dirty(FSurface);
        const auto start = TClock::now();
        cairo_t* cr = cairo_create(FSurface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        cairo_set_fill_rule(
            cr, FMode == TPolyFillMode::pfWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        for (const auto& points : FContours) {
            cairo_move_to(cr, points[0].X, points[0].Y);
            for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].X, points[i].Y);
            cairo_close_path(cr);
        }
        cairo_set_source_rgba(cr, 0, 0, 1, 200 / 255.0);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(FSurface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(FSurface));
        return Milliseconds(TClock::now() - start);
    }

    double QtPainter()
    {
        FImage.fill(Qt::transparent);
        const auto start = TClock::now();
        QPainter painter(&FImage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(FPath, QColor(0, 0, 255, 200));
        painter.end();
        benchmark::DoNotOptimize(FImage.bits());
        return Milliseconds(TClock::now() - start);
    }

private:
    TArrayOfArrayOfDoublePoint FContours;
    TPolyFillMode FMode;
    TBitmap32 FBitmap;
    cairo_surface_t* FSurface;
    QImage FImage;
    QPainterPath FPath;
};

// The benchmark's own time is ours; the counters hold both medians and the ratio the goal is set on.
void Fill(benchmark::State& state, TArrayOfArrayOfDoublePoint contours, TPolyFillMode mode, int width = kSide,
          int height = kSide)
{
    TFillers fillers(std::move(contours), mode, width, height);
    std::vector<double> ours, cairo;
    for (auto _ : state) {
        const double t = fillers.Ours();
        ours.push_back(t);
        cairo.push_back(fillers.Cairo());
        state.SetIterationTime(t / 1000);
    }
    const double oursMs = Median(ours), cairoMs = Median(cairo);
    state.counters["ours_ms"] = oursMs;
    state.counters["cairo_ms"] = cairoMs;
    state.counters["ours/cairo"] = oursMs / cairoMs;
}

void QPainterFill(benchmark::State& state, TArrayOfArrayOfDoublePoint contours, TPolyFillMode mode,
                  int width = kSide, int height = kSide)
{
    TFillers fillers(std::move(contours), mode, width, height);
    for (auto _ : state) state.SetIterationTime(fillers.QtPainter() / 1000);
}

void BM_Fill_Ellipse(benchmark::State& state)
{
    Fill(state, Ellipse(), TPolyFillMode::pfAlternate);
}
void BM_Fill_Star(benchmark::State& state)
{
    Fill(state, Star(), TPolyFillMode::pfAlternate);
}
void BM_Fill_Scribble_EvenOdd(benchmark::State& state)
{
    Fill(state, Scribble(), TPolyFillMode::pfAlternate);
}
void BM_Fill_Scribble_NonZero(benchmark::State& state)
{
    Fill(state, Scribble(), TPolyFillMode::pfWinding);
}
void BM_Fill_Text(benchmark::State& state)
{
    Fill(state, Text(), TPolyFillMode::pfWinding, kTextWidth, kTextHeight);
}

void BM_QPainter_Ellipse(benchmark::State& state)
{
    QPainterFill(state, Ellipse(), TPolyFillMode::pfAlternate);
}
void BM_QPainter_Star(benchmark::State& state)
{
    QPainterFill(state, Star(), TPolyFillMode::pfAlternate);
}
void BM_QPainter_Scribble_EvenOdd(benchmark::State& state)
{
    QPainterFill(state, Scribble(), TPolyFillMode::pfAlternate);
}
void BM_QPainter_Scribble_NonZero(benchmark::State& state)
{
    QPainterFill(state, Scribble(), TPolyFillMode::pfWinding);
}
void BM_QPainter_Text(benchmark::State& state)
{
    QPainterFill(state, Text(), TPolyFillMode::pfWinding, kTextWidth, kTextHeight);
}

BENCHMARK(BM_Fill_Ellipse)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Fill_Star)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Fill_Scribble_EvenOdd)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Fill_Scribble_NonZero)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Fill_Text)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_QPainter_Ellipse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter_Star)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter_Scribble_EvenOdd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QPainter_Scribble_NonZero)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QPainter_Text)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
