#include "platform/MergeRow.h"

#include "platform/Blend.h"
#include "platform/BlendLanes.h"

// The vector forms follow MergeColor's arithmetic exactly through the lanes of platform/BlendLanes.h.

namespace {

void MergeScalar(TColor32* top, const TColor32* under, size_t count, uint32_t m)
{
    for (size_t i = 0; i < count; ++i) {
        const TColor32 f = top[i];
        // Opaque shape pixels are the common case and stay as they are.
        if ((f >> 24) == 255 && m == 255) continue;
        top[i] = MergeColor(f, under[i], m);
    }
}

#if defined(SC_BLEND_LANES)

using namespace blend_lanes;

// ---- SSE2: four pixels at a time ----

// The master alpha's special values, each its own loop: at 255 a = fa and opaque top pixels stay as they are;
// at 0 an opaque top pixel gives way to the one under it, as a transparent one always does.
enum class TMaster { Opaque, Clear, Other };

template <TMaster kMaster>
inline __m128i MergeFour(__m128i f, __m128i b, __m128i m)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i fa = _mm_srli_epi32(f, 24);
    const __m128i ba = _mm_srli_epi32(b, 24);
    // Both factors of each product sit in the low half of a 32-bit lane and the product stays below 2^16.
    const __m128i a = kMaster == TMaster::Opaque ? fa : Div255(_mm_mullo_epi16(fa, m));
    const __m128i merged = MergePixels(_mm_unpacklo_epi8(f, zero), _mm_unpackhi_epi8(f, zero), f, b, a, ba);
    __m128i takeUnder = _mm_cmpeq_epi32(fa, zero);
    if (kMaster == TMaster::Clear)
        takeUnder = _mm_or_si128(takeUnder, _mm_cmpeq_epi32(fa, _mm_set1_epi32(255)));
    return Select(takeUnder, b, merged);
}

template <TMaster kMaster>
size_t MergeSse2Groups(TColor32* top, const TColor32* under, size_t count, uint32_t m)
{
    const __m128i mv = _mm_set1_epi32(static_cast<int>(m));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        // A run of opaque shape is left untouched, unwritten too.
        if (kMaster == TMaster::Opaque &&
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(f, alpha), alpha)) == 0xFFFF)
            continue;
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        // Nothing under (the clear margin around a shadow): each pixel stays, a clear one becomes the clear
        // word under it.
        if (kMaster == TMaster::Opaque &&
            _mm_movemask_epi8(_mm_cmpeq_epi32(b, _mm_setzero_si128())) == 0xFFFF) {
            const __m128i clearTop = _mm_cmpeq_epi32(_mm_and_si128(f, alpha), _mm_setzero_si128());
            _mm_storeu_si128(reinterpret_cast<__m128i*>(top + i), _mm_andnot_si128(clearTop, f));
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(top + i), MergeFour<kMaster>(f, b, mv));
    }
    return i;
}

void MergeSse2(TColor32* top, const TColor32* under, size_t count, uint32_t m)
{
    const size_t done = m == 255 ? MergeSse2Groups<TMaster::Opaque>(top, under, count, m)
                        : m == 0 ? MergeSse2Groups<TMaster::Clear>(top, under, count, m)
                                 : MergeSse2Groups<TMaster::Other>(top, under, count, m);
    MergeScalar(top + done, under + done, count - done, m);
}

// ---- AVX2: eight pixels at a time, the same steps ----

template <TMaster kMaster>
SC_AVX2 inline __m256i MergeEight(__m256i f, __m256i b, __m256i m)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i fa = _mm256_srli_epi32(f, 24);
    const __m256i ba = _mm256_srli_epi32(b, 24);
    const __m256i a = kMaster == TMaster::Opaque ? fa : Div255(_mm256_mullo_epi16(fa, m));
    const __m256i merged =
        MergePixels(_mm256_unpacklo_epi8(f, zero), _mm256_unpackhi_epi8(f, zero), f, b, a, ba);
    __m256i takeUnder = _mm256_cmpeq_epi32(fa, zero);
    if (kMaster == TMaster::Clear)
        takeUnder = _mm256_or_si256(takeUnder, _mm256_cmpeq_epi32(fa, _mm256_set1_epi32(255)));
    return _mm256_blendv_epi8(merged, b, takeUnder);
}

template <TMaster kMaster>
SC_AVX2 size_t MergeAvx2Groups(TColor32* top, const TColor32* under, size_t count, uint32_t m)
{
    const __m256i mv = _mm256_set1_epi32(static_cast<int>(m));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        if (kMaster == TMaster::Opaque && _mm256_testc_si256(f, alpha)) continue;
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
        if (kMaster == TMaster::Opaque && _mm256_testz_si256(b, b)) {
            const __m256i clearTop = _mm256_cmpeq_epi32(_mm256_and_si256(f, alpha), _mm256_setzero_si256());
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(top + i), _mm256_andnot_si256(clearTop, f));
            continue;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(top + i), MergeEight<kMaster>(f, b, mv));
    }
    return i;
}

SC_AVX2 void MergeAvx2(TColor32* top, const TColor32* under, size_t count, uint32_t m)
{
    const size_t done = m == 255 ? MergeAvx2Groups<TMaster::Opaque>(top, under, count, m)
                        : m == 0 ? MergeAvx2Groups<TMaster::Clear>(top, under, count, m)
                                 : MergeAvx2Groups<TMaster::Other>(top, under, count, m);
    MergeSse2(top + done, under + done, count - done, m);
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

}  // namespace

void MergeRowUnder(TVectorPath path, TColor32* top, const TColor32* under, size_t count, uint8_t masterAlpha)
{
    if (!VectorPathAvailable(path)) path = TVectorPath::Scalar;
    switch (path) {
#if defined(SC_BLEND_LANES)
        case TVectorPath::Avx512:  // the widest form is AVX2
        case TVectorPath::Avx2:
            MergeAvx2(top, under, count, masterAlpha);
            return;
        case TVectorPath::Sse2:
            MergeSse2(top, under, count, masterAlpha);
            return;
#endif
        default:
            MergeScalar(top, under, count, masterAlpha);
            return;
    }
}

void MergeRowUnder(TColor32* top, const TColor32* under, size_t count, uint8_t masterAlpha)
{
    MergeRowUnder(BestPath(), top, under, count, masterAlpha);
}
