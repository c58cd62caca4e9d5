#include "imaging/Compressors.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "platform/BinaryIO.h"
#include "platform/Exceptions.h"

namespace {

[[noreturn]] void Corrupted()
{
    throw EFormatError(kCorruptedImageText);
}

void RequireCapacity(std::span<uint8_t> dst, size_t needed)
{
    if (dst.size() < needed) throw std::length_error("Codec output buffer too small");
}

// Places in the frequency-ordered table fall into four classes by how many bits their code takes.
constexpr int kClass1First = 1;
constexpr int kClass2First = 3;
constexpr int kClass3First = 19;
constexpr size_t kFrequencyHeadSize = 13;  // n, the two stream offsets and T

int ClassOfPlace(int place)
{
    if (place == 0) return 0;
    if (place < kClass2First) return 1;
    if (place < kClass3First) return 2;
    return 3;
}

int CodeOfPlace(int place)
{
    static constexpr std::array<int, 4> kFirstPlace{0, kClass1First, kClass2First, kClass3First};
    return place - kFirstPlace[ClassOfPlace(place)];
}

// The byte values by falling count. The exchange order decides ties, and the table it gives is part of
// every encoded stream, so it stays exactly this loop.
std::array<uint8_t, 256> FrequencyOrder(const std::array<size_t, 256>& counts)
{
    std::array<uint8_t, 256> order;
    std::iota(order.begin(), order.end(), 0);
    for (int i = 0; i < 255; ++i) {
        for (int j = 255; j > i; --j) {
            if (counts[order[i]] < counts[order[j]]) std::swap(order[i], order[j]);
        }
    }
    return order;
}

void WriteLiterals(const uint8_t* src, size_t first, size_t end, uint8_t*& out)
{
    while (first < end) {
        const size_t m = std::min<size_t>(end - first, 127);
        *out++ = static_cast<uint8_t>(m);
        std::memcpy(out, src + first, m);
        out += m;
        first += m;
    }
}

// Runs of at most 127; a split that would leave a single byte behind takes one byte less, so every run
// repeats at least twice.
void WriteRuns(size_t k, uint8_t value, size_t& s, uint8_t*& out)
{
    while (k > 0) {
        size_t m = std::min<size_t>(k, 127);
        if (k - m == 1) --m;
        *out++ = static_cast<uint8_t>(1 - static_cast<int>(m));
        *out++ = value;
        s += m;
        k -= m;
    }
}

// ---- decoding ----

// Where the streams of a frequency-coded block lie, checked against the block's size: every code the 2-bit
// area asks for lies inside the data, so the decoding loop itself needs no checks.
struct TFrequencyLayout {
    size_t N = 0;
    const uint8_t* Table = nullptr;
    size_t Last = 0;
    const uint8_t* Classes = nullptr;
    size_t Offset1 = 0;  // the 1-bit codes
    size_t Offset4 = 0;  // the 4-bit codes
    size_t Offset8 = 0;  // the 8-bit codes
};

// How many symbols of each class one byte of the 2-bit area holds: class c counted in bits 21 (c - 1) up.
constexpr std::array<uint64_t, 256> kClassCounts = [] {
    std::array<uint64_t, 256> counts{};
    for (int b = 0; b < 256; ++b)
        for (int j = 0; j < 4; ++j) {
            const int c = (b >> (2 * j)) & 3;
            if (c) counts[static_cast<size_t>(b)] += uint64_t{1} << (21 * (c - 1));
        }
    return counts;
}();

TFrequencyLayout ReadFrequencyLayout(std::span<const uint8_t> src, size_t maxCount)
{
    const size_t size = src.size();
    if (size < kFrequencyHeadSize) Corrupted();
    const uint8_t* const in = src.data();
    TFrequencyLayout l;
    l.N = LoadLE32(in);
    l.Offset1 = LoadLE32(in + 4);
    l.Offset4 = LoadLE32(in + 8);
    l.Last = in[12];
    if (l.N > maxCount) Corrupted();
    const size_t classPos = kFrequencyHeadSize + l.Last + 1;
    const size_t classBytes = l.N / 4 + 1;
    if (classPos > size || classBytes > size - classPos) Corrupted();
    l.Table = in + kFrequencyHeadSize;
    l.Classes = in + classPos;
    l.Offset8 = classPos + classBytes;

    // Whole bytes of the area in blocks whose counts cannot overflow a 21-bit field, then the last symbols.
    std::array<size_t, 4> count{};
    const size_t whole = l.N / 4;
    constexpr size_t kBlock = size_t{1} << 18;
    constexpr uint64_t kField = (uint64_t{1} << 21) - 1;
    for (size_t from = 0; from < whole; from += kBlock) {
        uint64_t packed = 0;
        const size_t to = std::min(whole, from + kBlock);
        for (size_t i = from; i < to; ++i) packed += kClassCounts[l.Classes[i]];
        for (int c = 1; c <= 3; ++c) count[static_cast<size_t>(c)] += (packed >> (21 * (c - 1))) & kField;
    }
    for (size_t i = whole * 4; i < l.N; ++i) ++count[(l.Classes[i >> 2] >> ((i & 3) * 2)) & 3];

    const auto codesFit = [&](size_t offset, size_t lastByte) {
        return offset < size && lastByte < size - offset;
    };
    if (count[1] && !codesFit(l.Offset1, (count[1] - 1) >> 3)) Corrupted();
    if (count[2] && !codesFit(l.Offset4, (count[2] - 1) >> 1)) Corrupted();
    if (count[3] && !codesFit(l.Offset8, count[3] - 1)) Corrupted();
    return l;
}

// Every symbol of a checked block, without a branch on its class: the next code of each class is read
// (positions held inside the data, as the last code of a class is followed by no other) and the class picks
// one. A place beyond the table is found once at the end. With Delta, each byte adds the one before it.
template <bool Delta>
void DecodeFrequencySymbols(std::span<const uint8_t> src, const TFrequencyLayout& l, uint8_t* out)
{
    const uint8_t* const in = src.data();
    const size_t lastByte = src.size() - 1;
    // Places 0 .. 274 to byte values; a place beyond the table reads 0x100.
    std::array<uint16_t, kClass3First + 256> valueOf;
    for (size_t place = 0; place < valueOf.size(); ++place)
        valueOf[place] = place <= l.Last ? l.Table[place] : 0x100;
    size_t k1 = 0, k2 = 0, at8 = l.Offset8;
    const size_t offset1 = l.Offset1, offset4 = l.Offset4;
    unsigned bad = 0;
    unsigned running = 0;
    // All state lives in locals and the output is stored a word at a time, so that no byte store can be
    // taken to alter the state and force it back to memory.
    const auto symbol = [&](unsigned c) -> unsigned {
        const unsigned bit = (in[std::min(offset1 + (k1 >> 3), lastByte)] >> (k1 & 7)) & 1;
        const unsigned nibble = (in[std::min(offset4 + (k2 >> 1), lastByte)] >> ((k2 & 1) * 4)) & 15;
        const unsigned byte = in[std::min(at8, lastByte)];
        unsigned place = c == 1 ? kClass1First + bit : 0;
        place = c == 2 ? kClass2First + nibble : place;
        place = c == 3 ? kClass3First + byte : place;
        const unsigned value = valueOf[place];
        k1 += c == 1;
        k2 += c == 2;
        at8 += c == 3;
        bad |= value;
        if constexpr (Delta) {
            running += value;
            return running & 0xFF;
        } else {
            return value & 0xFF;
        }
    };
    const size_t whole = l.N / 4;
    for (size_t i = 0; i < whole; ++i) {
        const unsigned classes = l.Classes[i];
        uint32_t word = symbol(classes & 3);
        word |= symbol((classes >> 2) & 3) << 8;
        word |= symbol((classes >> 4) & 3) << 16;
        word |= symbol(classes >> 6) << 24;
        const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                                  static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
        std::memcpy(out + 4 * i, bytes, 4);
    }
    for (size_t i = whole * 4; i < l.N; ++i)
        out[i] = static_cast<uint8_t>(symbol((l.Classes[i >> 2] >> ((i & 3) * 2)) & 3));
    if (bad & 0x100) Corrupted();
}

// The most bytes n bytes of run-length code give: 128 for every two.
uint64_t RleDecodedBound(size_t n)
{
    return uint64_t{n} / 2 * 128 + 128;
}

// Decodes into out, which holds capacity bytes; returns the bytes written. More than capacity is corruption.
size_t RleDecodeInto(std::span<const uint8_t> src, uint8_t* out, size_t capacity)
{
    const uint8_t* const in = src.data();
    const size_t size = src.size();
    size_t i = 0, written = 0;
    while (i < size) {
        const int c = static_cast<int8_t>(in[i++]);
        if (c >= 0) {
            const size_t count = static_cast<size_t>(c);
            if (count > size - i || count > capacity - written) Corrupted();
            if (count == 0) continue;  // an empty literal; out may be no buffer at all
            // Short literals, the common case in noisy pictures, as one fixed-size copy where both sides
            // have room for it.
            if (count <= 16 && size - i >= 16 && capacity - written >= 16)
                std::memcpy(out + written, in + i, 16);
            else
                std::memcpy(out + written, in + i, count);
            i += count;
            written += count;
        } else {
            // -128 is never written: the longest run is 127 control steps below zero.
            if (c == -128 || i >= size) Corrupted();
            const size_t count = static_cast<size_t>(1 - c);
            if (count > capacity - written) Corrupted();
            if (count <= 16 && capacity - written >= 16)
                std::memset(out + written, in[i++], 16);
            else
                std::memset(out + written, in[i++], count);
            written += count;
        }
    }
    return written;
}

// A buffer that is not cleared when it grows, kept by one thread between calls.
class TStageBuffer {
public:
    uint8_t* Get(size_t size)
    {
        if (size > FSize) {
            FData.reset();
            FData = std::make_unique_for_overwrite<uint8_t[]>(size);
            FSize = size;
        }
        return FData.get();
    }
    void ReleaseAbove(size_t keep)
    {
        if (FSize > keep) {
            FData.reset();
            FSize = 0;
        }
    }

private:
    std::unique_ptr<uint8_t[]> FData;
    size_t FSize = 0;
};

struct TStageBuffers {
    TStageBuffer Runs, Deltas;
    // What a thread keeps after a picture: enough for a print page, not the buffers of a huge export.
    static constexpr size_t kKeptBytes = size_t{32} << 20;
    void Release()
    {
        Runs.ReleaseAbove(kKeptBytes);
        Deltas.ReleaseAbove(kKeptBytes);
    }
};

TStageBuffers& StageBuffers()
{
    thread_local TStageBuffers buffers;
    return buffers;
}

}  // namespace

int DeltaEncode(const uint8_t* src, size_t n, uint8_t* dst)
{
    if (!src) return kCodecNoSource;
    if (!dst) return kCodecNoTarget;
    uint8_t previous = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t current = src[i];
        dst[i] = static_cast<uint8_t>(current - previous);
        previous = current;
    }
    return kCodecOk;
}

int DeltaDecode(const uint8_t* src, size_t n, uint8_t* dst)
{
    if (!src) return kCodecNoSource;
    if (!dst) return kCodecNoTarget;
    uint8_t running = 0;
    for (size_t i = 0; i < n; ++i) {
        running = static_cast<uint8_t>(running + src[i]);
        dst[i] = running;
    }
    return kCodecOk;
}

size_t FrequencyEncodedBound(size_t n)
{
    return kFrequencyHeadSize + 256 + (n / 4 + 1) + n + 2;
}

size_t RleEncodedBound(size_t n)
{
    return n + n / 3 + n / 127 + 3;
}

size_t MaxEncodedSize(size_t n)
{
    return std::max(FrequencyEncodedBound(n), RleEncodedBound(n));
}

size_t FrequencyEncode(std::span<const uint8_t> src, std::span<uint8_t> dst)
{
    const size_t n = src.size();
    RequireCapacity(dst, FrequencyEncodedBound(n));

    std::array<size_t, 256> counts{};
    for (const uint8_t b : src) ++counts[b];
    const std::array<uint8_t, 256> order = FrequencyOrder(counts);
    int last = 255;
    for (int r = kClass3First; r <= 255; ++r) {
        if (counts[order[r]] == 0) {
            last = r;
            break;
        }
    }

    std::array<uint8_t, 256> classOf{};
    std::array<uint8_t, 256> codeOf{};
    for (int r = 0; r < 256; ++r) {
        classOf[order[r]] = static_cast<uint8_t>(ClassOfPlace(r));
        codeOf[order[r]] = static_cast<uint8_t>(CodeOfPlace(r));
    }

    uint8_t* const out = dst.data();
    size_t pos = kFrequencyHeadSize;
    out[12] = static_cast<uint8_t>(last);
    std::memcpy(out + pos, order.data(), static_cast<size_t>(last) + 1);
    pos += static_cast<size_t>(last) + 1;

    // First pass: the 2-bit classes, counting each class on the way.
    uint8_t* const classes = out + pos;
    const size_t classBytes = n / 4 + 1;
    std::memset(classes, 0, classBytes);
    std::array<size_t, 4> classCount{};
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = classOf[src[i]];
        classes[i >> 2] |= static_cast<uint8_t>(c << ((i & 3) * 2));
        ++classCount[c];
    }
    pos += classBytes;

    uint8_t* bytes8 = out + pos;
    pos += classCount[3];
    const size_t offset4 = pos;
    uint8_t* const nibbles = out + pos;
    std::memset(nibbles, 0, classCount[2] / 2 + 1);
    pos += classCount[2] / 2 + 1;
    const size_t offset1 = pos;
    uint8_t* const bits = out + pos;
    std::memset(bits, 0, classCount[1] / 8 + 1);
    pos += classCount[1] / 8 + 1;

    // Second pass: each symbol's code into the stream of its class, in source order.
    size_t k2 = 0;
    size_t k1 = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = src[i];
        switch (classOf[b]) {
            case 1:
                bits[k1 >> 3] |= static_cast<uint8_t>(codeOf[b] << (k1 & 7));
                ++k1;
                break;
            case 2:
                nibbles[k2 >> 1] |= static_cast<uint8_t>(codeOf[b] << ((k2 & 1) * 4));
                ++k2;
                break;
            case 3:
                *bytes8++ = codeOf[b];
                break;
            default:
                break;
        }
    }

    StoreLE32(out, static_cast<uint32_t>(n));
    StoreLE32(out + 4, static_cast<uint32_t>(offset1));
    StoreLE32(out + 8, static_cast<uint32_t>(offset4));
    return pos;
}

void FrequencyDecode(std::span<const uint8_t> src, std::vector<uint8_t>& dst, size_t maxCount)
{
    const TFrequencyLayout layout = ReadFrequencyLayout(src, maxCount);
    dst.resize(layout.N);
    DecodeFrequencySymbols<false>(src, layout, dst.data());
}

size_t DeltaFrequencyEncode(std::span<uint8_t> src, std::span<uint8_t> dst)
{
    DeltaEncode(src.data(), src.size(), src.data());
    return FrequencyEncode(src, dst);
}

void DeltaFrequencyDecode(std::span<const uint8_t> src, std::vector<uint8_t>& dst, size_t maxCount)
{
    const TFrequencyLayout layout = ReadFrequencyLayout(src, maxCount);
    dst.resize(layout.N);
    DecodeFrequencySymbols<true>(src, layout, dst.data());
}

size_t RleEncode(std::span<const uint8_t> src, std::span<uint8_t> dst)
{
    const size_t n = src.size();
    RequireCapacity(dst, RleEncodedBound(n));
    const uint8_t* const in = src.data();
    uint8_t* out = dst.data();
    if (n < 3) {
        *out++ = static_cast<uint8_t>(n);
        if (n) std::memcpy(out, in, n);
        return n + 1;
    }

    size_t s = 0;
    bool inRun = false;
    for (size_t p = 2; p < n; ++p) {
        const bool equal = in[p - 2] == in[p - 1] && in[p - 1] == in[p];
        if (equal && !inRun) {
            WriteLiterals(in, s, p - 2, out);
            s = p - 2;
            inRun = true;
        } else if (!equal && inRun) {
            // The run's last byte stays behind to start the next literal.
            WriteRuns(p - 1 - s, in[p - 1], s, out);
            inRun = false;
        }
    }
    if (inRun) {
        WriteRuns(n - s, in[n - 1], s, out);
    } else {
        WriteLiterals(in, s, n, out);
    }
    return static_cast<size_t>(out - dst.data());
}

void RleDecode(std::span<const uint8_t> src, std::vector<uint8_t>& dst, size_t maxCount)
{
    // Sized to what the data can give at most (each two bytes give at most 128), then cut to what it gave.
    dst.resize(static_cast<size_t>(std::min<uint64_t>(maxCount, RleDecodedBound(src.size()))));
    dst.resize(RleDecodeInto(src, dst.data(), dst.size()));
}

int SplitPlanes(const uint8_t* src, uint8_t* dst, size_t n, int channels)
{
    if (channels < 1 || channels > 8 || !src || !dst) return kCodecBadArgument;
    std::vector<uint8_t> copy;
    if (src == dst) {
        copy.assign(src, src + n);
        src = copy.data();
    }
    const size_t c = static_cast<size_t>(channels);
    const size_t p = n / c;
    for (size_t ch = 0; ch < c; ++ch) {
        uint8_t* plane = dst + ch * p;
        for (size_t i = 0; i < p; ++i) plane[i] = src[i * c + ch];
    }
    std::memmove(dst + p * c, src + p * c, n - p * c);
    return kCodecOk;
}

int MergePlanes(const uint8_t* src, uint8_t* dst, size_t n, int channels)
{
    if (channels < 1 || channels > 8 || !src || !dst) return kCodecBadArgument;
    std::vector<uint8_t> copy;
    if (src == dst) {
        copy.assign(src, src + n);
        src = copy.data();
    }
    const size_t c = static_cast<size_t>(channels);
    const size_t p = n / c;
    for (size_t ch = 0; ch < c; ++ch) {
        const uint8_t* plane = src + ch * p;
        for (size_t i = 0; i < p; ++i) dst[i * c + ch] = plane[i];
    }
    std::memmove(dst + p * c, src + p * c, n - p * c);
    return kCodecOk;
}

std::vector<uint8_t> CompressBytes(std::vector<uint8_t> src)
{
    std::vector<uint8_t> a(FrequencyEncodedBound(src.size()));
    const size_t l1 = DeltaFrequencyEncode(src, a);
    src = {};
    std::vector<uint8_t> b(RleEncodedBound(l1));
    const size_t l2 = RleEncode(std::span(a).first(l1), b);
    a.assign(FrequencyEncodedBound(l2), 0);
    const size_t l3 = FrequencyEncode(std::span(b).first(l2), a);
    a.resize(l3);
    return a;
}

uint64_t MaxDecompressedSize(uint64_t compressedSize)
{
    // Two bits per symbol at least in each frequency stage, at most 128 bytes from two in the run stage.
    constexpr uint64_t kGrowth = 4 * 64 * 4;
    if (compressedSize > UINT64_MAX / kGrowth) return UINT64_MAX;
    return compressedSize * kGrowth;
}

void DecompressBytesInto(std::span<const uint8_t> compressed, std::span<uint8_t> out)
{
    const size_t expectedSize = out.size();
    if (expectedSize > MaxDecompressedSize(compressed.size())) Corrupted();
    const size_t deltaBound = FrequencyEncodedBound(expectedSize);
    const TFrequencyLayout runsLayout = ReadFrequencyLayout(compressed, RleEncodedBound(deltaBound));
    const size_t deltaCapacity =
        static_cast<size_t>(std::min<uint64_t>(deltaBound, RleDecodedBound(runsLayout.N)));
    // The stages write every byte they hand on, so their buffers are never cleared; the thread keeps them
    // between pictures of moderate size, so that a run of pictures does not fault fresh pages in each time.
    TStageBuffers& buffers = StageBuffers();
    const struct TRelease {
        TStageBuffers& Buffers;
        ~TRelease() { Buffers.Release(); }
    } release{buffers};
    uint8_t* const runs = buffers.Runs.Get(runsLayout.N);
    uint8_t* const deltas = buffers.Deltas.Get(deltaCapacity);
    DecodeFrequencySymbols<false>(compressed, runsLayout, runs);
    const size_t deltaCount = RleDecodeInto({runs, runsLayout.N}, deltas, deltaCapacity);
    const std::span<const uint8_t> deltaBytes(deltas, deltaCount);
    const TFrequencyLayout layout = ReadFrequencyLayout(deltaBytes, expectedSize);
    if (layout.N != expectedSize) Corrupted();
    DecodeFrequencySymbols<true>(deltaBytes, layout, out.data());
}

std::vector<uint8_t> DecompressBytes(std::span<const uint8_t> compressed, size_t expectedSize)
{
    if (expectedSize > MaxDecompressedSize(compressed.size())) Corrupted();
    std::vector<uint8_t> result(expectedSize);
    DecompressBytesInto(compressed, result);
    return result;
}
