// The box blur's chain and tile turns in 512-bit registers: a strip's sixteen lanes in one register, the same
// operations lane by lane on the same rings as the 256-bit forms, so the same bits, for half the
// instructions.

#include "imaging/BoxBlurKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#include <algorithm>

// Everything below is built for AVX-512F; what the headers above define stays plain (see BoxBlurAvx2.cpp).
// Clang takes no target pragma; it applies the same attribute to every function up to the pop at the end.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC target("avx512f")
#endif

// GCC 12's 512-bit intrinsics start from an undefined register it then reports as maybe uninitialized.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace box_blur {
namespace {

struct TIntLanes16 {
    __m512i Magic;
    __m128i Shift, OddShift;
};

struct TFloatLanes16 {
    __m512 Inverse;
};

__attribute__((always_inline)) inline __m512i DivideLanes16(__m512i n, TIntLanes16 d)
{
    const __m512i even = _mm512_srl_epi64(_mm512_mul_epu32(n, d.Magic), d.Shift);
    const __m512i odd = _mm512_srl_epi64(_mm512_mul_epu32(_mm512_srli_epi64(n, 32), d.Magic), d.OddShift);
    return _mm512_mask_blend_epi32(0xAAAA, even, odd);
}

__attribute__((always_inline)) inline __m512i DivideLanes16(__m512i n, TFloatLanes16 d)
{
    return _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(n), d.Inverse));
}

template <typename TLanes>
__attribute__((always_inline)) inline __m512i RingPassAvx512(uint32_t* cell, __m512i v, __m512i& sum,
                                                             TLanes lanes)
{
    const __m512i old = _mm512_loadu_si512(cell);
    _mm512_storeu_si512(cell, v);
    sum = _mm512_sub_epi32(_mm512_add_epi32(sum, v), old);
    return DivideLanes16(sum, lanes);
}

struct alignas(64) TChainSums16 {
    __m512i Pass[kChainLength];
};

template <int kPasses, typename TLanes>
void ChainStepsAvx512(const TStripRows& rows, int64_t s, int64_t lead, int64_t from, int64_t to,
                      TChainSums16& sums, int64_t& slot, uint32_t* ring, TLanes lanes)
{
    static_assert(kChainStripColumns == 16);
    const int64_t ringStride = s * kChainStripColumns;
    const int64_t stride = rows.Strip.SrcStride, outStride = rows.Strip.DstStride;
    const bool farApart = stride > kTileStride;
    __m512i sum[kChainLength];
    for (int t = 0; t < kChainLength; ++t) sum[t] = sums.Pass[t];
    for (int64_t i = from; i < to;) {
        // A run of steps in which neither the row that enters nor the one that leaves crosses an end of the
        // lines, so that both move on by a stride.
        int64_t stop = to;
        for (const int64_t end : {int64_t{0}, rows.H}) {
            if (i + lead < end) stop = std::min(stop, end - lead);
            if (i + lead - s < end) stop = std::min(stop, end - lead + s);
        }
        const uint32_t* const entering = rows.Row(i + lead);
        const uint32_t* const leaving = rows.Row(i + lead - s);
        uint32_t* const out = kPasses == kChainLength ? rows.Out(i) : ring;
        // Addresses for the prefetches as plain numbers: near the ends they point past the plane, where a
        // prefetch does nothing.
        const auto ahead = reinterpret_cast<uintptr_t>(entering) + uintptr_t(kColumnAhead * stride * 4);
        const auto written = reinterpret_cast<uintptr_t>(out) + uintptr_t(kColumnAhead * outStride * 4);
        for (int64_t k = 0, n = stop - i; k < n; ++k) {
            if (farApart) {
                _mm_prefetch(reinterpret_cast<const char*>(ahead + uintptr_t(k * stride * 4)), _MM_HINT_T0);
                if (kPasses == kChainLength)
                    _mm_prefetch(reinterpret_cast<const char*>(written + uintptr_t(k * outStride * 4)),
                                 _MM_HINT_ET0);
            }
            uint32_t* cells = ring + slot * kChainStripColumns;
            sum[0] = _mm512_sub_epi32(_mm512_add_epi32(sum[0], _mm512_loadu_si512(entering + k * stride)),
                                      _mm512_loadu_si512(leaving + k * stride));
            __m512i v = DivideLanes16(sum[0], lanes);
            if constexpr (kPasses > 1) v = RingPassAvx512(cells, v, sum[1], lanes);
            if constexpr (kPasses > 2) v = RingPassAvx512(cells + ringStride, v, sum[2], lanes);
            if constexpr (kPasses > 3) v = RingPassAvx512(cells + 2 * ringStride, v, sum[3], lanes);
            if constexpr (kPasses == kChainLength) {
                _mm512_storeu_si512(out + k * outStride, v);
            } else {
                _mm512_storeu_si512(cells + (kPasses - 1) * ringStride, v);
                sum[kPasses] = _mm512_add_epi32(sum[kPasses], v);
            }
            if (++slot == s) slot = 0;
        }
        i = stop;
    }
    for (int t = 0; t < kChainLength; ++t) sums.Pass[t] = sum[t];
}

template <typename TLanes>
void ChainStrip512With(const TColumnChain& c, const TChainStrip& strip, TLanes lanes, uint32_t* ring)
{
    const int64_t s = c.Size, lead = LeadOf(c);
    const TStripRows rows{strip, c.H};
    TChainSums16 sums;
    for (auto& pass : sums.Pass) pass = _mm512_setzero_si512();
    for (int64_t r = lead - 4 * s; r < lead - 3 * s; ++r)
        sums.Pass[0] = _mm512_add_epi32(sums.Pass[0], _mm512_loadu_si512(rows.Row(r)));
    int64_t slot = 0;
    ChainStepsAvx512<1>(rows, s, lead, -3 * s, -2 * s, sums, slot, ring, lanes);
    ChainStepsAvx512<2>(rows, s, lead, -2 * s, -s, sums, slot, ring, lanes);
    ChainStepsAvx512<3>(rows, s, lead, -s, 0, sums, slot, ring, lanes);
    ChainStepsAvx512<4>(rows, s, lead, 0, c.H, sums, slot, ring, lanes);
}

// The same two turns sixteen by sixteen in 512-bit registers: a third fewer shuffles and half the loads and
// stores.
__attribute__((always_inline)) inline void Transpose16x16(__m512i (&r)[16])
{
    __m512i t[16];
    for (int k = 0; k < 16; k += 2) {
        t[k] = _mm512_unpacklo_epi32(r[k], r[k + 1]);
        t[k + 1] = _mm512_unpackhi_epi32(r[k], r[k + 1]);
    }
    // Then r[4 q + m], 128-bit lane L: rows 4 q .. 4 q + 3 of column 4 L + m.
    for (int k = 0; k < 16; k += 4) {
        r[k] = _mm512_unpacklo_epi64(t[k], t[k + 2]);
        r[k + 1] = _mm512_unpackhi_epi64(t[k], t[k + 2]);
        r[k + 2] = _mm512_unpacklo_epi64(t[k + 1], t[k + 3]);
        r[k + 3] = _mm512_unpackhi_epi64(t[k + 1], t[k + 3]);
    }
    for (int m = 0; m < 4; ++m) {
        const __m512i lowHalves = _mm512_shuffle_i32x4(r[m], r[4 + m], 0x44);
        const __m512i highHalves = _mm512_shuffle_i32x4(r[m], r[4 + m], 0xEE);
        const __m512i lowHalves2 = _mm512_shuffle_i32x4(r[8 + m], r[12 + m], 0x44);
        const __m512i highHalves2 = _mm512_shuffle_i32x4(r[8 + m], r[12 + m], 0xEE);
        t[m] = _mm512_shuffle_i32x4(lowHalves, lowHalves2, 0x88);
        t[4 + m] = _mm512_shuffle_i32x4(lowHalves, lowHalves2, 0xDD);
        t[8 + m] = _mm512_shuffle_i32x4(highHalves, highHalves2, 0x88);
        t[12 + m] = _mm512_shuffle_i32x4(highHalves, highHalves2, 0xDD);
    }
    for (int k = 0; k < 16; ++k) r[k] = t[k];
}

}  // namespace

void ChainStripAvx512(const TColumnChain& c, const TChainStrip& strip, const TSmallDivider& divider,
                      uint32_t* ring)
{
    if (divider.Inverse != 0) {
        ChainStrip512With(c, strip, TFloatLanes16{_mm512_set1_ps(divider.Inverse)}, ring);
        return;
    }
    const TIntLanes16 lanes{_mm512_set1_epi32(static_cast<int>(divider.Magic)),
                            _mm_cvtsi32_si128(divider.Shift), _mm_cvtsi32_si128(divider.Shift - 32)};
    ChainStrip512With(c, strip, lanes, ring);
}

void RowsToTileAvx512(const uint32_t* src, int64_t w, int64_t y0, uint32_t* tile)
{
    static_assert(kChainStripColumns == 16);
    int64_t x = 0;
    for (; x + 16 <= w; x += 16) {
        const int64_t ahead = std::min(x + kTransposeAhead, w - 1);
        __m512i r[16];
        for (int k = 0; k < 16; ++k) {
            _mm_prefetch(reinterpret_cast<const char*>(src + (y0 + k) * w + ahead), _MM_HINT_T0);
            r[k] = _mm512_loadu_si512(src + (y0 + k) * w + x);
        }
        Transpose16x16(r);
        for (int k = 0; k < 16; ++k) _mm512_storeu_si512(tile + (x + k) * kTileStride + 1, r[k]);
    }
    for (; x < w; ++x)
        for (int64_t j = 0; j < kChainStripColumns; ++j)
            tile[x * kTileStride + 1 + j] = src[(y0 + j) * w + x];
    for (x = 0; x < w; ++x) {
        tile[x * kTileStride] = src[(y0 - 1) * w + x];
        tile[x * kTileStride + kTileStride - 1] = src[(y0 + kChainStripColumns) * w + x];
    }
}

void TileToRowsAvx512(const uint32_t* tile, int64_t w, int64_t y0, uint32_t* dst)
{
    int64_t x = 0;
    for (; x + 16 <= w; x += 16) {
        const int64_t ahead = std::min(x + kTransposeAhead, w - 1);
        __m512i r[16];
        for (int k = 0; k < 16; ++k) r[k] = _mm512_loadu_si512(tile + (x + k) * kChainStripColumns);
        Transpose16x16(r);
        for (int k = 0; k < 16; ++k) {
            _mm_prefetch(reinterpret_cast<const char*>(dst + (y0 + k) * w + ahead), _MM_HINT_ET0);
            _mm512_storeu_si512(dst + (y0 + k) * w + x, r[k]);
        }
    }
    for (; x < w; ++x)
        for (int64_t j = 0; j < kChainStripColumns; ++j)
            dst[(y0 + j) * w + x] = tile[x * kChainStripColumns + j];
}

}  // namespace box_blur

#if defined(__clang__)
#pragma clang attribute pop
#endif

#endif
