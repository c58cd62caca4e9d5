// A freehand stroke of 5,000 points drawn at print resolution (300 dpi) with a 0.5 mm pen, beside QPainter
// stroking the same points with the same pen into an image of the same size. Both take turns within every
// iteration, each onto a freshly cleared target, so that a busy machine slows them alike; the counters give
// each one's median time and ours over QPainter's. Ours includes building the stroke's outline from the
// points, as every new zoom or edit does.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/shapes/dtpFreehandShape.h"
#include "platform/Bitmap32.h"

namespace {

constexpr double kDotsPerMm = 300 / 25.4;
constexpr int kPoints = 5000;
constexpr float kPenMm = 0.5f;

// A looping scribble over a 180 mm square, its points about 0.6 mm apart as the mouse leaves them.
std::vector<TFloatPoint> Scribble()
{
    std::vector<TFloatPoint> points;
    double t = 0;
    TFloatPoint last{};
    while (static_cast<int>(points.size()) < kPoints) {
        const TFloatPoint p{static_cast<float>(90 + 85 * std::sin(3 * t) * std::cos(0.7 * t)),
                            static_cast<float>(90 + 85 * std::sin(2 * t + 0.4) * std::cos(0.3 * t))};
        t += 0.0005;
        if (!points.empty() && std::hypot(p.X - last.X, p.Y - last.Y) < 0.6) continue;
        points.push_back(p);
        last = p;
    }
    return points;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_FreehandStroke_5000(benchmark::State& state)
{
    const std::vector<TFloatPoint> points = Scribble();
    TdtpFreehandShape shape;
    for (const TFloatPoint p : points) shape.AddPoint(p);
    shape.SetDocBounds(0, 0, 180, 180);
    shape.SetOutlineWidth(kPenMm);
    shape.SetOutlineColor(RGB(20, 40, 160));
    const int side = static_cast<int>(180 * kDotsPerMm);
    const TAffineMatrix m{kDotsPerMm, 0, 0, kDotsPerMm, 0, 0};
    TBitmap32 ours(side, side);
    ours.SetCombineMode(TCombineMode::cmMerge);

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainterPath path;
    path.moveTo(points[0].X * kDotsPerMm, points[0].Y * kDotsPerMm);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i].X * kDotsPerMm, points[i].Y * kDotsPerMm);
    QPen pen(QColor(20, 40, 160), kPenMm * kDotsPerMm, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);

    std::vector<double> oursMs, qpainterMs;
    for (auto _ : state) {
        ours.Clear(0);
        const auto t0 = std::chrono::steady_clock::now();
        shape.SetTransform(m);
        shape.PaintContent(ours, TdtpRenderInfo{});
        const auto t1 = std::chrono::steady_clock::now();
        image.fill(Qt::transparent);
        const auto t2 = std::chrono::steady_clock::now();
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
        const auto t3 = std::chrono::steady_clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t3 - t2).count();
        oursMs.push_back(a * 1000);
        qpainterMs.push_back(b * 1000);
        state.SetIterationTime(a);
        benchmark::DoNotOptimize(ours.Pixel(side / 2, side / 2));
        benchmark::DoNotOptimize(image.pixel(side / 2, side / 2));
    }
    const double o = Median(oursMs), q = Median(qpainterMs);
    state.counters["ours_ms"] = o;
    state.counters["qpainter_ms"] = q;
    state.counters["ours_over_qpainter"] = q > 0 ? o / q : 0;
}

}  // namespace

BENCHMARK(BM_FreehandStroke_5000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
