// The text panels on the real main window, one core, a 1600 x 1000 view. Goals: with 1,000 font families
// installed, listing them and filling the font boxes takes <= 50 ms; changing the font of 20 selected curved
// texts of 30 characters each (each face loaded once) takes <= 150 ms to the repainted view.
//
// The 1,000 families are small fonts written by bench/peers/many_font_families.py (fontTools) into a folder
// under the temporary directory, seen through a fontconfig file of their own; the curved texts use the
// DejaVu and Liberation families of the test fonts.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../tests/editor/PanelStandIns.h"
#include "WindowBench.h"
#include "editor/QtServices.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/TextCommands.h"
#include "editor/panels/TextPanels.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonText.h"
#include "platform/GlyphOutlines.h"

namespace fs = std::filesystem;

namespace {

// The real services (the window's start-up waits on their clock) without the start page and the prompts,
// which would wait for a user.
class TBenchServices : public TWindowBenchServices {
public:
};

struct TBenchWindow {
    TBenchServices Services;
    TfrmMain Window{Services, {}};

    TBenchWindow()
    {
        InitializeUnits();
        Window.resize(1600, 1000);
        Window.show();
        QApplication::processEvents();
    }

    void Paint()
    {
        QApplication::processEvents();
        Window.repaint();
    }
};

// The fontconfig file of 1,000 families; empty when they could not be written.
std::string ThousandFamilies()
{
    const fs::path folder = fs::temp_directory_path() / "sc_bench_font_families";
    const std::string command = "/usr/bin/python3 '" SC_SOURCE_DIR
                                "/bench/peers/many_font_families.py' "
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" +
                                folder.string() + "' 1000 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return (folder / "fonts.conf").string();
}

void BM_FillFontBoxesWithAThousandFamilies(benchmark::State& state)
{
    BenchApplication();
    const std::string config = ThousandFamilies();
    if (config.empty()) {
        state.SkipWithError("the 1,000 fonts could not be written (python3-fonttools)");
        return;
    }
    TBenchWindow bench;
    SetGlyphFontConfigFile(config);
    // The first listing builds fontconfig's cache of the folder; the program meets a built one.
    size_t families = ScalableFontFamilies().size();
    for (auto _ : state) {
        const std::vector<std::string> names = ScalableFontFamilies();
        FillFontBoxes(bench.Window, names);
        families = names.size();
    }
    SetGlyphFontConfigFile("");
    state.counters["families"] = static_cast<double>(families);
}
BENCHMARK(BM_FillFontBoxesWithAThousandFamilies)->Unit(benchmark::kMillisecond);

void BM_FontOfTwentyCurvedTexts(benchmark::State& state)
{
    BenchApplication();
    SetGlyphFontConfigFile(SC_SOURCE_DIR "/tests/fixtures/fonts/fonts.conf");
    TBenchWindow bench;
    TdtpDocument& document = bench.Window.FDocument();
    for (int i = 0; i < 20; ++i) {
        auto text = std::make_unique<TdtpCurvedText>();
        TdtpCurvedText* placed = text.get();
        GiveEffectStack(*placed);
        document.AddShape(std::move(text));
        placed->SetDocBounds(static_cast<float>(5 + (i % 4) * 30), static_cast<float>(5 + (i / 4) * 24), 28,
                             10);
        placed->SetText(u"Sigilcraft curves thirty chars");
        placed->SetCurveAngle(120);
        placed->SetSelected(true);
    }
    bench.Window.Controller().FDocumentSelectionChanged();
    bench.Paint();
    const TTextProperty& font = *TextPropertyOf(ctl::AdvHomeTextFont);
    const QString families[] = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Serif")};
    // Each face is loaded before the clock runs; the loop measures changing between loaded faces.
    for (const QString& family : families) RunTextProperty(bench.Window.Context(), font, family);
    bench.Paint();
    int turn = 0;
    for (auto _ : state) {
        RunTextProperty(bench.Window.Context(), font, families[turn++ % 2]);
        bench.Paint();
    }
    SetGlyphFontConfigFile("");
}
BENCHMARK(BM_FontOfTwentyCurvedTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
