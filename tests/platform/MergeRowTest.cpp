// The vector row merge against the scalar MergeColor, bit for bit: every top alpha, under alpha and master
// alpha, each with several colours, cut into pieces of awkward lengths at unaligned starts so that the vector
// body, its tail and the shortcuts over opaque tops and clear unders all run. Each path the processor has is
// checked on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/Blend.h"
#include "platform/MergeRow.h"

namespace {

struct TPathCase {
    TVectorPath Path;
    const char* Name;
};
constexpr TPathCase kPaths[] = {
    {TVectorPath::Scalar, "scalar"}, {TVectorPath::Sse2, "SSE2"}, {TVectorPath::Avx2, "AVX2"}};

// Piece lengths: below, at and around the four- and eight-pixel groups, and long runs.
constexpr std::array<size_t, 16> kPieces = {1, 2, 3, 4, 5, 7, 8, 9, 11, 15, 16, 17, 31, 33, 64, 1001};

// The colour of a pixel in pattern p: random, all channels at the extremes, or channels spread over 0..255.
uint32_t Colour(int p, std::minstd_rand& random, uint32_t index)
{
    switch (p) {
        case 0:
            return random() & 0xFFFFFF;
        case 1:
            return (random() & 1 ? 0xFF0000 : 0) | (random() & 1 ? 0xFF00 : 0) | (random() & 1 ? 0xFF : 0);
        default:
            return ((index * 37) & 255) << 16 | ((index * 101 + 7) & 255) << 8 | ((index * 211 + 13) & 255);
    }
}

// Merges a row on the given path, piece by piece, into merged[1..]: a start one word past a 16-byte boundary.
void MergeInPieces(TVectorPath path, const std::vector<TColor32>& top, const std::vector<TColor32>& under,
                   uint8_t m, std::vector<TColor32>& merged)
{
    merged.resize(top.size() + 1);
    std::copy(top.begin(), top.end(), merged.begin() + 1);
    TColor32* t = merged.data() + 1;
    size_t done = 0;
    for (size_t k = 0; done < top.size(); ++k) {
        const size_t n = std::min(kPieces[k % kPieces.size()], top.size() - done);
        MergeRowUnder(path, t + done, under.data() + done, n, m);
        done += n;
    }
}

TEST(MergeRowUnder, MatchesMergeColorForEveryAlphaTriple)
{
    constexpr int kPatterns = 3;
    std::minstd_rand random(7);
    std::vector<TColor32> top(kPatterns * 65536), under(top.size()), expected(top.size()), merged;
    for (uint32_t m = 0; m < 256; ++m) {
        // Top alpha outer, under alpha inner: the top-alpha-255 block is a long opaque run.
        for (int p = 0; p < kPatterns; ++p) {
            for (uint32_t fa = 0; fa < 256; ++fa) {
                for (uint32_t ba = 0; ba < 256; ++ba) {
                    const uint32_t i = static_cast<uint32_t>(p) * 65536 + fa * 256 + ba;
                    top[i] = fa << 24 | Colour(p, random, i);
                    under[i] = ba << 24 | Colour(p, random, i * 3 + 1);
                    expected[i] = MergeColor(top[i], under[i], m);
                }
            }
        }
        for (const TPathCase& c : kPaths) {
            if (!VectorPathAvailable(c.Path)) {
                if (m == 0) std::printf("%s: not on this processor, not checked\n", c.Name);
                continue;
            }
            MergeInPieces(c.Path, top, under, static_cast<uint8_t>(m), merged);
            const size_t i = static_cast<size_t>(
                std::mismatch(expected.begin(), expected.end(), merged.begin() + 1).first - expected.begin());
            if (i < top.size())
                FAIL() << c.Name << std::hex << ": top " << top[i] << " under " << under[i] << std::dec
                       << " master alpha " << m << std::hex << " gives " << merged[i + 1] << ", not "
                       << expected[i];
        }
    }
}

// Under a shape, the clear margin of its shadow: runs of clear words beneath every top alpha, and runs where
// only some words beneath are clear.
TEST(MergeRowUnder, MatchesMergeColorOverNothing)
{
    std::minstd_rand random(5);
    std::vector<TColor32> top(256 * 24), under(top.size()), merged;
    for (size_t i = 0; i < top.size(); ++i) {
        top[i] = static_cast<TColor32>(i / 24) << 24 | (random() & 0xFFFFFF);
        // Whole groups of clear words, then groups with one word that is not.
        under[i] = (i / 24) % 2 == 0 || i % 5 != 0 ? 0 : static_cast<TColor32>(random());
    }
    for (const uint8_t m : {uint8_t{0}, uint8_t{128}, uint8_t{255}}) {
        std::vector<TColor32> expected(top.size());
        for (size_t i = 0; i < top.size(); ++i) expected[i] = MergeColor(top[i], under[i], m);
        for (const TPathCase& c : kPaths) {
            if (!VectorPathAvailable(c.Path)) continue;
            MergeInPieces(c.Path, top, under, m, merged);
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), merged.begin() + 1))
                << c.Name << " master alpha " << int{m};
        }
    }
}

TEST(MergeRowUnder, WritesOnlyItsRow)
{
    constexpr TColor32 kGuard = 0x12345678;
    std::mt19937 random(11);
    for (const TPathCase& c : kPaths) {
        if (!VectorPathAvailable(c.Path)) continue;
        for (size_t start = 0; start < 8; ++start) {
            for (size_t count = 0; count <= 40; ++count) {
                std::vector<TColor32> top(start + count + 8, kGuard), under(top.size());
                for (size_t i = start; i < start + count; ++i) top[i] = random();
                for (TColor32& u : under) u = random();
                std::vector<TColor32> expected = top;
                for (size_t i = start; i < start + count; ++i)
                    expected[i] = MergeColor(top[i], under[i], 200);
                MergeRowUnder(c.Path, top.data() + start, under.data() + start, count, 200);
                ASSERT_EQ(top, expected) << c.Name << " start " << start << " count " << count;
            }
        }
    }
}

}  // namespace
