#include "platform/CombineSpan.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/Blend.h"
#include "platform/BlendLanes.h"
#include "platform/VectorPaths.h"

// The vector forms follow the scalar arithmetic exactly through the lanes of platform/BlendLanes.h; here the
// colour is the same for every pixel, the coverage and the pixel beneath vary.

namespace {

// Coverage per pixel, or one for all; the vector loops read it through these.
struct TPerPixel {
    const uint8_t* Values;
    uint32_t At(size_t i) const { return Values[i]; }
};
struct TConstant {
    uint8_t Value;
    uint32_t At(size_t) const { return Value; }
};

template <typename TCoverage>
void CombineScalar(TCombineMode mode, TColor32* row, size_t count, TColor32 color, TCoverage coverage)
{
    if (mode == TCombineMode::cmMerge)
        for (size_t i = 0; i < count; ++i) row[i] = MergeColor(color, row[i], coverage.At(i));
    else
        for (size_t i = 0; i < count; ++i) row[i] = BlendColor(color, row[i], coverage.At(i));
}

#if defined(SC_BLEND_LANES)

using namespace blend_lanes;

// ---- SSE2: four pixels at a time ----

inline __m128i Load(TPerPixel c, size_t i)
{
    int32_t four;
    std::memcpy(&four, c.Values + i, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
}
inline __m128i Load(TConstant c, size_t)
{
    return _mm_set1_epi32(c.Value);
}

// What the colour contributes to every group of pixels.
struct TColourSse2 {
    explicit TColourSse2(TColor32 color)
        : Alpha(_mm_set1_epi32(static_cast<int>(color >> 24))),
          Rgb(_mm_set1_epi32(static_cast<int>(color & 0x00FFFFFFu))),
          Channels(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), _mm_setzero_si128()))
    {
    }
    __m128i Alpha, Rgb;
    __m128i Channels;  // the four channels in 16-bit lanes, for two pixels
};

// kOpaque: the colour's alpha is 255, so a = M, and a coverage of 0 leaves the pixel beneath as it is.
template <bool kOpaque>
inline __m128i MergeFour(const TColourSse2& k, __m128i b, __m128i m)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = kOpaque ? m : Div255(_mm_mullo_epi16(k.Alpha, m));
    const __m128i ba = _mm_srli_epi32(b, 24);
    __m128i merged;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(ba, zero)) == 0xFFFF) {
        // Onto transparent pixels the colour goes as it is, with the weighted alpha.
        merged = _mm_or_si128(k.Rgb, _mm_slli_epi32(a, 24));
    } else {
        merged = MergePixels(k.Channels, k.Channels, k.Rgb, b, a, ba);
    }
    return kOpaque ? Select(_mm_cmpeq_epi32(m, zero), b, merged) : merged;
}

inline __m128i BlendFour(const TColourSse2& k, __m128i b, __m128i m)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = Div255(_mm_add_epi32(_mm_mullo_epi16(k.Alpha, m), _mm_set1_epi32(127)));
    __m128i wLo, wHi;
    Spread(w, wLo, wHi);
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(127);
    auto blend = [&](__m128i bc, __m128i wc) {
        const __m128i sum = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(k.Channels, wc), _mm_mullo_epi16(bc, _mm_sub_epi16(full, wc))),
            half);
        return Div255(sum);
    };
    return _mm_packus_epi16(blend(_mm_unpacklo_epi8(b, zero), wLo), blend(_mm_unpackhi_epi8(b, zero), wHi));
}

template <bool kMerge, bool kOpaque, typename TCoverage>
size_t CombineSse2Groups(TColor32* row, size_t count, TColor32 color, TCoverage coverage)
{
    const TColourSse2 k(color);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(row + i);
        const __m128i b = _mm_loadu_si128(p);
        const __m128i m = Load(coverage, i);
        _mm_storeu_si128(p, kMerge ? MergeFour<kOpaque>(k, b, m) : BlendFour(k, b, m));
    }
    return i;
}

template <typename TCoverage>
void CombineSse2(TCombineMode mode, TColor32* row, size_t count, TColor32 color, TCoverage coverage)
{
    const bool opaque = (color >> 24) == 255;
    const size_t done = mode != TCombineMode::cmMerge
                            ? CombineSse2Groups<false, false>(row, count, color, coverage)
                        : opaque ? CombineSse2Groups<true, true>(row, count, color, coverage)
                                 : CombineSse2Groups<true, false>(row, count, color, coverage);
    if constexpr (std::is_same_v<TCoverage, TPerPixel>)
        CombineScalar(mode, row + done, count - done, color, TPerPixel{coverage.Values + done});
    else
        CombineScalar(mode, row + done, count - done, color, coverage);
}

// ---- AVX2: eight pixels at a time, the same steps ----

SC_AVX2 inline __m256i Load8(TPerPixel c, size_t i)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c.Values + i)));
}
SC_AVX2 inline __m256i Load8(TConstant c, size_t)
{
    return _mm256_set1_epi32(c.Value);
}

struct TColourAvx2 {
    SC_AVX2 explicit TColourAvx2(TColor32 color)
        : Alpha(_mm256_set1_epi32(static_cast<int>(color >> 24))),
          Rgb(_mm256_set1_epi32(static_cast<int>(color & 0x00FFFFFFu))),
          Channels(_mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(color)), _mm256_setzero_si256()))
    {
    }
    __m256i Alpha, Rgb;
    __m256i Channels;
};

template <bool kOpaque>
SC_AVX2 inline __m256i MergeEight(const TColourAvx2& k, __m256i b, __m256i m)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = kOpaque ? m : Div255(_mm256_mullo_epi16(k.Alpha, m));
    const __m256i ba = _mm256_srli_epi32(b, 24);
    __m256i merged;
    if (_mm256_testz_si256(b, _mm256_set1_epi32(static_cast<int>(0xFF000000u)))) {
        merged = _mm256_or_si256(k.Rgb, _mm256_slli_epi32(a, 24));
    } else {
        merged = MergePixels(k.Channels, k.Channels, k.Rgb, b, a, ba);
    }
    return kOpaque ? _mm256_blendv_epi8(merged, b, _mm256_cmpeq_epi32(m, zero)) : merged;
}

SC_AVX2 inline __m256i BlendEight(const TColourAvx2& k, __m256i b, __m256i m)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i w = Div255(_mm256_add_epi32(_mm256_mullo_epi16(k.Alpha, m), _mm256_set1_epi32(127)));
    __m256i wLo, wHi;
    Spread(w, wLo, wHi);
    const __m256i full = _mm256_set1_epi16(255), half = _mm256_set1_epi16(127);
    auto blend = [&](__m256i bc, __m256i wc) SC_AVX2 {
        const __m256i sum =
            _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(k.Channels, wc),
                                              _mm256_mullo_epi16(bc, _mm256_sub_epi16(full, wc))),
                             half);
        return Div255(sum);
    };
    return _mm256_packus_epi16(blend(_mm256_unpacklo_epi8(b, zero), wLo),
                               blend(_mm256_unpackhi_epi8(b, zero), wHi));
}

template <bool kMerge, bool kOpaque, typename TCoverage>
SC_AVX2 size_t CombineAvx2Groups(TColor32* row, size_t count, const TColourAvx2& k, TCoverage coverage)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(row + i);
        const __m256i b = _mm256_loadu_si256(p);
        const __m256i m = Load8(coverage, i);
        _mm256_storeu_si256(p, kMerge ? MergeEight<kOpaque>(k, b, m) : BlendEight(k, b, m));
    }
    return i;
}

// The coverage of the last count (< 8) pixels, read without reaching past them.
SC_AVX2 inline __m256i LoadTail(TPerPixel c, size_t i, size_t count)
{
    uint64_t bytes = 0;
    for (size_t k = 0; k < count; ++k) bytes |= uint64_t{c.Values[i + k]} << (8 * k);
    return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(bytes)));
}
SC_AVX2 inline __m256i LoadTail(TConstant c, size_t, size_t)
{
    return _mm256_set1_epi32(c.Value);
}

// The last count (< 8) pixels of a run, as one group whose lanes beyond them are neither read nor written:
// the end of a short run costs one step instead of a pixel at a time.
template <bool kMerge, bool kOpaque, typename TCoverage>
SC_AVX2 void CombineAvx2Tail(TColor32* row, size_t i, size_t count, const TColourAvx2& k, TCoverage coverage)
{
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    int* p = reinterpret_cast<int*>(row + i);
    const __m256i b = _mm256_maskload_epi32(p, mask);
    const __m256i m = LoadTail(coverage, i, count);
    _mm256_maskstore_epi32(p, mask, kMerge ? MergeEight<kOpaque>(k, b, m) : BlendEight(k, b, m));
}

template <bool kMerge, bool kOpaque, typename TCoverage>
SC_AVX2 void CombineAvx2Run(TColor32* row, size_t count, TColor32 color, TCoverage coverage)
{
    const TColourAvx2 k(color);
    const size_t done = CombineAvx2Groups<kMerge, kOpaque>(row, count, k, coverage);
    if (done < count) CombineAvx2Tail<kMerge, kOpaque>(row, done, count - done, k, coverage);
}

template <typename TCoverage>
SC_AVX2 void CombineAvx2(TCombineMode mode, TColor32* row, size_t count, TColor32 color, TCoverage coverage)
{
    const bool opaque = (color >> 24) == 255;
    if (mode != TCombineMode::cmMerge)
        CombineAvx2Run<false, false>(row, count, color, coverage);
    else if (opaque)
        CombineAvx2Run<true, true>(row, count, color, coverage);
    else
        CombineAvx2Run<true, false>(row, count, color, coverage);
}

#endif  // SC_BLEND_LANES

TVectorPath BestPath()
{
#if defined(SC_BLEND_LANES)
    return BestVectorPath(TVectorPath::Avx2);
#else
    return TVectorPath::Scalar;
#endif
}

// On a path the processor runs.
template <typename TCoverage>
void CombineOn(TVectorPath path, TCombineMode mode, TColor32* row, size_t count, TColor32 color,
               TCoverage coverage)
{
    // A transparent colour leaves every pixel as it is, in either mode; the vector forms count on a colour
    // that is there.
    if ((color >> 24) == 0) return;
    switch (path) {
#if defined(SC_BLEND_LANES)
        case TVectorPath::Avx512:  // the widest form is AVX2
        case TVectorPath::Avx2:
            CombineAvx2(mode, row, count, color, coverage);
            return;
        case TVectorPath::Sse2:
            CombineSse2(mode, row, count, color, coverage);
            return;
#endif
        default:
            CombineScalar(mode, row, count, color, coverage);
            return;
    }
}

TVectorPath AvailableOrScalar(TVectorPath path)
{
    return VectorPathAvailable(path) ? path : TVectorPath::Scalar;
}

}  // namespace

void CombineSpan(TVectorPath path, TCombineMode mode, TColor32* row, size_t count, TColor32 color,
                 const uint8_t* coverage)
{
    CombineOn(AvailableOrScalar(path), mode, row, count, color, TPerPixel{coverage});
}

void CombineSpan(TVectorPath path, TCombineMode mode, TColor32* row, size_t count, TColor32 color,
                 uint8_t coverage)
{
    CombineOn(AvailableOrScalar(path), mode, row, count, color, TConstant{coverage});
}

void CombineSpan(TCombineMode mode, TColor32* row, size_t count, TColor32 color, const uint8_t* coverage)
{
    CombineOn(BestPath(), mode, row, count, color, TPerPixel{coverage});
}

void CombineSpan(TCombineMode mode, TColor32* row, size_t count, TColor32 color, uint8_t coverage)
{
    // Both modes put an opaque colour at full coverage in place as it is, and a transparent one changes
    // nothing.
    const uint32_t alpha = color >> 24;
    if (coverage == 255 && alpha == 255) {
        std::fill(row, row + count, color);
        return;
    }
    if (alpha == 0) return;
    CombineOn(BestPath(), mode, row, count, color, TConstant{coverage});
}
