// Saving and loading a project-sized archive (200 streams, 200 MB) beside a plain copy of the same bytes,
// each reported as bytes per second. The save writes a temporary file, syncs it, renames it over the target
// and syncs the folder; the copy does the same, so the two differ only in what they write.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/resources/kxStorage.h"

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

// The copy with the save's durability, in plain POSIX calls: into a temporary file beside the target,
// fsync, rename over the target, fsync the folder.
void BM_PlainFileCopy(benchmark::State& state)
{
    std::vector<uint8_t> buffer(1 << 20);
    const std::string target = Files().Target();
    const std::string temporary = target + ".copy.tmp";
    const std::string folder = fs::path(target).parent_path().string();
    for (auto _ : state) {
        const int from = ::open(Files().Source().c_str(), O_RDONLY | O_CLOEXEC);
        const int to = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (from < 0 || to < 0) {
            state.SkipWithError("cannot open the copy's files");
            break;
        }
        for (ssize_t n; (n = ::read(from, buffer.data(), buffer.size())) > 0;)
            for (ssize_t done = 0; done < n;) {
                const ssize_t written = ::write(to, buffer.data() + done, static_cast<size_t>(n - done));
                if (written <= 0) break;
                done += written;
            }
        ::fsync(to);
        ::close(to);
        ::close(from);
        std::rename(temporary.c_str(), target.c_str());
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
