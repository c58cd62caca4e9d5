// The box blur's kernels in 256-bit registers: the same operations lane by lane as the plain and 128-bit
// forms in BoxBlur.cpp, so the same bits.

#include "imaging/BoxBlurKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#include <algorithm>

// Everything below is built for AVX2; what the headers above define stays plain, so that no copy of it that
// the linker might keep for the whole program needs the wider instructions.
// Clang takes no target pragma; it applies the same attribute to every function up to the pop at the end.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

namespace box_blur {
namespace {

inline __m256i Load8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

template <int kRegisters>
void ColumnStripWith(const TColumnPass& p, const TSmallDivider& divider, int64_t c0)
{
    const int64_t w = p.W, h = p.H, o = p.Offset, s = p.Size;
    const uint32_t* const src = p.Src;
    const __m256i magic = _mm256_set1_epi32(static_cast<int>(divider.Magic));
    const __m128i shift = _mm_cvtsi32_si128(divider.Shift);
    __m256i sum[kRegisters];
    for (int u = 0; u < kRegisters; ++u) sum[u] = _mm256_setzero_si256();
    for (int64_t d = o - s; d < o; ++d) {
        const uint32_t* row = d < 0 ? src + (d + h) * w + c0 - 1 : src + d * w + c0;
        for (int u = 0; u < kRegisters; ++u) sum[u] = _mm256_add_epi32(sum[u], Load8(row + 8 * u));
    }
    for (int64_t r = 0; r < h; ++r) {
        const int64_t in = r + o, out = r + o - s;
        const uint32_t* entering = in < h ? src + in * w + c0 : src + (in - h) * w + c0 + 1;
        const uint32_t* leaving = out >= 0 ? src + out * w + c0 : src + (out + h) * w + c0 - 1;
        uint32_t* dst = p.Dst + r * w + c0;
        for (int u = 0; u < kRegisters; ++u) {
            sum[u] =
                _mm256_sub_epi32(_mm256_add_epi32(sum[u], Load8(entering + 8 * u)), Load8(leaving + 8 * u));
            const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(sum[u], magic), shift);
            const __m256i odd =
                _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(sum[u], 32), magic), shift);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 8 * u),
                                _mm256_or_si256(even, _mm256_slli_epi64(odd, 32)));
        }
    }
}

// TSmallDivider in eight lanes. The 64-bit products of the odd lanes shift down by 32 less than those of the
// even ones (Shift is at least 32 for a divisor from 2 up), which leaves their quotients in the high halves
// where a blend takes them: one shift fewer than moving them up.
struct TIntLanes {
    __m256i Magic;
    __m128i Shift, OddShift;
};

// TFloatDivider in eight lanes, for numerators below its cap (which are below 2^24, so positive as int32).
struct TFloatLanes {
    __m256 Inverse;
};

__attribute__((always_inline)) inline __m256i DivideLanes8(__m256i n, TIntLanes d)
{
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(n, d.Magic), d.Shift);
    const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(n, 32), d.Magic), d.OddShift);
    return _mm256_blend_epi32(even, odd, 0xAA);
}

__attribute__((always_inline)) inline __m256i DivideLanes8(__m256i n, TFloatLanes d)
{
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), d.Inverse));
}

// The running sums of the four passes for one register of lanes.
// Aligned by hand: without AVX enabled for the whole build the compiler gives 256-bit vectors 16-byte
// alignment.
struct alignas(32) TChainSums {
    __m256i Pass[kChainLength];
};

// A pass that reads the pass before through its ring: v is the word that enters the window, the cell holds
// the one that leaves it and takes v in its place.
template <typename TLanes>
__attribute__((always_inline)) inline __m256i RingPassAvx2(uint32_t* cell, __m256i v, __m256i& sum,
                                                           TLanes lanes)
{
    auto* at = reinterpret_cast<__m256i*>(cell);
    const __m256i old = _mm256_loadu_si256(at);
    _mm256_storeu_si256(at, v);
    sum = _mm256_sub_epi32(_mm256_add_epi32(sum, v), old);
    return DivideLanes8(sum, lanes);
}

// One step of the chain for eight lanes with the first kPasses passes running; while fewer than four run, the
// next pass only gathers the seed of its window.
template <int kPasses, typename TLanes>
__attribute__((always_inline)) inline void ChainStepAvx2(const uint32_t* entering, const uint32_t* leaving,
                                                         uint32_t* cells, int64_t ringStride, uint32_t* out,
                                                         TChainSums& sum, TLanes lanes)
{
    sum.Pass[0] = _mm256_sub_epi32(_mm256_add_epi32(sum.Pass[0], Load8(entering)), Load8(leaving));
    __m256i v = DivideLanes8(sum.Pass[0], lanes);
    if constexpr (kPasses > 1) v = RingPassAvx2(cells, v, sum.Pass[1], lanes);
    if constexpr (kPasses > 2) v = RingPassAvx2(cells + ringStride, v, sum.Pass[2], lanes);
    if constexpr (kPasses > 3) v = RingPassAvx2(cells + 2 * ringStride, v, sum.Pass[3], lanes);
    if constexpr (kPasses == kChainLength) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + (kPasses - 1) * ringStride), v);
        sum.Pass[kPasses] = _mm256_add_epi32(sum.Pass[kPasses], v);
    }
}

// Down the rows of a plane each step reaches new lines far apart, which come late unless asked for ahead.
inline void PrefetchRows(const TStripRows& rows, int64_t i, int64_t lead, bool writing)
{
    if (rows.Strip.SrcStride <= kTileStride) return;
    const uint32_t* later = rows.Row(std::min(i + lead + kColumnAhead, 2 * rows.H - 1));
    _mm_prefetch(reinterpret_cast<const char*>(later), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(later + kChainStripColumns - 1), _MM_HINT_T0);
    if (writing && i + kColumnAhead < rows.H) {
        uint32_t* written = rows.Out(i + kColumnAhead);
        _mm_prefetch(reinterpret_cast<const char*>(written), _MM_HINT_ET0);
        _mm_prefetch(reinterpret_cast<const char*>(written + kChainStripColumns - 1), _MM_HINT_ET0);
    }
}

// The state of a strip between runs of steps: the running sums and the slot of the rings the next step uses.
struct TStripState {
    TChainSums Sums[kChainRegisters];
    int64_t Slot = 0;
};

template <int kPasses, typename TLanes>
void ChainStepsAvx2(const TStripRows& rows, int64_t s, int64_t lead, int64_t from, int64_t to,
                    TStripState& state, uint32_t* ring, TLanes lanes)
{
    static_assert(kChainRegisters == 2);
    const int64_t ringStride = s * kChainStripColumns;
    // Copies the compiler can keep in registers through the loop.
    TChainSums low = state.Sums[0], high = state.Sums[1];
    int64_t slot = state.Slot;
    for (int64_t i = from; i < to; ++i) {
        PrefetchRows(rows, i, lead, kPasses == kChainLength);
        const uint32_t* entering = rows.Row(i + lead);
        const uint32_t* leaving = rows.Row(i + lead - s);
        uint32_t* cells = ring + slot * kChainStripColumns;
        uint32_t* out = kPasses == kChainLength ? rows.Out(i) : cells;  // unused before the last pass
        ChainStepAvx2<kPasses>(entering, leaving, cells, ringStride, out, low, lanes);
        ChainStepAvx2<kPasses>(entering + 8, leaving + 8, cells + 8, ringStride, out + 8, high, lanes);
        if (++slot == s) slot = 0;
    }
    state.Sums[0] = low;
    state.Sums[1] = high;
    state.Slot = slot;
}

// kChainStripColumns lines of c.H words side by side, with neighbours on both sides.
template <typename TLanes>
void ChainStripWith(const TColumnChain& c, const TChainStrip& strip, TLanes lanes, uint32_t* ring)
{
    const int64_t s = c.Size, lead = LeadOf(c);
    const TStripRows rows{strip, c.H};
    TStripState state;
    for (auto& sums : state.Sums)
        for (auto& pass : sums.Pass) pass = _mm256_setzero_si256();
    // The first pass's window before its first step: source rows lead - 4 s .. lead - 3 s - 1.
    for (int64_t r = lead - 4 * s; r < lead - 3 * s; ++r) {
        const uint32_t* p = rows.Row(r);
        for (int u = 0; u < kChainRegisters; ++u)
            state.Sums[u].Pass[0] = _mm256_add_epi32(state.Sums[u].Pass[0], Load8(p + 8 * u));
    }
    ChainStepsAvx2<1>(rows, s, lead, -3 * s, -2 * s, state, ring, lanes);
    ChainStepsAvx2<2>(rows, s, lead, -2 * s, -s, state, ring, lanes);
    ChainStepsAvx2<3>(rows, s, lead, -s, 0, state, ring, lanes);
    ChainStepsAvx2<4>(rows, s, lead, 0, c.H, state, ring, lanes);
}

__attribute__((always_inline)) inline void Transpose8x8(__m256i (&r)[8])
{
    __m256i t[8], u[8];
    for (int k = 0; k < 8; k += 2) {
        t[k] = _mm256_unpacklo_epi32(r[k], r[k + 1]);
        t[k + 1] = _mm256_unpackhi_epi32(r[k], r[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        u[k] = _mm256_unpacklo_epi64(t[k], t[k + 2]);
        u[k + 1] = _mm256_unpackhi_epi64(t[k], t[k + 2]);
        u[k + 2] = _mm256_unpacklo_epi64(t[k + 1], t[k + 3]);
        u[k + 3] = _mm256_unpackhi_epi64(t[k + 1], t[k + 3]);
    }
    for (int k = 0; k < 4; ++k) {
        r[k] = _mm256_permute2x128_si256(u[k], u[k + 4], 0x20);
        r[k + 4] = _mm256_permute2x128_si256(u[k], u[k + 4], 0x31);
    }
}

}  // namespace

void ColumnStripAvx2(const TColumnPass& p, const TSmallDivider& divider, int64_t c0)
{
    ColumnStripWith<static_cast<int>(kStripColumns / 8)>(p, divider, c0);
}

void WideColumnStripAvx2(const TColumnPass& p, const TSmallDivider& divider, int64_t c0)
{
    ColumnStripWith<static_cast<int>(kWideStripColumns / 8)>(p, divider, c0);
}

void ChainStripAvx2(const TColumnChain& c, const TChainStrip& strip, const TSmallDivider& divider,
                    uint32_t* ring)
{
    if (divider.Inverse != 0) {
        ChainStripWith(c, strip, TFloatLanes{_mm256_set1_ps(divider.Inverse)}, ring);
        return;
    }
    const TIntLanes lanes{_mm256_set1_epi32(static_cast<int>(divider.Magic)),
                          _mm_cvtsi32_si128(divider.Shift), _mm_cvtsi32_si128(divider.Shift - 32)};
    ChainStripWith(c, strip, lanes, ring);
}

void RowsToTileAvx2(const uint32_t* src, int64_t w, int64_t y0, uint32_t* tile)
{
    int64_t x = 0;
    for (; x + 8 <= w; x += 8) {
        const int64_t ahead = std::min(x + kTransposeAhead, w - 1);
        for (int64_t g = 0; g < kChainStripColumns; g += 8) {
            __m256i r[8];
            for (int k = 0; k < 8; ++k) {
                _mm_prefetch(reinterpret_cast<const char*>(src + (y0 + g + k) * w + ahead), _MM_HINT_T0);
                r[k] = Load8(src + (y0 + g + k) * w + x);
            }
            Transpose8x8(r);
            for (int k = 0; k < 8; ++k)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(tile + (x + k) * kTileStride + 1 + g), r[k]);
        }
    }
    for (; x < w; ++x)
        for (int64_t j = 0; j < kChainStripColumns; ++j)
            tile[x * kTileStride + 1 + j] = src[(y0 + j) * w + x];
    for (x = 0; x < w; ++x) {
        tile[x * kTileStride] = src[(y0 - 1) * w + x];
        tile[x * kTileStride + kTileStride - 1] = src[(y0 + kChainStripColumns) * w + x];
    }
}

void TileToRowsAvx2(const uint32_t* tile, int64_t w, int64_t y0, uint32_t* dst)
{
    int64_t x = 0;
    for (; x + 8 <= w; x += 8) {
        const int64_t ahead = std::min(x + kTransposeAhead, w - 1);
        for (int64_t g = 0; g < kChainStripColumns; g += 8) {
            __m256i r[8];
            for (int k = 0; k < 8; ++k) r[k] = Load8(tile + (x + k) * kChainStripColumns + g);
            Transpose8x8(r);
            for (int k = 0; k < 8; ++k) {
                _mm_prefetch(reinterpret_cast<const char*>(dst + (y0 + g + k) * w + ahead), _MM_HINT_ET0);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + (y0 + g + k) * w + x), r[k]);
            }
        }
    }
    for (; x < w; ++x)
        for (int64_t j = 0; j < kChainStripColumns; ++j)
            dst[(y0 + j) * w + x] = tile[x * kChainStripColumns + j];
}

// Without SSE4.1 there is no unsigned 32-bit maximum in a vector, and the plain loop goes word by word.
uint32_t LargestOfAvx2(const uint32_t* words, size_t from, size_t to)
{
    __m256i m = _mm256_setzero_si256();
    size_t i = from;
    for (; i + 8 <= to; i += 8) m = _mm256_max_epu32(m, Load8(words + i));
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), m);
    uint32_t largest = 0;
    for (; i < to; ++i) largest = std::max(largest, words[i]);
    for (const uint32_t lane : lanes) largest = std::max(largest, lane);
    return largest;
}

}  // namespace box_blur

#if defined(__clang__)
#pragma clang attribute pop
#endif

#endif
