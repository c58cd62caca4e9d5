// Base64 carries every embedded picture of a document and the clipboard's packed shapes.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/BinaryIO.h"
#include "platform/Codecs.h"

namespace {

// Fixed seed 7, so every run and both Base64 benchmarks get the same bytes; each byte is the low 8
// bits of one 32-bit draw.
std::vector<uint8_t> RandomBytes(size_t size)
{
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

void BM_Base64Encode(benchmark::State& state)
{
    const auto bytes = RandomBytes(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Base64Encode(bytes, 76));
    // Throughput counts input bytes, so 1 << 20 = 1,048,576 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64Encode)->Arg(1 << 20);

void BM_Base64Decode(benchmark::State& state)
{
    // The text is encoded once, outside the loop, and only decoding is timed; throughput is
    // counted in decoded bytes, not in the longer text.
    const std::string text = Base64Encode(RandomBytes(static_cast<size_t>(state.range(0))), 76);
    for (auto _ : state) benchmark::DoNotOptimize(Base64Decode(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64Decode)->Arg(1 << 20);

void BM_BinaryReaderU32(benchmark::State& state)
{
    const auto bytes = RandomBytes(1 << 20);
    for (auto _ : state) {
        TBinaryReader reader(bytes);
        uint32_t sum = 0;
        while (reader.Remaining() >= 4) sum += reader.ReadU32();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_BinaryReaderU32);

}  // namespace
