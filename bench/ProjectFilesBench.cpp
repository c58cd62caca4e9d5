// Opening a project up to its first page shown: a 25-page file should cost at most 1.2 times a 1-page one,
// because pages other than the first stay stubs and their thumbnails are read only when first shown.
// Then the fuzz seed of 1 KB whose last page is numbered 8896: opened, its first 40 pages shown, saved with
// every missing page written as the empty page it shows, and opened again, as the fuzz target does. Goal: at
// most 50 ms here; the fuzz target runs it twice per seed (the second run looks for leaks) under the
// sanitizers, where every fresh page of memory the stubs and the archive's buffers take costs more than the
// work on it, and has to stay well under a second there.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace {

// Each page holds 40 shapes and a stored thumbnail.
std::string MakeProject(const std::string& folder, int pages)
{
    InitializeUnits();
    TdtpDocument document;
    document.SetPageCount(pages);
    TBitmap32 thumbnail;
    thumbnail.SetSize(80, 60);
    for (int p = 0; p < pages; ++p) {
        document.SetCurrentPageIndex(p);
        for (int s = 0; s < 40; ++s) {
            auto shape = std::make_unique<TdtpShape>();
            shape->SetName("shape " + std::to_string(s));
            shape->SetDocBounds(static_cast<float>(s), static_cast<float>(p), 20, 10);
            document.AddShape(std::move(shape));
        }
        document.CurrentPage()->SetThumbnail(&thumbnail);
    }
    const std::string file = folder + "/pages" + std::to_string(pages) + ".mkw";
    document.SaveToFile(file);
    return file;
}

class TProjectFolder {
public:
    TProjectFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sc-bench-XXXXXX").string();
        FPath = ::mkdtemp(pattern.data());
    }
    ~TProjectFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(FPath, error);
    }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

void BM_OpenProjectToFirstPage(benchmark::State& state)
{
    static TProjectFolder folder;
    const std::string file = MakeProject(folder.Path(), static_cast<int>(state.range(0)));
    TdtpDocument document;
    for (auto _ : state) {
        document.LoadFromFile(file);
        benchmark::DoNotOptimize(document.ShapeCount());
    }
    state.counters["pages"] = static_cast<double>(document.PageCount());
}
BENCHMARK(BM_OpenProjectToFirstPage)->Arg(1)->Arg(25)->Unit(benchmark::kMillisecond);

void ShowFirstPages(TdtpDocument& document)
{
    for (int i = 0; i < document.PageCount() && i < 40; ++i) {
        try {
            document.SetCurrentPageIndex(i);
        } catch (const Exception&) {
        }
    }
}

void BM_OpenSaveReopenThousandsOfPages(benchmark::State& state)
{
    InitializeUnits();
    TMemoryStream seed;
    seed.LoadFromFile(SC_SOURCE_DIR "/tests/fuzz/corpus/project_open/many-pages.mkw");
    int pages = 0;
    int64_t savedBytes = 0;
    for (auto _ : state) {
        TdtpDocument document;
        seed.SetPosition(0);
        document.LoadFromStream(seed);
        ShowFirstPages(document);
        TMemoryStream saved;
        document.SaveToStream(saved);
        saved.SetPosition(0);
        TdtpDocument reloaded;
        reloaded.LoadFromStream(saved);
        ShowFirstPages(reloaded);
        pages = reloaded.PageCount();
        savedBytes = saved.Size();
    }
    state.counters["pages"] = pages;
    state.counters["saved_bytes"] = static_cast<double>(savedBytes);
}
BENCHMARK(BM_OpenSaveReopenThousandsOfPages)->Unit(benchmark::kMillisecond);

}  // namespace
