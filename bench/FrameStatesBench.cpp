// The main window on the offscreen platform, one core: applying 300 named states (enabled, visible, checked,
// values and captions of its frames, commands and controls) through the frames interface, as a panel refresh
// does. Goal: <= 2 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "tests/editor/DeclaredNames.h"
#include "editor/QtServices.h"
#include "editor/frame/FrameNames.h"
#include "editor/unitMain.h"
#include "engine/Units.h"

namespace {

constexpr size_t kStates = 300;

// Every declared name in turn, enabled or not by the round, with the status texts and zoom boxes among them.
TFrameStates StatesFor(bool enabled)
{
    TFrameStates states;
    states.push_back({.Name = std::string(frames::statusMainPanel0), .Caption = enabled ? "a.mkw" : "b.mkw"});
    states.push_back({.Name = std::string(frames::AdvcbZoom), .Value = QString(enabled ? "50%" : "75%")});
    const auto names = DeclaredNames();
    for (size_t i = 0; states.size() < kStates; ++i)
        states.push_back({.Name = std::string(names[i % names.size()]), .Enabled = enabled});
    return states;
}

void BM_ApplyNamedStates(benchmark::State& state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_editor";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    InitializeUnits();
    TQtServices services;
    auto window = std::make_unique<TfrmMain>(services, std::vector<std::string>{});
    const TFrameStates on = StatesFor(true);
    const TFrameStates off = StatesFor(false);
    bool flip = false;
    for (auto _ : state) {
        window->ApplyStates((flip = !flip) ? on : off);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kStates));
    window.reset();
}
BENCHMARK(BM_ApplyNamedStates)->Unit(benchmark::kMillisecond);

}  // namespace
