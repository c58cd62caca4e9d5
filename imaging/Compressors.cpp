#include "imaging/Compressors.h"

#include <algorithm>
#include <array>
#include <cstring>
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
    const size_t size = src.size();
    if (size < kFrequencyHeadSize) Corrupted();
    const uint8_t* const in = src.data();
    const size_t n = LoadLE32(in);
    const size_t offset1 = LoadLE32(in + 4);
    const size_t offset4 = LoadLE32(in + 8);
    const size_t last = in[12];
    if (n > maxCount) Corrupted();

    const size_t tablePos = kFrequencyHeadSize;
    const size_t classPos = tablePos + last + 1;
    const size_t classBytes = n / 4 + 1;
    if (classPos > size || classBytes > size - classPos) Corrupted();
    const uint8_t* const table = in + tablePos;
    const uint8_t* const classes = in + classPos;
    size_t pos8 = classPos + classBytes;
    size_t k2 = 0;
    size_t k1 = 0;

    dst.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const int c = (classes[i >> 2] >> ((i & 3) * 2)) & 3;
        size_t place = 0;
        switch (c) {
            case 1: {
                const size_t at = offset1 + (k1 >> 3);
                if (offset1 >= size || at >= size) Corrupted();
                place = kClass1First + ((in[at] >> (k1 & 7)) & 1);
                ++k1;
                break;
            }
            case 2: {
                const size_t at = offset4 + (k2 >> 1);
                if (offset4 >= size || at >= size) Corrupted();
                place = kClass2First + ((in[at] >> ((k2 & 1) * 4)) & 15);
                ++k2;
                break;
            }
            case 3:
                if (pos8 >= size) Corrupted();
                place = kClass3First + in[pos8++];
                break;
            default:
                break;
        }
        if (place > last) Corrupted();
        dst[i] = table[place];
    }
}

size_t DeltaFrequencyEncode(std::span<uint8_t> src, std::span<uint8_t> dst)
{
    DeltaEncode(src.data(), src.size(), src.data());
    return FrequencyEncode(src, dst);
}

void DeltaFrequencyDecode(std::span<const uint8_t> src, std::vector<uint8_t>& dst, size_t maxCount)
{
    FrequencyDecode(src, dst, maxCount);
    DeltaDecode(dst.data(), dst.size(), dst.data());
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
    dst.clear();
    dst.reserve(std::min<uint64_t>(maxCount, MaxDecompressedSize(src.size())));
    size_t i = 0;
    const size_t size = src.size();
    while (i < size) {
        const int c = static_cast<int8_t>(src[i++]);
        if (c >= 0) {
            const size_t count = static_cast<size_t>(c);
            if (count > size - i || count > maxCount - dst.size()) Corrupted();
            dst.insert(dst.end(), src.begin() + static_cast<std::ptrdiff_t>(i),
                       src.begin() + static_cast<std::ptrdiff_t>(i + count));
            i += count;
        } else {
            // -128 is never written: the longest run is 127 control steps below zero.
            if (c == -128 || i >= size) Corrupted();
            const size_t count = static_cast<size_t>(1 - c);
            if (count > maxCount - dst.size()) Corrupted();
            dst.insert(dst.end(), count, src[i++]);
        }
    }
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

std::vector<uint8_t> DecompressBytes(std::span<const uint8_t> compressed, size_t expectedSize)
{
    if (expectedSize > MaxDecompressedSize(compressed.size())) Corrupted();
    const size_t deltaBound = FrequencyEncodedBound(expectedSize);
    std::vector<uint8_t> runs;
    FrequencyDecode(compressed, runs, RleEncodedBound(deltaBound));
    std::vector<uint8_t> deltas;
    RleDecode(runs, deltas, deltaBound);
    runs = {};
    std::vector<uint8_t> result;
    DeltaFrequencyDecode(deltas, result, expectedSize);
    if (result.size() != expectedSize) Corrupted();
    return result;
}
