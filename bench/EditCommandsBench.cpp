// Holding an arrow key on the real main window: ten selected 20 mm rectangles with the fixed effect stack,
// each auto-repeated press of Right (then Left, to stay on the page) delivered to the canvas, moved by the
// canvas's key handler as one undo step and repainted in a 1600 x 1000 view. Goal: <= 16 ms a press on one
// core (taskset), rendering no shape anew: the "renders" counter says how often a shape's effect chain ran
// while the key was held, and must stay 0.

#include <benchmark/benchmark.h>

#include <QKeyEvent>
#include <memory>
#include <vector>

#include "WindowBench.h"
#include "engine/dtpPage.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"

namespace {

// Counts the runs of a shape's effect chain: each run renders the shape anew.
class TCountingEffect : public TdtpEffect {
public:
    explicit TCountingEffect(int& runs) : FRuns(runs) {}
    void Apply(TBitmap32&, const TdtpRenderInfo&) override { ++FRuns; }

private:
    int& FRuns;
};

struct TArrowBenchWindow {
    static constexpr int kShapes = 10;
    static constexpr int kPressesEachWay = 20;

    TWindowBenchServices Services;
    TfrmMain Window{Services, {}};
    int Renders = 0;
    int Presses = 0;

    TArrowBenchWindow()
    {
        InitializeUnits();
        Window.resize(1600, 1000);
        Window.show();
        TdtpDocument& document = Window.FDocument();
        for (int i = 0; i < kShapes; ++i) {
            auto owned = std::make_unique<TdtpRectangleShape>();
            TdtpRectangleShape* shape = owned.get();
            GiveEffectStack(*shape);
            shape->AddEffect(std::make_unique<TCountingEffect>(Renders));
            document.AddShape(std::move(owned));
            shape->SetDocBounds(10 + 10 * (i % 5), 20 + 40 * (i / 5), 20, 20);
            shape->SetSelected(true);
        }
        Window.Controller().FDocumentSelectionChanged();
        Paint();
        Window.DocumentFrame()->View()->setFocus();
        Paint();
    }

    // One auto-repeated press, back and forth so the shapes stay on the page.
    void Press()
    {
        const bool right = (Presses++ / kPressesEachWay) % 2 == 0;
        QKeyEvent press(QEvent::KeyPress, right ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier, QString(),
                        true);
        QApplication::sendEvent(Window.DocumentFrame()->View(), &press);
    }

    void Paint()
    {
        QApplication::processEvents();
        Window.repaint();
    }
};

void BM_ArrowKeyOnTenShapes(benchmark::State& state)
{
    BenchApplication();
    TArrowBenchWindow bench;
    const int before = bench.Renders;
    for (auto _ : state) {
        bench.Press();
        bench.Paint();
    }
    state.counters["renders"] = bench.Renders - before;
}
BENCHMARK(BM_ArrowKeyOnTenShapes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
