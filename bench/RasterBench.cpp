// Polygon fills at print resolution (300 dpi), each beside QPainter filling the same path into a
// premultiplied image, which is the natural alternative we chose not to use for shapes.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>
#include <random>

#include "platform/Raster2D.h"

namespace {

constexpr int kSide = 2400;

// An ellipse 2300 pixels across (about 195 mm at 300 dpi) as the polygon presets build it: 4 N vertices.
TArrayOfDoublePoint Ellipse()
{
    TArrayOfDoublePoint points;
    const int n = 4 * 360;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * i / n;
        points.push_back({1200 + 1150 * std::cos(t), 1200 + 1000 * std::sin(t)});
    }
    return points;
}

// 400 random vertices over the page: an edge soup crossing itself everywhere.
TArrayOfDoublePoint Scribble()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(50, kSide - 50);
    TArrayOfDoublePoint points;
    for (int i = 0; i < 400; ++i) points.push_back({coordinate(random), coordinate(random)});
    return points;
}

QPainterPath ToPath(const TArrayOfDoublePoint& points, Qt::FillRule rule)
{
    QPainterPath path;
    path.setFillRule(rule);
    path.moveTo(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].X, points[i].Y);
    path.closeSubpath();
    return path;
}

void Raster2DFill(benchmark::State& state, const TArrayOfDoublePoint& points, TPolyFillMode mode)
{
    TBitmap32 bitmap(kSide, kSide);
    bitmap.SetCombineMode(TCombineMode::cmMerge);
    for (auto _ : state) {
        PolyPolygonFS(bitmap, {points}, Color32(0, 0, 255, 200), mode);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
}

void QPainterFill(benchmark::State& state, const TArrayOfDoublePoint& points, Qt::FillRule rule)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPainterPath path = ToPath(points, rule);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, QColor(0, 0, 255, 200));
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_Raster2D_Ellipse(benchmark::State& state)
{
    Raster2DFill(state, Ellipse(), TPolyFillMode::pfAlternate);
}
void BM_QPainter_Ellipse(benchmark::State& state)
{
    QPainterFill(state, Ellipse(), Qt::OddEvenFill);
}
void BM_Raster2D_Scribble_EvenOdd(benchmark::State& state)
{
    Raster2DFill(state, Scribble(), TPolyFillMode::pfAlternate);
}
void BM_QPainter_Scribble_EvenOdd(benchmark::State& state)
{
    QPainterFill(state, Scribble(), Qt::OddEvenFill);
}
void BM_Raster2D_Scribble_NonZero(benchmark::State& state)
{
    Raster2DFill(state, Scribble(), TPolyFillMode::pfWinding);
}
void BM_QPainter_Scribble_NonZero(benchmark::State& state)
{
    QPainterFill(state, Scribble(), Qt::WindingFill);
}

BENCHMARK(BM_Raster2D_Ellipse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter_Ellipse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster2D_Scribble_EvenOdd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter_Scribble_EvenOdd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster2D_Scribble_NonZero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter_Scribble_NonZero)->Unit(benchmark::kMillisecond);

}  // namespace
