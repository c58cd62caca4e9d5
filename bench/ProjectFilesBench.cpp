// Opening a project up to its first page shown: a 25-page file should cost at most 1.2 times a 1-page one,
// because pages other than the first stay stubs and their thumbnails are read only when first shown.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"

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

}  // namespace
