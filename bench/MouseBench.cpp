// A body drag on one core over a 1600 x 1000 client at 100 % with 20 shapes on the page (every third through
// its render cache). Goals: each mouse move of the drag (the event, the overlay invalidation and the
// repaint of the overlays over the kept page pixels) <= 16 ms, rendering no page pixels and rebuilding no
// cache; applying the drag (release, then rendering only the invalidated old and new areas) <= 16 ms.
// The argument is the number of shapes selected and dragged.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "tests/NullDocumentHost.h"
#include "tests/ShapeGridScene.h"

namespace {

class TBenchHost : public TNullDocumentHost {
public:
    TBenchHost() : TNullDocumentHost(1600, 1000) {}
    void InvalidateRect(const TRect& rect) override { Invalid.push_back(rect); }
    void InvalidateAll() override { Invalid.push_back({0, 0, 1600, 1000}); }
    void UpdateOverlays(const TRect& rect) override { Overlays.push_back(rect); }
    std::vector<TRect> Invalid;
    std::vector<TRect> Overlays;
};

TRect Clip(const TRect& r)
{
    return {std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, 1600), std::min(r.Bottom, 1000)};
}

struct TDragScene {
    TBenchHost Host;
    TdtpDocument Document;
    TBitmap32 Page{1600, 1000};  // the page pixels the host keeps
    TBitmap32 Overlay;
    TBitmap32
        Tile;  // the host's scratch for rendering invalid areas, kept from paint to paint as the view does
    std::vector<TdtpShape*> Shapes;

    explicit TDragScene(int selected)
    {
        static const bool units = (InitializeUnits(), true);
        (void)units;
        Document.SetHost(&Host);
        TdtpPage& page = *Document.CurrentPage();
        for (TdtpPolygonShape* shape : AddViewScene(page)) Shapes.push_back(shape);
        Document.SetZoomPercent(100);
        Document.PaintPage(Page, {0, 0, 1600, 1000}, 1);
        for (int i = 0; i < selected; ++i) Shapes[static_cast<size_t>(i)]->SetSelected(true);
    }

    // What the host does with an overlay update: the kept page pixels under it with the overlays on top.
    void RepaintOverlays()
    {
        for (const TRect& r : Host.Overlays) {
            const TRect c = Clip(r);
            if (c.IsEmpty()) continue;
            Overlay.SetSizeForOverwrite(c.Width(), c.Height());
            for (int y = 0; y < c.Height(); ++y)
                std::memcpy(Overlay.ScanLine(y), Page.ScanLine(c.Top + y) + c.Left, size_t(c.Width()) * 4);
            Document.PaintOverlays(Overlay, {c.Left, c.Top}, 1);
            benchmark::DoNotOptimize(Overlay.Bits());
        }
        Host.Overlays.clear();
    }

    // What the host does with invalidated page areas: render them again, each area once (the window
    // gathers them in a region).
    int RenderInvalid()
    {
        std::vector<TRect> areas;
        for (const TRect& r : Host.Invalid) {
            const TRect c = Clip(r);
            const auto inside = [&](const TRect& o) {
                return o.Left <= c.Left && o.Top <= c.Top && o.Right >= c.Right && o.Bottom >= c.Bottom;
            };
            if (!c.IsEmpty() && std::none_of(areas.begin(), areas.end(), inside)) areas.push_back(c);
        }
        int pixels = 0;
        for (const TRect& c : areas) {
            if (c.IsEmpty()) continue;
            Document.PaintPage(Tile, c, 1);
            pixels += c.Width() * c.Height();
        }
        Host.Invalid.clear();
        return pixels;
    }

    TPoint BodyPoint() const
    {
        const TFloatPoint p = Document.DocToClient(Shapes[0]->ShapeToRoot({17, 22.5f}));
        return {static_cast<int>(p.X), static_cast<int>(p.Y)};
    }
};

void BM_DragMouseMove(benchmark::State& state)
{
    TDragScene scene(static_cast<int>(state.range(0)));
    std::vector<const TBitmap32*> caches;
    for (TdtpShape* shape : scene.Shapes) caches.push_back(shape->RenderCache());
    const TPoint p = scene.BodyPoint();
    scene.Document.MouseDown(mbLeft, ssLeft, p.X, p.Y);
    scene.Document.MouseMove(ssLeft, p.X + 10, p.Y + 10);
    scene.RenderInvalid();  // the press selected; that repaint is no part of the drag
    scene.RepaintOverlays();
    int step = 0;
    for (auto _ : state) {
        ++step;
        const int d = 10 + (step % 40);
        scene.Document.MouseMove(ssLeft, p.X + d, p.Y + d / 2);
        scene.RepaintOverlays();
    }
    int rebuilt = 0;
    for (size_t i = 0; i < caches.size(); ++i) rebuilt += scene.Shapes[i]->RenderCache() != caches[i];
    state.counters["page_pixels_rendered"] = scene.RenderInvalid();
    state.counters["cache_rebuilds"] = rebuilt;
    scene.Document.MouseUp(mbLeft, 0, p.X, p.Y);
}
BENCHMARK(BM_DragMouseMove)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_DragApply(benchmark::State& state)
{
    TDragScene scene(static_cast<int>(state.range(0)));
    scene.Document.SetUndoEnabled(false);
    int direction = 1;
    double pixels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const TPoint p = scene.BodyPoint();
        scene.Document.MouseDown(mbLeft, ssLeft, p.X, p.Y);
        scene.Document.MouseMove(ssLeft, p.X + 20 * direction, p.Y + 10 * direction);
        scene.RenderInvalid();
        scene.RepaintOverlays();
        state.ResumeTiming();
        scene.Document.MouseUp(mbLeft, 0, p.X + 20 * direction, p.Y + 10 * direction);
        pixels += scene.RenderInvalid();
        scene.RepaintOverlays();
        direction = -direction;
    }
    state.counters["pixels_rendered"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DragApply)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
