#pragma once
// The lane arithmetic shared by the vector forms of MergeColor (platform/MergeRow: a row under a row) and of
// MergeColor and BlendColor over one colour (platform/CombineSpan). They follow the scalar arithmetic
// exactly, with every branch turned into a lane select:
//  - x / 255 for x below 2^16 (fa M / 255, a ba / 255, and BlendColor's rounded quotients) is
//    x 0x8081 / 2^23 exactly: a high-half multiply and a shift.
//  - MergeColor's 65536 / Ra is a correctly rounded float division, truncated: for Ra >= 3 the quotient sits
//    at least 1 / Ra >= 1 / 255 from the next integer while the rounding moves it by at most 2^-10, so the
//    truncation matches; Ra = 1 and 2 divide exactly.
//  - Per colour channel, bC = Bc ba >> 8 is the high half of (Bc << 8) ba, and (Fc - bC) a >> 8, the
//    arithmetic shift of a product that may be negative, is the signed high half of 2 (Fc - bC) x (a << 7),
//    both factors within 16 bits. s = that + bC always lies in 0..255; c = (s inv >> 8) & 255 needs only
//    bits 8..15 of s inv, i.e. of s (inv mod 2^16) in a 16-bit lane, which also makes inv = 65536 (Ra = 1)
//    give 0, as the full product would.
//  - BlendColor's F w + B (255 - w) + 127 stays below 2^16 in a 16-bit lane, and at w = 0 and w = 255 the
//    formula itself gives B and F, so the blend needs no select at all.
// Only for x86-64 builds; the AVX2 forms are compiled for AVX2 and called only where the processor has it.

#if defined(__x86_64__) && defined(__SSE2__)
#define SC_BLEND_LANES 1
#include <immintrin.h>

#define SC_AVX2 __attribute__((target("avx2")))

namespace blend_lanes {

// ---- SSE2: four pixels at a time ----

// x / 255 for x below 2^16, in 16-bit or 32-bit lanes (the high halves of the latter stay 0); -0x7F7F is
// 0x8081 as a signed 16-bit constant.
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

// The merged colour channels of two pixels in 16-bit lanes, from Fc, Bc << 8 and the pixels' a << 7, ba and
// inv; the alpha lanes come out as junk.
inline __m128i MergeChannels(__m128i fc, __m128i bc8, __m128i a7, __m128i ba, __m128i inv)
{
    const __m128i bC = _mm_mulhi_epu16(bc8, ba);
    const __m128i s = _mm_add_epi16(_mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(fc, bC), 1), a7), bC);
    return _mm_srli_epi16(_mm_mullo_epi16(s, inv), 8);
}

// MergeColor of four pixels beneath b, given the top's weighted alpha a, the alpha beneath ba (both in 32-bit
// lanes), the top's channels in 16-bit lanes (fcLo for pixels 0 and 1, fcHi for 2 and 3) and its colour as
// pixels: Ra = a + ba - a ba / 255 as alpha, over the merged colour, or the top colour where it is kept
// (a = 255 or ba = 0, where Ra equals a, so one alpha serves both outcomes). Ra = 0 (nothing on either side)
// gives the top colour with alpha 0.
inline __m128i MergePixels(__m128i fcLo, __m128i fcHi, __m128i top, __m128i b, __m128i a, __m128i ba)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = Div255(_mm_mullo_epi16(a, ba));
    const __m128i ra = _mm_sub_epi32(_mm_add_epi32(ba, a), t);
    const __m128 raf = _mm_max_ps(_mm_cvtepi32_ps(ra), _mm_set1_ps(1.0f));
    const __m128i inv =
        _mm_and_si128(_mm_cvttps_epi32(_mm_div_ps(_mm_set1_ps(65536.0f), raf)), _mm_set1_epi32(0xFFFF));
    __m128i a7Lo, a7Hi, baLo, baHi, invLo, invHi;
    Spread(_mm_slli_epi32(a, 7), a7Lo, a7Hi);
    Spread(ba, baLo, baHi);
    Spread(inv, invLo, invHi);
    const __m128i lo = MergeChannels(fcLo, _mm_unpacklo_epi8(zero, b), a7Lo, baLo, invLo);
    const __m128i hi = MergeChannels(fcHi, _mm_unpackhi_epi8(zero, b), a7Hi, baHi, invHi);
    const __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(a, _mm_set1_epi32(255)), _mm_cmpeq_epi32(ba, zero));
    const __m128i colours = Select(keep, top, _mm_packus_epi16(lo, hi));
    return _mm_or_si128(_mm_and_si128(colours, _mm_set1_epi32(0x00FFFFFF)), _mm_slli_epi32(ra, 24));
}

// ---- AVX2: eight pixels at a time, the same steps ----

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

SC_AVX2 inline __m256i MergeChannels(__m256i fc, __m256i bc8, __m256i a7, __m256i ba, __m256i inv)
{
    const __m256i bC = _mm256_mulhi_epu16(bc8, ba);
    const __m256i s =
        _mm256_add_epi16(_mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(fc, bC), 1), a7), bC);
    return _mm256_srli_epi16(_mm256_mullo_epi16(s, inv), 8);
}

SC_AVX2 inline __m256i MergePixels(__m256i fcLo, __m256i fcHi, __m256i top, __m256i b, __m256i a, __m256i ba)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i t = Div255(_mm256_mullo_epi16(a, ba));
    const __m256i ra = _mm256_sub_epi32(_mm256_add_epi32(ba, a), t);
    const __m256 raf = _mm256_max_ps(_mm256_cvtepi32_ps(ra), _mm256_set1_ps(1.0f));
    // Only the low 16 bits of each lane are spread, which is inv mod 2^16.
    const __m256i inv = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_set1_ps(65536.0f), raf));
    __m256i a7Lo, a7Hi, baLo, baHi, invLo, invHi;
    Spread(_mm256_slli_epi32(a, 7), a7Lo, a7Hi);
    Spread(ba, baLo, baHi);
    Spread(inv, invLo, invHi);
    const __m256i lo = MergeChannels(fcLo, _mm256_unpacklo_epi8(zero, b), a7Lo, baLo, invLo);
    const __m256i hi = MergeChannels(fcHi, _mm256_unpackhi_epi8(zero, b), a7Hi, baHi, invHi);
    const __m256i keep =
        _mm256_or_si256(_mm256_cmpeq_epi32(a, _mm256_set1_epi32(255)), _mm256_cmpeq_epi32(ba, zero));
    const __m256i colours = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), top, keep);
    return _mm256_or_si256(_mm256_and_si256(colours, _mm256_set1_epi32(0x00FFFFFF)),
                           _mm256_slli_epi32(ra, 24));
}

}  // namespace blend_lanes

#endif
