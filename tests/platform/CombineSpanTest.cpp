// The vector span combine against the scalar CombineColor, bit for bit, in both combine modes: every colour
// alpha against every coverage and every alpha beneath, cut into pieces of awkward lengths at unaligned
// starts so that the vector bodies, their tails and the shortcuts (transparent pixels beneath, opaque colour
// at full coverage) all run. Each path the processor has is checked on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/Blend.h"
#include "platform/CombineSpan.h"

namespace {

// One vector path to test, with the name printed in its failures.
struct TPathCase {
    TVectorPath Path;
    const char* Name;
};
// All three paths are listed; each test skips the ones VectorPathAvailable reports the processor
// lacks.
constexpr TPathCase kPaths[] = {
    {TVectorPath::Scalar, "scalar"}, {TVectorPath::Sse2, "SSE2"}, {TVectorPath::Avx2, "AVX2"}};
constexpr TCombineMode kModes[] = {TCombineMode::cmMerge, TCombineMode::cmBlend};

// Piece lengths: below, at and around the four- and eight-pixel groups, and long runs.
constexpr std::array<size_t, 16> kPieces = {1, 2, 3, 4, 5, 7, 8, 9, 11, 15, 16, 17, 31, 33, 64, 1001};

// Gives the mode name for failure messages; any mode other than cmMerge is printed as blend.
const char* Name(TCombineMode mode)
{
    return mode == TCombineMode::cmMerge ? "merge" : "blend";
}

// Combines onto row[1..] (one word past a 16-byte boundary), piece by piece, with coverage from coverage[0..]
// or, when it is null, the one level constant.
void CombineInPieces(TVectorPath path, TCombineMode mode, std::vector<TColor32>& row, TColor32 color,
                     const uint8_t* coverage, uint8_t constant)
{
    // Index 0 is never combined: pixel row[i] pairs with coverage[i - 1], and Mismatch starts
    // comparing at 1 for the same reason.
    TColor32* r = row.data() + 1;
    const size_t count = row.size() - 1;
    size_t done = 0;
    for (size_t k = 0; done < count; ++k) {
        // Piece lengths cycle through kPieces and the last piece is cut to what is left: 20 pixels
        // give pieces 1, 2, 3, 4, 5, then 5 of the next 7.
        const size_t n = std::min(kPieces[k % kPieces.size()], count - done);
        // Per-pixel coverage advances with the piece start, while the constant overload applies
        // its one level to the whole piece.
        if (coverage)
            CombineSpan(path, mode, r + done, n, color, coverage + done);
        else
            CombineSpan(path, mode, r + done, n, color, constant);
        done += n;
    }
}

std::string Mismatch(const std::vector<TColor32>& expected, const std::vector<TColor32>& got,
                     const std::vector<TColor32>& beneath, TColor32 color, const uint8_t* coverage,
                     uint8_t constant)
{
    // Index 0 is skipped because it is never combined. An equal row returns an empty string, which
    // callers treat as a pass.
    const auto at = std::mismatch(expected.begin() + 1, expected.end(), got.begin() + 1);
    if (at.first == expected.end()) return {};
    const size_t i = static_cast<size_t>(at.first - expected.begin());
    char text[160];
    std::snprintf(text, sizeof text, "colour %08X over %08X at coverage %d gives %08X, not %08X", color,
                  beneath[i], coverage ? coverage[i - 1] : constant, got[i], expected[i]);
    return text;
}

TEST(CombineSpan, PerPixelCoverageMatchesCombineColorForEveryAlphaTriple)
{
    std::minstd_rand random(7);
    // Pixel i + 1 of a row lies beneath coverage i % 256 with alpha i / 256.
    std::vector<uint8_t> coverage(65536);
    std::vector<TColor32> beneath(65537), expected, got;
    for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = static_cast<uint8_t>(i);
    // For each colour alpha fa, the second colour sets red and blue to 255 when fa is odd and only
    // green when it is even, so channel extremes meet every alpha.
    for (uint32_t fa = 0; fa < 256; ++fa) {
        // A random colour and one with every channel at an extreme.
        const TColor32 colours[] = {fa << 24 | static_cast<TColor32>(random() & 0xFFFFFF),
                                    fa << 24 | (fa & 1 ? 0xFF00FFu : 0x00FF00u)};
        // The alpha beneath rises by one every 256 pixels while coverage cycles 0 to 255, so each
        // alpha-coverage pair occurs once. For example, pixel 257 has alpha 1 and coverage 0.
        for (size_t i = 1; i < beneath.size(); ++i)
            beneath[i] = static_cast<TColor32>((i - 1) / 256) << 24 | (random() & 0xFFFFFF);
        for (const TColor32 color : colours)
            for (const TCombineMode mode : kModes) {
                expected = beneath;
                // The scalar CombineColor, applied pixel by pixel, is the reference every path
                // must match exactly.
                for (size_t i = 1; i < expected.size(); ++i)
                    expected[i] = CombineColor(mode, color, beneath[i], coverage[i - 1]);
                for (const TPathCase& c : kPaths) {
                    if (!VectorPathAvailable(c.Path)) continue;
                    got = beneath;
                    CombineInPieces(c.Path, mode, got, color, coverage.data(), 0);
                    const std::string wrong = Mismatch(expected, got, beneath, color, coverage.data(), 0);
                    // FAIL ends the test at the first wrong pixel, so only that one is reported
                    // instead of thousands.
                    if (!wrong.empty()) FAIL() << c.Name << ", " << Name(mode) << ": " << wrong;
                }
            }
    }
}

TEST(CombineSpan, ConstantCoverageMatchesCombineColor)
{
    std::minstd_rand random(9);
    // Every alpha beneath, four times over with different colours.
    std::vector<TColor32> beneath(1025), expected, got;
    // The levels sit at and beside both ends and the midpoint of the coverage range.
    const uint8_t levels[] = {0, 1, 2, 3, 64, 127, 128, 129, 200, 253, 254, 255};
    for (uint32_t fa = 0; fa < 256; ++fa) {
        const TColor32 color = fa << 24 | static_cast<TColor32>(random() & 0xFFFFFF);
        for (size_t i = 1; i < beneath.size(); ++i)
            beneath[i] = static_cast<TColor32>((i - 1) % 256) << 24 | (random() & 0xFFFFFF);
        for (const uint8_t level : levels)
            for (const TCombineMode mode : kModes) {
                expected = beneath;
                for (size_t i = 1; i < expected.size(); ++i)
                    expected[i] = CombineColor(mode, color, beneath[i], level);
                for (const TPathCase& c : kPaths) {
                    if (!VectorPathAvailable(c.Path)) continue;
                    got = beneath;
                    CombineInPieces(c.Path, mode, got, color, nullptr, level);
                    const std::string wrong = Mismatch(expected, got, beneath, color, nullptr, level);
                    if (!wrong.empty()) FAIL() << c.Name << ", " << Name(mode) << ": " << wrong;
                }
            }
    }
}

TEST(CombineSpan, DefaultPathMatchesTheScalarForm)
{
    std::minstd_rand random(3);
    std::vector<uint8_t> coverage(300);
    std::vector<TColor32> beneath(301);
    // About a third of the coverage is forced to 255, so full-coverage pixels appear among the
    // random levels.
    for (uint8_t& c : coverage) c = static_cast<uint8_t>(random() % 3 == 0 ? 255 : random());
    for (TColor32& b : beneath) b = static_cast<TColor32>(random());
    for (const TColor32 color : {0xC8102030u, 0xFF405060u, 0x00FFFFFFu})
        for (const TCombineMode mode : kModes)
            for (const size_t count : {0, 1, 3, 4, 9, 300}) {
                std::vector<TColor32> expected = beneath, perPixel = beneath, constant = beneath;
                CombineSpan(TVectorPath::Scalar, mode, expected.data() + 1, count, color, coverage.data());
                // The overload without a path chooses one itself and must give the scalar result
                // for both coverage forms.
                CombineSpan(mode, perPixel.data() + 1, count, color, coverage.data());
                EXPECT_EQ(perPixel, expected) << Name(mode) << " " << count;
                expected = beneath;
                CombineSpan(TVectorPath::Scalar, mode, expected.data() + 1, count, color, uint8_t{255});
                CombineSpan(mode, constant.data() + 1, count, color, uint8_t{255});
                EXPECT_EQ(constant, expected) << Name(mode) << " " << count;
            }
}

TEST(CombineSpan, WritesOnlyItsSpan)
{
    // kGuard fills everything outside [start, start + count), so a write past either end of the
    // span shows up in the comparison.
    constexpr TColor32 kGuard = 0x12345678;
    std::mt19937 random(11);
    for (const TPathCase& c : kPaths) {
        if (!VectorPathAvailable(c.Path)) continue;
        for (size_t start = 0; start < 8; ++start)
            for (size_t count = 0; count <= 40; ++count) {
                // Eight guard words follow the span and start words (0 to 7) come before it, so
                // each start also shifts the span's alignment.
                std::vector<TColor32> row(start + count + 8, kGuard);
                std::vector<uint8_t> coverage(row.size());
                for (size_t i = start; i < start + count; ++i) row[i] = random();
                for (uint8_t& v : coverage) v = static_cast<uint8_t>(random());
                std::vector<TColor32> expected = row;
                for (size_t i = start; i < start + count; ++i)
                    expected[i] = MergeColor(0xC0336699u, row[i], coverage[i]);
                CombineSpan(c.Path, TCombineMode::cmMerge, row.data() + start, count, 0xC0336699u,
                            coverage.data() + start);
                ASSERT_EQ(row, expected) << c.Name << " start " << start << " count " << count;
            }
    }
}

}  // namespace
