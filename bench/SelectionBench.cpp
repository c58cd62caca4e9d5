// A selection command over a full selection: SetSelectionOpacity on 20 selected of 20 shapes. The counters
// report the host's repaints per call (the update lock makes them one) and the render caches rebuilt by the
// command (none: the caches are rebuilt only when the view paints).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/QuietServices.h"
#include "editor/frame/EditorContext.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/commands/unitLibSelection.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/MessagePump.h"
#include "tests/NullDocumentHost.h"

namespace {

// Each InvalidateRect or InvalidateAll adds one to Repaints, whatever the rectangle; the field is
// public so the benchmark can zero it once setup is done.
class TCountingHost : public TNullDocumentHost {
public:
    TCountingHost() : TNullDocumentHost(1600, 1000) {}
    void InvalidateRect(const TRect&) override { ++Repaints; }
    void InvalidateAll() override { ++Repaints; }
    int64_t Repaints = 0;
};

// Frame calls do nothing, and ReadState returns a default TFrameState for any name.
class TNoFrames : public TMainFrames {
public:
    void ApplyStates(std::span<const TFrameState>) override {}
    TFrameState ReadState(std::string_view) const override { return {}; }
    void MoveWindowTo(int, int) override {}
    void ZoomToPage() override {}
    void AcceptFileDrops(bool) override {}
};

void BM_SetSelectionOpacity(benchmark::State& state)
{
    // The benchmark library may call this function more than once, with different iteration
    // counts; the function-local static runs InitializeUnits only on the first call.
    static const bool units = (InitializeUnits(), true);
    (void)units;
    TCountingHost host;
    TdtpDocument document;
    // The host is declared before the document, so it is destroyed after it and stays valid for
    // the document's whole life.
    document.SetHost(&host);
    TEditorState editorState;
    TQuietServices services;
    TNoFrames frames;
    TEditorContext ctx{document, editorState, services, frames};
    std::vector<TdtpShape*> shapes;
    for (int i = 0; i < 20; ++i) {
        auto shape = std::make_unique<TdtpEllipseShape>();
        TdtpShape* raw = shape.get();
        document.CurrentPage()->AddShape(std::move(shape));
        // Five columns by four rows: shape 7 has column 7 % 5 = 2 and row 7 / 5 = 1, so it sits at
        // x = 15 + 2 × 38 = 91 and y = 20 + 1 × 60 = 80.
        raw->SetDocBounds(15 + (i % 5) * 38.0f, 20 + (i / 5) * 60.0f, 34, 45);
        BuildEffectStack(ctx, raw);
        raw->SetSelected(true);
        shapes.push_back(raw);
    }
    document.ZoomToWidth();
    TBitmap32 client(1600, 1000);
    // Painting once fills each shape's render cache, so the pointers recorded next are the ones a
    // rebuild would replace.
    document.PaintPage(client, {0, 0, 1600, 1000}, 1);  // the caches as the first show leaves them
    std::vector<const TBitmap32*> caches;
    for (TdtpShape* shape : shapes) caches.push_back(shape->RenderCache());

    int64_t calls = 0, cachesRebuilt = 0;
    // Zeroed here so the invalidations from adding shapes and the first paint are not counted.
    host.Repaints = 0;
    int alpha = 100;
    for (auto _ : state) {
        // Alternates 200, 100, 200, … starting from 200, so every call asks for an opacity
        // different from the one the previous call set.
        alpha = alpha == 100 ? 200 : 100;
        SetSelectionOpacity(ctx, alpha);
        ++calls;
    }
    for (size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i]->RenderCache() != caches[i]) ++cachesRebuilt;
    // For example, 500 calls that caused 500 invalidations give 1.
    state.counters["repaints_per_call"] = static_cast<double>(host.Repaints) / static_cast<double>(calls);
    state.counters["caches_rebuilt"] = static_cast<double>(cachesRebuilt);
    state.counters["undo_steps"] = document.UndoCount();
}

}  // namespace

BENCHMARK(BM_SetSelectionOpacity)->Unit(benchmark::kMillisecond);
