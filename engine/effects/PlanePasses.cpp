#include "engine/effects/PlanePasses.h"

#include <algorithm>
#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "imaging/dtpUtil.h"
#include "platform/KernelChunks.h"
#include "platform/MergeRow.h"
#include "platform/ThreadPool.h"

namespace {

// The words AlphaToPlane gives each alpha, taken from AlphaToPlane itself so that its rounding holds here.
std::array<TColor32, 256> PlaneWords(float factor)
{
    TBitmap32 ramp(256, 1);
    for (int alpha = 0; alpha < 256; ++alpha) ramp.Pixel(alpha, 0) = static_cast<TColor32>(alpha) << 24;
    AlphaToPlane(&ramp, factor);
    std::array<TColor32, 256> words{};
    std::copy_n(ramp.Bits(), 256, words.begin());
    return words;
}

inline TColor32 PlaneWordToColor(TColor32 word, TColor32 rgb)
{
    return word > 255 ? ((std::min<TColor32>(word, 65280) >> 8) << 24) | rgb : word;
}

// PlaneWordToColor over count words. The branch per word kept the compiler from using vector registers;
// four words at a time it runs at memory speed: min(word, 65280) >> 8 is min(word >> 8, 255), and word >> 8
// stays below 2^24, where the signed compares of SSE2 hold.
void ColorPlaneWords(TColor32* words, size_t count, TColor32 rgb)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
    const __m128i colour = _mm_set1_epi32(static_cast<int>(rgb));
    for (; i + 4 <= count; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(words + i);
        const __m128i word = _mm_loadu_si128(at);
        const __m128i high = _mm_srli_epi32(word, 8);
        const __m128i isColour = _mm_cmpgt_epi32(high, zero);
        const __m128i over = _mm_cmpgt_epi32(high, opaque);
        const __m128i alpha = _mm_or_si128(_mm_and_si128(over, opaque), _mm_andnot_si128(over, high));
        const __m128i coloured = _mm_or_si128(_mm_slli_epi32(alpha, 24), colour);
        _mm_storeu_si128(at,
                         _mm_or_si128(_mm_and_si128(isColour, coloured), _mm_andnot_si128(isColour, word)));
    }
#endif
    for (; i < count; ++i) words[i] = PlaneWordToColor(words[i], rgb);
}

// out[i] = words[alpha of in[i]] over count pixels. Most of a shape's picture is clear around it or opaque
// inside it, so four pixels of one of those alphas take their word at once rather than one lookup each.
void AlphaWords(const TColor32* in, TColor32* out, size_t count, const std::array<TColor32, 256>& words)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i clear = _mm_set1_epi32(static_cast<int>(words[0]));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(words[255]));
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        const __m128i alpha =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), alphaBits);
        auto* at = reinterpret_cast<__m128i*>(out + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) {
            _mm_storeu_si128(at, clear);
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaBits)) == 0xFFFF) {
            _mm_storeu_si128(at, opaque);
        } else {
            for (size_t k = i; k < i + 4; ++k) out[k] = words[in[k] >> 24];
        }
    }
#endif
    for (; i < count; ++i) out[i] = words[in[i] >> 24];
}

void ForChunks(int64_t n, const std::function<void(size_t begin, size_t end)>& body)
{
    TThreadPool& pool = SharedThreadPool();
    pool.ParallelFor(static_cast<size_t>(n), body, ChunksForWords(pool, n));
}

// Buffers up to this many pixels (16 MB) stay with their thread: the cache of a shape seen whole in a
// 1600 x 1000 view fits, while an export's far larger ones are let go.
constexpr int64_t kKeptScratchPixels = int64_t{4} << 20;

}  // namespace

void AlphaToShiftedPlane(const TBitmap32& source, TBitmap32& plane, float factor, int64_t shift)
{
    if (&plane != &source) {
        const int w = source.Width(), h = source.Height();
        // A plane that must grow takes a sixteenth more room, so that a slider widening the effect's margins
        // step by step refills one buffer instead of faulting in a fresh one every step.
        const int roomy = h + h / 16 + 1;
        if (source.PixelCount() > plane.PixelCapacity() && int64_t{w} * roomy <= TBitmap32::kMaxPixels)
            plane.SetSizeForOverwrite(w, roomy);
        plane.SetSizeForOverwrite(w, h);
    }
    const int64_t n = source.PixelCount();
    // ShiftPixels leaves a buffer alone when asked to move it farther than its length.
    if (shift > n || -shift > n) shift = 0;
    const std::array<TColor32, 256> words = PlaneWords(factor);
    const TColor32* src = source.Bits();
    TColor32* dst = plane.Bits();
    ForChunks(n, [&](size_t begin, size_t end) {
        const int64_t b = static_cast<int64_t>(begin), e = static_cast<int64_t>(end);
        // Destination words whose source lies inside the buffer: [lo, hi).
        const int64_t lo = std::clamp(shift, b, e), hi = std::clamp(n + shift, b, e);
        std::fill(dst + b, dst + lo, TColor32{0});
        AlphaWords(src + (lo - shift), dst + lo, static_cast<size_t>(std::max<int64_t>(hi - lo, 0)), words);
        std::fill(dst + std::max(hi, lo), dst + e, TColor32{0});
    });
}

uint32_t LargestPlaneWord(float factor)
{
    const std::array<TColor32, 256> words = PlaneWords(factor);
    return *std::max_element(words.begin(), words.end());
}

void AlphaToPlaneInPlace(TBitmap32& bitmap, float factor)
{
    AlphaToShiftedPlane(bitmap, bitmap, factor, 0);
}

void PlaneToColorInPlace(TBitmap32& plane, TColor32 color)
{
    const TColor32 rgb = color & 0x00FFFFFFu;
    TColor32* bits = plane.Bits();
    ForChunks(plane.PixelCount(),
              [&](size_t begin, size_t end) { ColorPlaneWords(bits + begin, end - begin, rgb); });
}

void MergePlaneUnder(TBitmap32& top, TBitmap32& plane, TColor32 color)
{
    const int64_t n = top.PixelCount();
    if (n != plane.PixelCount()) return;
    const TColor32 rgb = color & 0x00FFFFFFu;
    TColor32* t = top.Bits();
    TColor32* u = plane.Bits();
    ForChunks(n, [&](size_t begin, size_t end) {
        // Blocks small enough that the coloured words are still in the first-level cache when merged.
        constexpr size_t kBlock = 2048;
        for (size_t b = begin; b < end; b += kBlock) {
            const size_t e = std::min(end, b + kBlock);
            ColorPlaneWords(u + b, e - b, rgb);
            MergeRowUnder(t + b, u + b, e - b, 255);
        }
    });
}

namespace {

struct TThreadScratch {
    TBitmap32 Plane;
    bool InUse = false;
};

TThreadScratch& ThreadScratch()
{
    thread_local TThreadScratch scratch;
    return scratch;
}

}  // namespace

TScratchPlane::TScratchPlane()
{
    TThreadScratch& scratch = ThreadScratch();
    if (scratch.InUse) return;
    scratch.InUse = true;
    FLeased = true;
    FPlane = &scratch.Plane;
}

TScratchPlane::~TScratchPlane()
{
    if (!FLeased) return;
    TThreadScratch& scratch = ThreadScratch();
    if (scratch.Plane.PixelCount() > kKeptScratchPixels) scratch.Plane = TBitmap32();
    scratch.InUse = false;
}
