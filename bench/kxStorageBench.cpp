// Saving and loading a project-sized archive (200 streams, 200 MB) beside a plain copy of the same bytes,
// each reported as bytes per second.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <vector>

#include "engine/kxStorage.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStreams = 200;
constexpr size_t kStreamSize = 1000 * 1000;
constexpr int64_t kTotal = int64_t{kStreams} * kStreamSize;

std::string StreamName(int i)
{
    return "Page" + std::to_string(10000 + i).substr(1) + ".xml";
}

// One archive on disk for the whole run, removed at exit.
class TArchiveFiles {
public:
    TArchiveFiles()
    {
        std::string pattern = (fs::temp_directory_path() / "sc-stor-bench-XXXXXX").string();
        FFolder = ::mkdtemp(pattern.data());
        std::mt19937 random(1);
        TkxStorage storage;
        TMemoryStream data;
        data.SetSize(static_cast<int64_t>(kStreamSize));
        for (int i = 0; i < kStreams; ++i) {
            for (auto& b : data.Data()) b = static_cast<uint8_t>(random());
            storage.WriteStream(StreamName(i), data);
        }
        storage.SaveToFile(Source());
    }
    ~TArchiveFiles() { fs::remove_all(FFolder); }
    std::string Source() const { return FFolder + "/source.mkw"; }
    std::string Target() const { return FFolder + "/target.mkw"; }

private:
    std::string FFolder;
};

const TArchiveFiles& Files()
{
    static TArchiveFiles files;
    return files;
}

void BM_ArchiveSave(benchmark::State& state)
{
    TkxStorage storage;
    storage.LoadFromFile(Files().Source());
    for (auto _ : state) storage.SaveToFile(Files().Target());
    state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_ArchiveSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArchiveLoadAndReadAll(benchmark::State& state)
{
    TMemoryStream dest;
    for (auto _ : state) {
        TkxStorage storage;
        storage.LoadFromFile(Files().Source());
        for (int i = 0; i < storage.StreamCount(); ++i) storage.ReadStream(storage.GetStreamName(i), dest);
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_ArchiveLoadAndReadAll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainFileCopy(benchmark::State& state)
{
    std::vector<uint8_t> buffer(1 << 20);
    for (auto _ : state) {
        TFileStream from(Files().Source(), fmOpenRead);
        TFileStream to(Files().Target(), fmCreate);
        for (size_t n; (n = from.Read(buffer.data(), buffer.size())) > 0;) to.WriteBuffer(buffer.data(), n);
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
