// One panel synchronisation of a wavy text with every effect slot on, through the window's binder, with a
// control for every name it sets (stand-ins for the panels still to come). It follows every change of the
// selection and the shape, so it must fit well inside a 16 ms frame. Goal: <= 2 ms on one core.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <map>
#include <memory>

#include "../tests/editor/PanelStandIns.h"
#include "editor/QtServices.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/PanelSync.h"
#include "editor/panels/PanelBinder.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonText.h"

namespace {

void BM_SyncPanelsOfAText(benchmark::State& state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_panel_sync";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    InitializeUnits();
    TdtpDocument document;
    document.NewDocument();
    auto owned = std::make_unique<TdtpWavyText>();
    TdtpWavyText& text = *owned;
    GiveEffectStack(text, true);
    document.AddShape(std::move(owned));
    text.SetSelected(true);

    std::map<std::string, std::vector<TFrameState>> emitted;
    for (const TFrameState& frameState : PanelStatesOfShape(document, text, 255))
        emitted[frameState.Name].push_back(frameState);
    // The sync reads the legacy opacity slider, which only the slider ranges name.
    for (const TFrameState& frameState : SliderRangeStates()) emitted[frameState.Name].push_back(frameState);
    QWidget window;
    int runs = 0;
    for (const auto& [control, states] : emitted) AddStandInWidget(control, states, window, runs);
    AddLayersStandIns(window);
    TEditorState editorState;
    editorState.SelectionSyncOn = true;
    TQtServices services;
    TBinderFrames frames(window, editorState);
    TEditorContext ctx{document, editorState, services, frames};
    syncPanelsFromShape(ctx, nullptr);
    for (auto _ : state) {
        text.SetMasterAlpha(text.MasterAlpha() == 255 ? 100 : 255);
        syncPanelsFromShape(ctx, nullptr);
    }
    state.counters["controls"] = static_cast<double>(emitted.size());
    if (runs != 0) state.SkipWithError("a control's handler ran");
}
BENCHMARK(BM_SyncPanelsOfAText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
