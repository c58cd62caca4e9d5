// The document view on one core: a full repaint of a 1600 x 1000 client at 100 % (the page width fills it),
// a 40-pixel scroll (the host moves its pixels, the engine renders the new strip) and a zoom step, over a
// page of 20 shapes of which every third goes through its render cache (turned or translucent).
// Goals: full repaint <= 30 ms, scroll <= 3 ms, a zoom step rebuilds no cache.

#include <benchmark/benchmark.h>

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
    void ScrollContents(int dx, int dy) override
    {
        LastDx = dx;
        LastDy = dy;
    }
    int LastDx = 0, LastDy = 0;
};

struct TViewScene {
    TBenchHost Host;
    TdtpDocument Document;
    std::vector<TdtpShape*> Cached;

    TViewScene()
    {
        static const bool units = (InitializeUnits(), true);
        (void)units;
        Document.SetHost(&Host);
        TdtpPage& page = *Document.CurrentPage();
        for (TdtpPolygonShape* shape : AddViewScene(page))
            if (shape->NeedsBitmap()) Cached.push_back(shape);
        Document.ZoomToWidth();
    }
};

void BM_ViewFullRepaint(benchmark::State& state)
{
    TViewScene scene;
    TBitmap32 client(1600, 1000);
    scene.Document.PaintPage(client, {0, 0, 1600, 1000}, 1);  // caches built once, as on the first show
    for (auto _ : state) {
        scene.Document.PaintPage(client, {0, 0, 1600, 1000}, 1);
        benchmark::DoNotOptimize(client.Bits());
    }
    state.counters["cached_shapes"] = static_cast<double>(scene.Cached.size());
}
BENCHMARK(BM_ViewFullRepaint)->Unit(benchmark::kMillisecond);

// One scroll step: the document moves, the host moves its page pixels, the new strip is rendered.
void BM_ViewScroll40(benchmark::State& state)
{
    TViewScene scene;
    TBitmap32 client(1600, 1000);
    scene.Document.PaintPage(client, {0, 0, 1600, 1000}, 1);
    TBitmap32 strip(1600, 40);
    int direction = 40;
    for (auto _ : state) {
        int dx = 0, dy = direction;
        scene.Document.ScrollBy(dx, dy);
        if (dy == 0) {
            direction = -direction;
            continue;
        }
        const int moved = -scene.Host.LastDy;  // pixels move up when the view scrolls down
        const size_t rowBytes = 1600 * 4;
        if (moved > 0)
            std::memmove(client.ScanLine(0), client.ScanLine(moved), rowBytes * (1000 - moved));
        else
            std::memmove(client.ScanLine(-moved), client.ScanLine(0), rowBytes * (1000 + moved));
        const int top = moved > 0 ? 1000 - moved : 0;
        strip.SetSize(1600, std::abs(moved));
        scene.Document.PaintPage(strip, {0, top, 1600, top + std::abs(moved)}, 1);
        benchmark::DoNotOptimize(strip.Bits());
    }
}
BENCHMARK(BM_ViewScroll40)->Unit(benchmark::kMillisecond);

// A zoom step in and out with the full repaint that follows each; the caches must survive it.
void BM_ViewZoomStep(benchmark::State& state)
{
    TViewScene scene;
    TBitmap32 client(1600, 1000);
    scene.Document.PaintPage(client, {0, 0, 1600, 1000}, 1);
    std::vector<const TBitmap32*> caches;
    std::vector<float> scales;
    for (TdtpShape* shape : scene.Cached) {
        caches.push_back(shape->RenderCache());
        scales.push_back(shape->CacheScale());
    }
    int rebuilt = 0;
    bool in = true;
    for (auto _ : state) {
        if (in)
            scene.Document.ZoomIn();
        else
            scene.Document.ZoomOut();
        in = !in;
        scene.Document.PaintPage(client, {0, 0, 1600, 1000}, 1);
        for (size_t i = 0; i < caches.size(); ++i)
            // Shapes outside the first view have no cache yet; those that had one keep it.
            rebuilt += caches[i] && (scene.Cached[i]->RenderCache() != caches[i] ||
                                     scene.Cached[i]->CacheScale() != scales[i]);
    }
    state.counters["cache_rebuilds"] = rebuilt;
}
BENCHMARK(BM_ViewZoomStep)->Unit(benchmark::kMillisecond);

}  // namespace
