#include "platform/CombineSpan.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/Blend.h"

#if defined(__x86_64__) && defined(__SSE2__)
#define SC_COMBINE_SPAN_X86 1
#include <immintrin.h>
#endif

// The vector forms follow MergeColor's and BlendColor's arithmetic exactly, with every branch turned into a
// lane select (the colour is the same for every pixel, the coverage and the pixel beneath vary):
//  - x / 255 for x below 2^16 (fa M / 255, a ba / 255, and BlendColor's rounded quotients) is
//    x 0x8081 / 2^23 exactly: a high-half multiply and a shift.
//  - MergeColor's 65536 / Ra is a correctly rounded float division, truncated: for Ra >= 3 the quotient sits
//    at least 1 / Ra >= 1 / 255 from the next integer while the rounding moves it by at most 2^-10, so the
//    truncation matches; Ra = 1 and 2 divide exactly.
//  - Per colour channel, bC = Bc ba >> 8 is the high half of (Bc << 8) ba, and (Fc - bC) a >> 8, the
//    arithmetic shift of a product that may be negative, is the signed high half of 2 (Fc - bC) x (a << 7),
//    both factors within 16 bits. s = that + bC always lies in 0..255; c = (s inv >> 8) & 255 needs only
//    bits 8..15 of s inv, i.e. of s (inv mod 2^16) in a 16-bit lane.
//  - BlendColor's F w + B (255 - w) + 127 stays below 2^16 in a 16-bit lane, and at w = 0 and w = 255 the
//    formula itself gives B and F, so the blend needs no select at all.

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

#if defined(SC_COMBINE_SPAN_X86)

// ---- SSE2: four pixels at a time ----

inline __m128i Div255(__m128i x)
{
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(-0x7F7F)), 7);
}

// A value below 65536 in each 32-bit lane, copied to the four 16-bit channel lanes of its pixel; first the
// pixels the low unpack holds, then those of the high one.
inline void Spread(__m128i v, __m128i& lo, __m128i& hi)
{
    const __m128i twice = _mm_or_si128(v, _mm_slli_epi32(v, 16));
    lo = _mm_unpacklo_epi32(twice, twice);
    hi = _mm_unpackhi_epi32(twice, twice);
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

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

// The merged colour channels of two pixels in 16-bit lanes, from Fc, Bc << 8 and the pixels' a << 7, ba and
// inv; the alpha lanes come out as junk.
inline __m128i MergeChannels(__m128i fc, __m128i bc8, __m128i a7, __m128i ba, __m128i inv)
{
    const __m128i bC = _mm_mulhi_epu16(bc8, ba);
    const __m128i s = _mm_add_epi16(_mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(fc, bC), 1), a7), bC);
    return _mm_srli_epi16(_mm_mullo_epi16(s, inv), 8);
}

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
        const __m128i t = Div255(_mm_mullo_epi16(a, ba));
        const __m128i ra = _mm_sub_epi32(_mm_add_epi32(ba, a), t);
        const __m128 raf = _mm_max_ps(_mm_cvtepi32_ps(ra), _mm_set1_ps(1.0f));
        const __m128i inv =
            _mm_and_si128(_mm_cvttps_epi32(_mm_div_ps(_mm_set1_ps(65536.0f), raf)), _mm_set1_epi32(0xFFFF));
        __m128i a7Lo, a7Hi, baLo, baHi, invLo, invHi;
        Spread(_mm_slli_epi32(a, 7), a7Lo, a7Hi);
        Spread(ba, baLo, baHi);
        Spread(inv, invLo, invHi);
        const __m128i lo = MergeChannels(k.Channels, _mm_unpacklo_epi8(zero, b), a7Lo, baLo, invLo);
        const __m128i hi = MergeChannels(k.Channels, _mm_unpackhi_epi8(zero, b), a7Hi, baHi, invHi);
        // Where the colour is kept (a = 255 or ba = 0), Ra equals a, so one alpha serves both outcomes.
        const __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(a, _mm_set1_epi32(255)), _mm_cmpeq_epi32(ba, zero));
        const __m128i colours = Select(keep, k.Rgb, _mm_packus_epi16(lo, hi));
        merged = _mm_or_si128(_mm_and_si128(colours, _mm_set1_epi32(0x00FFFFFF)), _mm_slli_epi32(ra, 24));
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

#define SC_AVX2 __attribute__((target("avx2")))

SC_AVX2 inline __m256i Div255(__m256i x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(-0x7F7F)), 7);
}

// The low two bytes of each 32-bit lane into the 16-bit channel lanes of its pixel, within each 128-bit half,
// which is how the byte unpacks and the final pack pair up: pixels 0, 1 (4, 5) into lo, 2, 3 (6, 7) into hi.
SC_AVX2 inline void Spread(__m256i v, __m256i& lo, __m256i& hi)
{
    const __m256i toLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5,  //
                                          0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i toHi = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13,  //
                                          8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    lo = _mm256_shuffle_epi8(v, toLo);
    hi = _mm256_shuffle_epi8(v, toHi);
}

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

SC_AVX2 inline __m256i MergeChannels(__m256i fc, __m256i bc8, __m256i a7, __m256i ba, __m256i inv)
{
    const __m256i bC = _mm256_mulhi_epu16(bc8, ba);
    const __m256i s =
        _mm256_add_epi16(_mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(fc, bC), 1), a7), bC);
    return _mm256_srli_epi16(_mm256_mullo_epi16(s, inv), 8);
}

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
        const __m256i t = Div255(_mm256_mullo_epi16(a, ba));
        const __m256i ra = _mm256_sub_epi32(_mm256_add_epi32(ba, a), t);
        const __m256 raf = _mm256_max_ps(_mm256_cvtepi32_ps(ra), _mm256_set1_ps(1.0f));
        // Only the low 16 bits of each lane are spread, which is inv mod 2^16.
        const __m256i inv = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_set1_ps(65536.0f), raf));
        __m256i a7Lo, a7Hi, baLo, baHi, invLo, invHi;
        Spread(_mm256_slli_epi32(a, 7), a7Lo, a7Hi);
        Spread(ba, baLo, baHi);
        Spread(inv, invLo, invHi);
        const __m256i lo = MergeChannels(k.Channels, _mm256_unpacklo_epi8(zero, b), a7Lo, baLo, invLo);
        const __m256i hi = MergeChannels(k.Channels, _mm256_unpackhi_epi8(zero, b), a7Hi, baHi, invHi);
        const __m256i keep =
            _mm256_or_si256(_mm256_cmpeq_epi32(a, _mm256_set1_epi32(255)), _mm256_cmpeq_epi32(ba, zero));
        const __m256i colours = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), k.Rgb, keep);
        merged = _mm256_or_si256(_mm256_and_si256(colours, _mm256_set1_epi32(0x00FFFFFF)),
                                 _mm256_slli_epi32(ra, 24));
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
SC_AVX2 size_t CombineAvx2Groups(TColor32* row, size_t count, TColor32 color, TCoverage coverage)
{
    const TColourAvx2 k(color);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(row + i);
        const __m256i b = _mm256_loadu_si256(p);
        const __m256i m = Load8(coverage, i);
        _mm256_storeu_si256(p, kMerge ? MergeEight<kOpaque>(k, b, m) : BlendEight(k, b, m));
    }
    return i;
}

template <typename TCoverage>
SC_AVX2 void CombineAvx2(TCombineMode mode, TColor32* row, size_t count, TColor32 color, TCoverage coverage)
{
    const bool opaque = (color >> 24) == 255;
    const size_t done = mode != TCombineMode::cmMerge
                            ? CombineAvx2Groups<false, false>(row, count, color, coverage)
                        : opaque ? CombineAvx2Groups<true, true>(row, count, color, coverage)
                                 : CombineAvx2Groups<true, false>(row, count, color, coverage);
    if constexpr (std::is_same_v<TCoverage, TPerPixel>)
        CombineSse2(mode, row + done, count - done, color, TPerPixel{coverage.Values + done});
    else
        CombineSse2(mode, row + done, count - done, color, coverage);
}

#undef SC_AVX2

#endif  // SC_COMBINE_SPAN_X86

TCombineSpanPath BestPath()
{
#if defined(SC_COMBINE_SPAN_X86)
    // The first call may come from a static initialiser, before the runtime has looked at the processor.
    static const TCombineSpanPath path = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? TCombineSpanPath::Avx2 : TCombineSpanPath::Sse2;
    }();
    return path;
#else
    return TCombineSpanPath::Scalar;
#endif
}

template <typename TCoverage>
void Combine(TCombineSpanPath path, TCombineMode mode, TColor32* row, size_t count, TColor32 color,
             TCoverage coverage)
{
    // A transparent colour leaves every pixel as it is, in either mode; the vector forms count on a colour
    // that is there.
    if ((color >> 24) == 0) return;
    if (!CombineSpanPathAvailable(path)) path = TCombineSpanPath::Scalar;
    switch (path) {
#if defined(SC_COMBINE_SPAN_X86)
        case TCombineSpanPath::Avx2:
            CombineAvx2(mode, row, count, color, coverage);
            return;
        case TCombineSpanPath::Sse2:
            CombineSse2(mode, row, count, color, coverage);
            return;
#endif
        default:
            CombineScalar(mode, row, count, color, coverage);
            return;
    }
}

}  // namespace

bool CombineSpanPathAvailable(TCombineSpanPath path)
{
    switch (path) {
        case TCombineSpanPath::Scalar:
            return true;
        case TCombineSpanPath::Sse2:
            return BestPath() != TCombineSpanPath::Scalar;
        case TCombineSpanPath::Avx2:
            return BestPath() == TCombineSpanPath::Avx2;
    }
    return false;
}

void CombineSpan(TCombineSpanPath path, TCombineMode mode, TColor32* row, size_t count, TColor32 color,
                 const uint8_t* coverage)
{
    Combine(path, mode, row, count, color, TPerPixel{coverage});
}

void CombineSpan(TCombineSpanPath path, TCombineMode mode, TColor32* row, size_t count, TColor32 color,
                 uint8_t coverage)
{
    Combine(path, mode, row, count, color, TConstant{coverage});
}

void CombineSpan(TCombineMode mode, TColor32* row, size_t count, TColor32 color, const uint8_t* coverage)
{
    // Fewer pixels than a vector holds: the scalar form, without the dispatch.
    if (count < 4)
        CombineScalar(mode, row, count, color, TPerPixel{coverage});
    else
        Combine(BestPath(), mode, row, count, color, TPerPixel{coverage});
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
    if (count < 4)
        CombineScalar(mode, row, count, color, TConstant{coverage});
    else
        Combine(BestPath(), mode, row, count, color, TConstant{coverage});
}
