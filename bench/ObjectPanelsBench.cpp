// One key step of the opacity slider and of a position spin edit on the real main window: the command on 20
// selected of 40 shapes, the repaint of a 1600 x 1000 view at 100 % (what the step invalidated, or the whole
// view as an upper bound) and the panel synchronisation that follows. Goal: <= 16 ms a step on one core, with
// no shape's polygons to rebuild for an opacity step.
// A change of selection on a page of 200 shapes (command states, ribbon and column layouts, the window's
// layout and repaint): goal <= 5 ms on one core, reading no clipboard.

#include <benchmark/benchmark.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QSpinBox>
#include <memory>

#include "../tests/editor/PanelStandIns.h"
#include "WindowBench.h"
#include "editor/QtServices.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace {

// The real services without the start page and the prompts, which would wait for a user.
class TBenchServices : public TWindowBenchServices {
public:
    std::string ClipboardText() override
    {
        ++ClipboardReads;
        return TQtServices::ClipboardText();
    }
    int ClipboardReads = 0;
};

struct TBenchWindow {
    TBenchServices Services;
    TfrmMain Window{Services, {}};

    explicit TBenchWindow(int shapes = 40)
    {
        InitializeUnits();
        Window.resize(1600, 1000);
        Window.show();
        TdtpDocument& document = Window.FDocument();
        for (int i = 0; i < shapes; ++i) {
            auto shape = i % 2 == 0 ? std::unique_ptr<TdtpShape>(std::make_unique<TdtpStarShape>())
                                    : std::unique_ptr<TdtpShape>(std::make_unique<TdtpRectangleShape>());
            TdtpShape* placed = shape.get();
            GiveEffectStack(*placed);
            document.AddShape(std::move(shape));
            placed->SetDocBounds(static_cast<float>(5 + (i % 8) * 12), static_cast<float>(5 + (i / 8) * 12),
                                 10, 10);
            placed->SetSelected(i % 2 == 0);
        }
        Window.Controller().FDocumentSelectionChanged();
        QApplication::processEvents();
    }

    template <class T>
    T& Control(std::string_view name)
    {
        return *Window.findChild<T*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }

    // What a key step shows: what the step invalidated (the changed controls, the shapes' rectangles of the
    // view) repaints through the event loop, as on the screen. With wholeView the page view also paints
    // whole, an upper bound.
    void Paint(bool wholeView = false)
    {
        QApplication::processEvents();
        if (wholeView) Window.centralWidget()->repaint();
    }
};

void BM_OpacitySliderKeyStep(benchmark::State& state)
{
    const bool wholeView = state.range(0) != 0;
    BenchApplication();
    TBenchWindow bench;
    auto& slider = bench.Control<QAbstractSlider>(ctl::XTBShapesOpacity);
    int rebuilt = 0;
    for (auto _ : state) {
        slider.triggerAction(slider.value() > 100 ? QAbstractSlider::SliderSingleStepSub
                                                  : QAbstractSlider::SliderSingleStepAdd);
        for (int i = 0; i < bench.Window.FDocument().ShapeCount(); ++i)
            if (auto* polygon = dynamic_cast<TdtpPolygonShape*>(bench.Window.FDocument().GetShape(i)))
                rebuilt += polygon->NeedsRebuild();
        bench.Paint(wholeView);
    }
    state.counters["rebuilt"] = rebuilt;
}
BENCHMARK(BM_OpacitySliderKeyStep)->ArgName("whole_view")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PositionSpinKeyStep(benchmark::State& state)
{
    BenchApplication();
    TBenchWindow bench;
    auto& spin = bench.Control<QSpinBox>(ctl::spinAlLeft);
    for (auto _ : state) {
        spin.stepBy(spin.value() > 40 ? -1 : 1);
        bench.Paint();
    }
}
BENCHMARK(BM_PositionSpinKeyStep)->Unit(benchmark::kMillisecond);

// Clicking from a star to a rectangle and back: the selection's events as the document sends them.
void BM_SelectionChangeOf200Shapes(benchmark::State& state)
{
    BenchApplication();
    TBenchWindow bench(200);
    TdtpDocument& document = bench.Window.FDocument();
    QApplication::processEvents();
    bench.Services.ClipboardReads = 0;
    int which = 0;
    for (auto _ : state) {
        document.ClearSelection();
        TdtpShape* shape = document.GetShape(which);
        which = 1 - which;
        shape->SetSelected(true);
        document.SetFocusedShape(shape);
        bench.Window.Controller().FDocumentSelectionChanged();
        QApplication::processEvents();
    }
    state.counters["clipboard reads"] = bench.Services.ClipboardReads;
}
BENCHMARK(BM_SelectionChangeOf200Shapes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
