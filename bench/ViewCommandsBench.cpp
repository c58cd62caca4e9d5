// The view commands on one core over a 1600 x 1000 client with 20 shapes on the page. Goals: a wheel step
// (the zoom command and the repaint of the whole view) <= 30 ms, rebuilding no shape cache; a mouse move
// (the hair lines and the position read-out) <= 1 ms, rendering no page pixels.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/QuietServices.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/ViewCommands.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "tests/NullDocumentHost.h"

namespace {

class TBenchHost : public TNullDocumentHost {
public:
    TBenchHost() : TNullDocumentHost(1600, 1000) {}
    void InvalidateRect(const TRect&) override { ++Invalidations; }
    void InvalidateAll() override { ++Invalidations; }
    void SetRulerHairLines(int x, int y) override { HairLine = x + y; }
    int Invalidations = 0;
    int HairLine = 0;
};

// Frames that keep nothing: the cost measured is the commands' and the document's.
class TNoFrames : public TMainFrames {
public:
    void ApplyStates(std::span<const TFrameState> states) override
    {
        Applied += static_cast<int>(states.size());
    }
    TFrameState ReadState(std::string_view name) const override { return {.Name = std::string(name)}; }
    void MoveWindowTo(int, int) override {}
    void ZoomToPage() override {}
    void AcceptFileDrops(bool) override {}
    int Applied = 0;
};

struct TViewScene {
    TBenchHost Host;
    TdtpDocument Document;
    TEditorState State;
    TQuietServices Services;
    TNoFrames Frames;
    TEditorContext Ctx{Document, State, Services, Frames};
    TBitmap32 View{1600, 1000};
    std::vector<TdtpShape*> Shapes;

    TViewScene()
    {
        static const bool units = (InitializeUnits(), true);
        (void)units;
        Document.SetHost(&Host);
        TdtpPage& page = *Document.CurrentPage();
        for (int i = 0; i < 20; ++i) {
            std::unique_ptr<TdtpPolygonShape> shape;
            if (i % 2 == 0)
                shape = std::make_unique<TdtpEllipseShape>();
            else
                shape = std::make_unique<TdtpStarShape>();
            shape->SetFillColor(RGB(40 + 10 * i, 200 - 8 * i, 90));
            shape->SetUseFill(true);
            TdtpPolygonShape* raw = shape.get();
            page.AddShape(std::move(shape));
            raw->SetDocBoundsAngle(15 + (i % 5) * 38.0f, 20 + (i / 5) * 60.0f, 34, 45,
                                   i % 3 == 0 ? 20.0f + i : 0);
            Shapes.push_back(raw);
        }
        Document.SetZoomPercent(100);
        Document.PaintPage(View, {0, 0, 1600, 1000}, 1);
    }

    std::vector<const TBitmap32*> Caches() const
    {
        std::vector<const TBitmap32*> caches;
        for (TdtpShape* shape : Shapes) caches.push_back(shape->RenderCache());
        return caches;
    }
};

void BM_WheelZoomStep(benchmark::State& state)
{
    TViewScene scene;
    const auto caches = scene.Caches();
    int step = 0;
    for (auto _ : state) {
        // In and out by turns, so that the zoom stays where the page fills the view.
        const int steps = WheelZoomSteps(scene.State, ++step % 2 == 0 ? 120 : -120);
        if (steps > 0) mnuZoomInClick(scene.Ctx);
        if (steps < 0) mnuZoomOutClick(scene.Ctx);
        scene.Document.PaintPage(scene.View, {0, 0, 1600, 1000}, 1);
        benchmark::DoNotOptimize(scene.View.Bits());
    }
    int rebuilt = 0;
    const auto after = scene.Caches();
    for (size_t i = 0; i < caches.size(); ++i) rebuilt += after[i] != caches[i];
    state.counters["cache_rebuilds"] = rebuilt;
}
BENCHMARK(BM_WheelZoomStep)->Unit(benchmark::kMillisecond);

void BM_MouseMoveReadOut(benchmark::State& state)
{
    TViewScene scene;
    scene.Document.OnMouseMove = [&scene](TdtpDocument*, TShiftState, int x, int y) {
        ShowMousePosition(scene.Ctx, x, y);
    };
    scene.Host.Invalidations = 0;
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i, ++step) scene.Document.MouseMove(0, 200 + step % 900, 150 + step % 700);
    }
    state.counters["moves_per_iteration"] = 100;
    state.counters["page_invalidations"] = scene.Host.Invalidations;
    state.counters["read_outs"] = scene.Frames.Applied;
}
BENCHMARK(BM_MouseMoveReadOut)->Unit(benchmark::kMillisecond);

}  // namespace
