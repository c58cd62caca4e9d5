// The pixel routines against plain literal forms of their arithmetic (checked bit for bit on random planes
// and at every edge of the window), against hand-computed values, and the quarter turns against Pillow.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "imaging/BoxBlur.h"
#include "imaging/FloatDivider.h"
#include "imaging/dtpStretch.h"
#include "imaging/dtpUtil.h"
#include "platform/Rounding.h"
#include "platform/ThreadPool.h"
#include "platform/VectorPaths.h"
#include "tests/imaging/LiteralShrink.h"

namespace {

using TWords = std::vector<uint32_t>;

// ---- literal forms, written straight from the rules and kept slow on purpose ----

void LiteralBoxFilterPass(const TWords& src, TWords& dst, int offset, int size)
{
    const int64_t n = static_cast<int64_t>(src.size());
    if (static_cast<int64_t>(dst.size()) != n || n < size || size <= 0) return;
    const auto at = [&](int64_t j) -> int64_t { return j >= 0 && j < n ? src[static_cast<size_t>(j)] : 0; };
    int64_t sum = 0;
    for (int64_t j = 0; j < offset; ++j) sum += at(j);
    for (int64_t k = 0; k < n; ++k) {
        sum += at(k + offset);
        sum -= at(k + offset - size);
        dst[static_cast<size_t>(k)] = static_cast<uint32_t>(sum / size);
    }
}

void LiteralTranspose(const TWords& src, TWords& dst, int w, int h)
{
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) dst[static_cast<size_t>(c) * h + r] = src[static_cast<size_t>(r) * w + c];
}

void LiteralGauss(TWords& b, int w, int h, int size, int o1, int o2)
{
    TWords s(b.size(), 0);
    for (int i = 0; i < 2; ++i) {
        LiteralBoxFilterPass(b, s, o1, size);
        LiteralBoxFilterPass(s, b, o2, size);
    }
    LiteralTranspose(b, s, w, h);
    for (int i = 0; i < 2; ++i) {
        LiteralBoxFilterPass(s, b, o2, size);
        LiteralBoxFilterPass(b, s, o1, size);
    }
    LiteralTranspose(s, b, h, w);
}

void LiteralGaussRadius(TWords& b, int w, int h, float radius)
{
    int r = static_cast<int>(RoundHalfEven(radius));
    if (r < 2) return;
    if (r == 2) r = 3;
    const int o1 = r / 2;
    LiteralGauss(b, w, h, r, o1, r % 2 ? o1 : std::max(1, o1 - 1));
}

void LiteralBoxBlur(TWords& b, int w, int h, float radius)
{
    int r = static_cast<int>(RoundHalfEven(radius));
    if (r < 2) return;
    if (r % 2 == 0) ++r;
    TWords s(b.size(), 0);
    LiteralBoxFilterPass(b, s, r / 2, r);
    LiteralTranspose(s, b, w, h);
    LiteralBoxFilterPass(b, s, r / 2, r);
    LiteralTranspose(s, b, h, w);
}

uint32_t LiteralAlphaOver(uint32_t F, uint32_t B, int M)
{
    const int fa = F >> 24, ba = B >> 24;
    if (fa == 255 && M == 255) return F;
    if (fa == 255 && M == 0) return B;
    if (fa == 0) return B;
    const int a = (fa * M) / 255;
    const uint32_t F2 = (F & 0xFFFFFF) | (uint32_t(a) << 24);
    if (a == 255 || ba == 0) return F2;
    const int t = (a * ba) / 255;
    const int Ra = (ba + a - t) & 255;
    const int inv = 65536 / Ra;
    uint32_t result = uint32_t(Ra) << 24;
    for (int shift : {0, 8, 16}) {
        const int Fc = (F >> shift) & 255, Bc = (B >> shift) & 255;
        const int bC = (Bc * ba) >> 8;
        const int c = ((((Fc - bC) * a) >> 8) + bC) * inv >> 8;
        result |= uint32_t(c & 255) << shift;
    }
    return result;
}

// ---- helpers ----

TBitmap32 FromWords(const TWords& words, int w, int h)
{
    TBitmap32 b(w, h);
    std::copy(words.begin(), words.end(), b.Bits());
    return b;
}

TWords WordsOf(const TBitmap32& b)
{
    return TWords(b.Pixels().begin(), b.Pixels().end());
}

TWords RandomWords(size_t n, uint32_t maxWord, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<uint32_t> dist(0, maxWord);
    TWords words(n);
    for (auto& w : words) w = dist(random);
    return words;
}

// Mostly the largest word, with one word in eight anywhere below it: most windows of every pass sum to a
// little under largest x window, in every remainder.
TWords NearlyFullWords(size_t n, uint32_t largest, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<uint32_t> dist(0, largest);
    TWords words(n, largest);
    for (auto& w : words)
        if (random() % 8 == 0) w = dist(random);
    return words;
}

// A plane of shapes: opaque blocks, holes and soft ramps, the kind of coverage the effects blur.
TWords ShapePlane(int w, int h, uint32_t seed)
{
    TWords words = RandomWords(static_cast<size_t>(w) * h, 130560, seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 7 + y / 5) % 3 == 0) words[static_cast<size_t>(y) * w + x] = 65280;
    return words;
}

// ---- box pass and blurs ----

TEST(BoxFilterPass, MatchesLiteralFormAtEveryWindowEdge)
{
    TThreadPool two(2);
    for (const int n : {1, 2, 3, 5, 17, 64}) {
        const TWords src = RandomWords(static_cast<size_t>(n), UINT32_MAX, n);
        for (int size = 1; size <= n + 1; ++size) {
            for (int offset = -2; offset <= size + 2; ++offset) {
                TWords expected(src.size(), 7);
                LiteralBoxFilterPass(src, expected, offset, size);
                TBitmap32 dst = FromWords(TWords(src.size(), 7), n, 1);
                BoxFilterPass(FromWords(src, n, 1), dst, offset, size);
                ASSERT_EQ(WordsOf(dst), expected) << "n " << n << " size " << size << " offset " << offset;
            }
        }
    }
}

TEST(BoxFilterPass, ChunkedLongLineMatchesLiteralForm)
{
    // Long enough that the pass is cut into chunks that seed their own sums.
    const int w = 700, h = 400;
    const TWords src = RandomWords(static_cast<size_t>(w) * h, UINT32_MAX, 99);
    for (const auto& [offset, size] : {std::pair{1, 3}, {2, 4}, {0, 1}, {40, 81}, {90, 81}, {-5, 12}}) {
        TWords expected(src.size(), 0);
        LiteralBoxFilterPass(src, expected, offset, size);
        TBitmap32 dst(w, h);
        BoxFilterPass(FromWords(src, w, h), dst, offset, size);
        EXPECT_EQ(WordsOf(dst), expected) << offset << " " << size;
    }
}

TEST(BoxFilterPass, WindowAndOffsetOnImpulse)
{
    TBitmap32 dst(5, 1);
    BoxFilterPass(FromWords({0, 0, 9, 0, 0}, 5, 1), dst, 1, 3);
    EXPECT_EQ(WordsOf(dst), (TWords{0, 3, 3, 3, 0}));
    BoxFilterPass(FromWords({0, 0, 9, 0, 0}, 5, 1), dst, 0, 3);
    EXPECT_EQ(WordsOf(dst), (TWords{0, 0, 3, 3, 3}));
    // The line runs on into the next row.
    TBitmap32 rows(2, 2);
    BoxFilterPass(FromWords({0, 8, 0, 0}, 2, 2), rows, 1, 2);
    EXPECT_EQ(WordsOf(rows), (TWords{4, 4, 0, 0}));
}

TEST(BoxFilterPass, FewerPixelsThanWindowLeavesDestination)
{
    TBitmap32 dst = FromWords({5, 5, 5}, 3, 1);
    BoxFilterPass(FromWords({1, 2, 3}, 3, 1), dst, 1, 4);
    EXPECT_EQ(WordsOf(dst), (TWords{5, 5, 5}));
    BoxFilterPass(FromWords({1, 2, 3}, 3, 1), dst, 1, 0);
    EXPECT_EQ(WordsOf(dst), (TWords{5, 5, 5}));
    TBitmap32 other = FromWords({5, 5}, 2, 1);
    BoxFilterPass(FromWords({1, 2, 3}, 3, 1), other, 1, 1);
    EXPECT_EQ(WordsOf(other), (TWords{5, 5}));
}

TEST(GaussBlurPlane, RadiusChoosesWindowAndOffsets)
{
    const int w = 15, h = 11;
    TWords impulse(static_cast<size_t>(w) * h, 0);
    impulse[static_cast<size_t>(5) * w + 7] = 65280 * 16;
    const struct {
        float radius;
        int size, o1, o2;  // size 0: untouched
    } cases[] = {
        {1.4f, 0, 0, 0}, {1.5f, 3, 1, 1}, {2.0f, 3, 1, 1}, {2.4f, 3, 1, 1}, {2.5f, 3, 1, 1},
        {3.5f, 4, 2, 1}, {4.0f, 4, 2, 1}, {5.0f, 5, 2, 2}, {6.0f, 6, 3, 2}, {-3.0f, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TWords expected = impulse;
        if (c.size) LiteralGauss(expected, w, h, c.size, c.o1, c.o2);
        TBitmap32 plane = FromWords(impulse, w, h);
        GaussBlurPlane(plane, c.radius);
        EXPECT_EQ(WordsOf(plane), expected) << c.radius;
        if (c.size) {
            EXPECT_NE(WordsOf(plane), impulse) << c.radius;
        }
    }
    TBitmap32 plane = FromWords(impulse, w, h);
    GaussBlurPlane(plane, 4.0f);
    TWords three = impulse;
    LiteralGauss(three, w, h, 3, 1, 1);
    EXPECT_NE(WordsOf(plane), three) << "a window of 4 is not one of 3";
}

TEST(GaussBlurPlane, MatchesLiteralFormOnRandomPlanes)
{
    TThreadPool one(1), three(3);
    const struct {
        int w, h;
    } shapes[] = {{1, 1}, {1, 9}, {9, 1}, {7, 5}, {33, 20}, {64, 64}};
    for (const auto& s : shapes) {
        for (const float radius : {2.0f, 3.0f, 4.0f, 6.5f, 9.0f, 15.0f, 45.0f, 63.0f, 64.0f, 1e9f}) {
            TWords expected = ShapePlane(s.w, s.h, s.w * 100 + s.h);
            TBitmap32 plane = FromWords(expected, s.w, s.h);
            LiteralGaussRadius(expected, s.w, s.h, radius);
            GaussBlurPlane(plane, radius, one);
            ASSERT_EQ(WordsOf(plane), expected) << s.w << "x" << s.h << " radius " << radius;
        }
    }
    // Large enough to be cut into blocks and split across threads: the same bits as the literal form, also
    // for windows whose margins span blocks and for windows too long to run block by block.
    const int w = 530, h = 300;
    for (const float radius : {3.0f, 10.0f, 400.0f, 5000.0f}) {
        TWords expected = ShapePlane(w, h, 5);
        TBitmap32 plane = FromWords(expected, w, h);
        LiteralGaussRadius(expected, w, h, radius);
        GaussBlurPlane(plane, radius, three);
        EXPECT_EQ(WordsOf(plane), expected) << radius;
    }
}

// Where AVX2 is present and a window reaches at most one column on, the four column passes run chained down
// strips of sixteen columns, and the row passes, where the same holds along the rows, on bands of sixteen
// rows through tiles; the first and last line and those the strips and bands leave over go one by one, a
// leftover by a strip or band overlapping the one before. Otherwise the column passes run sixty-four or
// sixteen adjacent columns at once (sixteen with 128-bit vectors) and the rows along the line. Sums are
// 32-bit while the largest word times the window stays below 2^31 and 64-bit above, and the chains divide
// them in float while they stay below the reach of the float division; planes too short for a
// window to reach at most one column on take the transposes. Every width from one strip to two of either
// width (every count of columns left over), odd widths, every window up to 21 with heights and widths on
// either side of the reach of a chain, and the long ones, on 1, 2 and 8 threads, with both sizes of sums and
// with 128- and 256-bit vectors as well as the widest: the bits of the literal form.
TEST(GaussBlurPlane, EveryColumnPathMatchesLiteralForm)
{
    TThreadPool one(1), two(2), eight(8);
    TThreadPool* pools[] = {&one, &two, &eight};
    struct TWidestVectors {
        ~TWidestVectors() { LimitVectorPaths(TVectorPath::Avx512); }
    } restore;
    const auto checkWords = [&](int w, int h, float radius, TWords expected) {
        const uint32_t maxWord = *std::max_element(expected.begin(), expected.end());
        const TBitmap32 source = FromWords(expected, w, h);
        LiteralGaussRadius(expected, w, h, radius);
        for (const TVectorPath widest : {TVectorPath::Avx512, TVectorPath::Avx2, TVectorPath::Sse2}) {
            LimitVectorPaths(widest);
            for (TThreadPool* pool : pools) {
                TBitmap32 plane(source);
                GaussBlurPlane(plane, radius, *pool);
                ASSERT_EQ(WordsOf(plane), expected)
                    << w << "x" << h << " radius " << radius << " largest " << maxWord << " threads "
                    << pool->ThreadCount() << " vector path " << static_cast<int>(widest);
            }
        }
        LimitVectorPaths(TVectorPath::Avx512);
    };
    const auto check = [&](int w, int h, float radius, uint32_t maxWord, uint32_t seed) {
        checkWords(w, h, radius, RandomWords(static_cast<size_t>(w) * h, maxWord, seed));
    };
    for (int w = 16; w <= 35; ++w)
        for (const float radius : {2.0f, 3.0f, 6.0f, 9.0f})
            for (const uint32_t maxWord : {65280u, 1u << 24, UINT32_MAX}) check(w, 23, radius, maxWord, w);
    // Strips of 64 columns where there is room, with every count of columns left over beside them.
    for (int w = 64; w <= 131; ++w) check(w, 19, w % 2 ? 6.0f : 9.0f, 65280, w);
    for (int radius = 2; radius <= 21; ++radius) {
        for (const int h : {2, 3, radius / 2, radius - 1, radius, radius + 1, 2 * radius + 3})
            if (h >= 1) check(37, h, static_cast<float>(radius), 130560, radius * 100 + h);
        // A chain reaches 4 size - lead words back and lead on, lead being the sum of its four offsets.
        const int size = radius == 2 ? 3 : radius, o1 = size / 2, o2 = size % 2 ? o1 : std::max(1, o1 - 1);
        const int reach = std::max(4 * size - 2 * (o1 + o2), 2 * (o1 + o2));
        for (const int side : {reach - 1, reach}) {
            check(47, side, static_cast<float>(radius), 65280, radius * 7 + side);
            check(side, 47, static_cast<float>(radius), 65280, radius * 11 + side);
        }
    }
    // Sums that reach 2^31 exactly at the boundary between the two divisions.
    for (const uint32_t maxWord : {(1u << 31) / 12 - 1, (1u << 31) / 12, (1u << 31) / 12 + 1})
        check(41, 30, 12.0f, maxWord, 7);
    // Sums just below the reach of the float division: planes of opaque words and of the largest word the
    // float division takes at the window, which puts most sums within a few words of its cap; one more goes
    // to the integer division, as do opaque words from a window of 91.
    for (const int size : {3, 12, 41, 45, 59, 64, 65, 90, 91, 128}) {
        const uint32_t fits =
            (TFloatDivider(static_cast<uint32_t>(size)).Cap - 1) / static_cast<uint32_t>(size);
        const int side = 2 * size + 45;
        for (const uint32_t largest : {65280u, fits, fits + 1})
            checkWords(side + 1, side, static_cast<float>(size),
                       NearlyFullWords(static_cast<size_t>(side + 1) * side, largest, largest));
    }
    // Large enough for several column groups per thread and rows cut into blocks, at the two goal windows.
    for (const float radius : {12.0f, 59.0f}) check(333, 257, radius, 65280, 3);
    // Rows that fill whole blocks exactly, and a window whose margins take up nearly a whole block of the
    // line the passes work on in place.
    check(256, 128, 59.0f, 65280, 4);
    check(128, 384, 4000.0f, 65280, 5);
    // Columns long enough to chain a window too long for the rows to run block by block.
    check(20, 8300, 4100.0f, 65280, 8);
    // A plane large enough to be cut among threads, with bands and strips on both sides of every cut.
    check(700, 400, 12.0f, 65280, 6);
}

// A caller that knows a bound on the plane's words spares the blur its search; whatever the bound (the
// largest word, a looser one that moves the sums past 31 bits, none), the bits are the same, on every
// vector path.
TEST(GaussBlurPlane, AGivenLargestWordGivesTheBitsOfTheSearch)
{
    struct TRestore {
        ~TRestore() { LimitVectorPaths(TVectorPath::Avx512); }
    } restore;
    struct TCase {
        int W, H;
        float Radius;
        uint32_t MaxWord;
    };
    const TCase cases[] = {
        {131, 37, 6, 65280}, {200, 90, 12, 45696}, {40, 5, 9, 65280}, {60, 41, 59, 1u << 20}};
    for (const TCase& c : cases)
        for (const TVectorPath widest : {TVectorPath::Avx512, TVectorPath::Avx2, TVectorPath::Sse2}) {
            LimitVectorPaths(widest);
            const TWords words = RandomWords(static_cast<size_t>(c.W) * c.H, c.MaxWord, c.W + c.H);
            TBitmap32 expected = FromWords(words, c.W, c.H);
            GaussBlurPlane(expected, c.Radius);
            const uint32_t largest = *std::max_element(words.begin(), words.end());
            for (const uint32_t given : {largest, 65280u * 255, UINT32_MAX, 0u}) {
                if (given != 0 && given < largest) continue;
                TBitmap32 plane = FromWords(words, c.W, c.H);
                GaussBlurPlane(plane, c.Radius, given);
                ASSERT_EQ(WordsOf(plane), WordsOf(expected))
                    << c.W << "x" << c.H << " radius " << c.Radius << " given " << given << " vector path "
                    << static_cast<int>(widest);
            }
        }
}

TEST(BoxBlurPlane, MatchesLiteralForm)
{
    const int w = 530, h = 300;
    for (const float radius : {1.4f, 2.0f, 3.0f, 4.0f, 8.5f, 299.0f}) {
        TWords expected = ShapePlane(w, h, 11);
        TBitmap32 plane = FromWords(expected, w, h);
        LiteralBoxBlur(expected, w, h, radius);
        BoxBlurPlane(plane, radius);
        EXPECT_EQ(WordsOf(plane), expected) << radius;
    }
}

TEST(TransposePixels, MatchesLiteralForm)
{
    for (const auto& [w, h] : {std::pair{1, 1}, {3, 7}, {8, 8}, {67, 130}, {600, 300}}) {
        const TWords src = RandomWords(static_cast<size_t>(w) * h, UINT32_MAX, w + h);
        TWords expected(src.size());
        LiteralTranspose(src, expected, w, h);
        TBitmap32 dst(w, h);
        TransposePixels(FromWords(src, w, h), dst, w, h);
        EXPECT_EQ(WordsOf(dst), expected) << w << "x" << h;
    }
}

// ---- alpha planes ----

TEST(AlphaPlanes, PlaneWordsAndColours)
{
    TBitmap32 b = FromWords({0x01000000, 0x03FFFFFF, 0xFF000000, 0x00123456}, 4, 1);
    AlphaToPlane(&b, 257.0f / 512);
    // 128.5, 385.5 and 32767.5 round to even.
    EXPECT_EQ(WordsOf(b), (TWords{128, 386, 32768, 0}));

    b = FromWords({0xFF000000, 0x80000000}, 2, 1);
    AlphaToPlane(&b, 2.0f);
    EXPECT_EQ(WordsOf(b), (TWords{130560, 65536}));
    AlphaToPlane(&b, -1.0f);
    EXPECT_EQ(WordsOf(b), (TWords{0, 0}));

    b = FromWords({0, 255, 256, 511, 65280, 130560}, 6, 1);
    PlaneToColor(&b, 0xFF102030);
    EXPECT_EQ(WordsOf(b), (TWords{0, 255, 0x01102030, 0x01102030, 0xFF102030, 0xFF102030}));

    AlphaToPlane(nullptr, 1);
    PlaneToColor(nullptr, 0);
    InvertAlpha(nullptr);
    b = FromWords({0x12345678, 0xFF000000}, 2, 1);
    InvertAlpha(&b);
    EXPECT_EQ(WordsOf(b), (TWords{0xED345678, 0x00000000}));
}

// ---- blending ----

TEST(AlphaOver, Table)
{
    const struct {
        uint32_t f, b;
        int m;
        uint32_t expected;
    } cases[] = {
        {0xFF112233, 0x80445566, 255, 0xFF112233},  // opaque foreground stays exactly
        {0x00112233, 0x80445566, 255, 0x80445566},  // transparent foreground gives the background exactly
        {0xFF112233, 0x80445566, 0, 0x80445566},    // master alpha 0
        {0x00112233, 0x00445566, 128, 0x00445566},
        {0x80112233, 0x00445566, 255, 0x80112233},  // nothing underneath: the foreground with its own alpha
        {0xFF112233, 0x00445566, 128, 0x80112233},  // ... scaled by the master alpha
        {0x80FF0000, 0xFF0000FF, 255, 0xFF7F007F},  // half red over opaque blue
        {0x40000000, 0x80FFFFFF, 200, 0x99AAAAAA},  // faint black over half white
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlphaOver(c.f, c.b, static_cast<uint8_t>(c.m)), c.expected)
            << std::hex << c.f << " " << c.b;
        EXPECT_EQ(LiteralAlphaOver(c.f, c.b, c.m), c.expected) << std::hex << c.f << " " << c.b;
    }
}

TEST(AlphaOver, MatchesLiteralFormOnEveryAlphaPair)
{
    std::mt19937 random(3);
    for (uint32_t fa = 0; fa < 256; ++fa) {
        for (uint32_t ba = 0; ba < 256; ++ba) {
            const uint32_t f = (fa << 24) | (random() & 0xFFFFFF), b = (ba << 24) | (random() & 0xFFFFFF);
            const int m = static_cast<int>(random() % 256);
            for (const int mm : {m, 0, 255})
                ASSERT_EQ(AlphaOver(f, b, static_cast<uint8_t>(mm)), LiteralAlphaOver(f, b, mm))
                    << std::hex << f << " " << b << " " << mm;
        }
    }
}

TEST(MergeUnder, MatchesLiteralForm)
{
    const int w = 700, h = 300;  // split across threads
    TWords top = RandomWords(static_cast<size_t>(w) * h, UINT32_MAX, 1);
    for (size_t i = 0; i < top.size(); i += 3) top[i] |= 0xFF000000;  // opaque pixels take the fast way
    for (size_t i = 1; i < top.size(); i += 5) top[i] &= 0x00FFFFFF;
    const TWords under = RandomWords(top.size(), UINT32_MAX, 2);
    for (const int m : {255, 0, 77}) {
        TBitmap32 t = FromWords(top, w, h);
        MergeUnder(t, FromWords(under, w, h), static_cast<uint8_t>(m));
        TWords expected(top.size());
        for (size_t i = 0; i < top.size(); ++i) expected[i] = LiteralAlphaOver(top[i], under[i], m);
        EXPECT_EQ(WordsOf(t), expected) << m;
    }
    TBitmap32 t = FromWords(top, w, h);
    MergeUnder(t, TBitmap32(w, h - 1), 255);
    EXPECT_EQ(WordsOf(t), top) << "bitmaps of different sizes are left alone";
}

// ---- shifts ----

TEST(ShiftPixels, RunsThroughRows)
{
    const TWords grid{1, 2, 3, 4, 5, 6};
    const struct {
        int dx, dy;
        TWords expected;
    } cases[] = {
        {1, 0, {0, 1, 2, 3, 4, 5}},  // the end of row 0 moves to the start of row 1
        {-1, 0, {2, 3, 4, 5, 6, 0}}, {0, 1, {0, 0, 0, 1, 2, 3}},
        {1, -1, {3, 4, 5, 6, 0, 0}}, {0, 2, {0, 0, 0, 0, 0, 0}},  // the whole buffer length
        {1, 2, {1, 2, 3, 4, 5, 6}},                               // beyond it: nothing
        {-7, 0, {1, 2, 3, 4, 5, 6}}, {0, 0, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        TBitmap32 b = FromWords(grid, 3, 2);
        ShiftPixels(b, c.dx, c.dy);
        EXPECT_EQ(WordsOf(b), c.expected) << c.dx << "," << c.dy;
    }
}

// ---- shrink ----

TEST(BoxDownsample, AveragesAndTruncates)
{
    TBitmap32 src = FromWords({10 << 16, 20 << 16, 30 << 16, 40 << 16}, 4, 1);
    TBitmap32 dst(2, 1);
    BoxDownsample(dst, {0, 0, 2, 1}, src, {0, 0, 4, 1});
    EXPECT_EQ(WordsOf(dst), (TWords{15 << 16, 35 << 16}));

    src = FromWords({0x01FF0102, 0x02FE0203}, 2, 1);
    TBitmap32 one(1, 1);
    BoxDownsample(one, {0, 0, 1, 1}, src, {0, 0, 2, 1});
    EXPECT_EQ(WordsOf(one), (TWords{0x01FE0102}));
}

TEST(BoxDownsample, MatchesLiteralForm)
{
    const TWords words = RandomWords(800u * 600u, UINT32_MAX, 8);
    const TBitmap32 src = FromWords(words, 800, 600);
    const struct {
        TRect dst, src;
    } cases[] = {
        {{0, 0, 400, 300}, {0, 0, 800, 600}}, {{0, 0, 7, 5}, {3, 2, 800, 600}},
        {{1, 2, 300, 250}, {0, 0, 799, 600}}, {{0, 0, 800, 600}, {0, 0, 800, 600}},
        {{0, 0, 1, 1}, {0, 0, 800, 600}},     {{2, 3, 9, 4}, {10, 10, 33, 11}},
        {{0, 0, 799, 599}, {0, 0, 800, 600}},
    };
    for (const auto& c : cases) {
        TBitmap32 expected(810, 610), actual(810, 610);
        LiteralBoxDownsample(expected, c.dst, src, c.src);
        BoxDownsample(actual, c.dst, src, c.src);
        EXPECT_EQ(WordsOf(actual), WordsOf(expected)) << c.dst.Right << "x" << c.dst.Bottom;
    }
}

TEST(BoxDownsample, WritesOnlyInsideDestination)
{
    const TWords words = RandomWords(40u * 30u, UINT32_MAX, 4);
    const TBitmap32 src = FromWords(words, 40, 30);
    TBitmap32 wide(60, 50);
    const TRect dstRect{-5, -3, 15, 12};
    LiteralBoxDownsample(wide, {5, 3, 25, 18}, src, src.BoundsRect());
    TBitmap32 small(10, 10);
    small.Clear(0xDEADBEEF);
    BoxDownsample(small, dstRect, src, src.BoundsRect());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(small.Pixel(x, y), wide.Pixel(x + 10, y + 6)) << x << "," << y;

    TBitmap32 untouched(4, 4);
    untouched.Clear(7);
    for (const TRect& r : {TRect{0, 0, 0, 3}, TRect{10, 10, 12, 12}})
        BoxDownsample(untouched, r, src, src.BoundsRect());
    BoxDownsample(untouched, {0, 0, 2, 2}, src, {30, 20, 50, 40});  // source rectangle outside the source
    EXPECT_EQ(WordsOf(untouched), TWords(16, 7));
}

TEST(FastStretchTransfer, ShrinksWithBoxAverageOnlyForLinearOpaque)
{
    const TWords words = RandomWords(64u * 48u, UINT32_MAX, 6);
    const TBitmap32 src = FromWords(words, 64, 48);
    TBitmap32 expected(20, 20);
    LiteralBoxDownsample(expected, {0, 0, 20, 15}, src, src.BoundsRect());
    TBitmap32 fast(20, 20);
    FastStretchTransfer(fast, {0, 0, 20, 15}, src, src.BoundsRect(), TStretchFilter::sfLinear,
                        TDrawMode::dmOpaque, nullptr);
    EXPECT_EQ(WordsOf(fast), WordsOf(expected));
    TBitmap32 filtered(20, 20);
    FastStretchTransfer(filtered, {0, 0, 20, 15}, src, src.BoundsRect(), TStretchFilter::sfLanczos,
                        TDrawMode::dmOpaque, nullptr);
    EXPECT_NE(WordsOf(filtered), WordsOf(expected));

    // Growing takes the resampler; the write stays clipped.
    TBitmap32 grown(10, 10);
    FastStretchTransfer(grown, {-100, -100, 200, 200}, src, src.BoundsRect(), TStretchFilter::sfLinear,
                        TDrawMode::dmOpaque, nullptr);
    EXPECT_NE(grown.Pixel(9, 9), 0u);
}

TEST(DistributeRuns, SpreadsRemainder)
{
    std::vector<int> starts(4), lengths(4);
    DistributeRuns(10, 4, starts, lengths);
    EXPECT_EQ(starts, (std::vector<int>{0, 2, 5, 7}));
    EXPECT_EQ(lengths, (std::vector<int>{2, 3, 2, 3}));
    DistributeRuns(3, 3, starts, lengths);
    EXPECT_EQ(lengths, (std::vector<int>{1, 1, 1, 3}));
}

// ---- geometry ----

TEST(SqrDistance, PointsAndSegments)
{
    EXPECT_EQ(SqrDistance({0, 0}, {3, 4}), 25);
    EXPECT_EQ(SqrDistance({-60000, 0}, {60000, 0}), int64_t{14400000000});
    const struct {
        TPoint p, a, b;
        double expected;
    } cases[] = {
        {{5, 5}, {1, 1}, {1, 1}, 32},   // a point segment
        {{1, 1}, {0, 0}, {3, 0}, 1},    // foot inside
        {{-4, 3}, {0, 0}, {3, 0}, 25},  // before the start
        {{7, 3}, {0, 0}, {3, 0}, 25},   // past the end
        {{2, 1}, {0, 0}, {1, 3}, 5},    // foot (0.5, 1.5) rounds half to even to (0, 2)
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqrDistanceToSegment(c.p, c.a, c.b), c.expected) << c.p.X << "," << c.p.Y;
}

TEST(IsUniformColor, ChecksEveryPixel)
{
    EXPECT_TRUE(IsUniformColor(nullptr, 1));
    TBitmap32 empty;
    EXPECT_TRUE(IsUniformColor(&empty, 1));
    TBitmap32 b(5, 7);
    b.Clear(0x11223344);
    EXPECT_TRUE(IsUniformColor(&b, 0x11223344));
    EXPECT_FALSE(IsUniformColor(&b, 0x11223345));
    b.Pixel(2, 3) = 0;
    EXPECT_FALSE(IsUniformColor(&b, 0x11223344));
}

// ---- quarter turns and mirrors against Pillow ----

std::string PythonWithPillow()
{
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(python) + " -c 'import PIL' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return python;
    }
    return {};
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(QuarterTurns, MatchPillow)
{
    const std::string python = PythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "python3 with Pillow is missing (scripts/deps.sh installs python3-pil)";
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("turns_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const int w = 7, h = 4;
    const TWords words = RandomWords(static_cast<size_t>(w) * h, UINT32_MAX, 12);
    {
        std::ofstream out(dir / "in.raw", std::ios::binary);
        for (uint32_t p : words) {
            const char rgba[4] = {char(p >> 16), char(p >> 8), char(p), char(p >> 24)};
            out.write(rgba, 4);
        }
    }
    const std::string command = python + " " + SC_PEERS "/pil_transpose.py " + std::to_string(w) + " " +
                                std::to_string(h) + " " + (dir / "in.raw").string() + " " +
                                (dir / "out_").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const struct {
        const char* name;
        void (*turn)(TBitmap32&);
    } operations[] = {{"ccw", Rotate90CCW},
                      {"cw", Rotate90CW},
                      {"180", Rotate180},
                      {"fliph", FlipHorizontal},
                      {"flipv", FlipVertical}};
    for (const auto& op : operations) {
        TBitmap32 b = FromWords(words, w, h);
        op.turn(b);
        int pw = 0, ph = 0;
        std::ifstream((dir / (std::string("out_") + op.name + ".size")).string()) >> pw >> ph;
        EXPECT_EQ(b.Width(), pw) << op.name;
        EXPECT_EQ(b.Height(), ph) << op.name;
        const auto bytes = ReadAll(dir / (std::string("out_") + op.name + ".raw"));
        ASSERT_EQ(bytes.size(), b.Pixels().size() * 4) << op.name;
        for (size_t i = 0; i < b.Pixels().size(); ++i) {
            const uint32_t expected =
                Color32(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]);
            ASSERT_EQ(b.Bits()[i], expected) << op.name << " pixel " << i;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
