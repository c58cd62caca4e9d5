#include "imaging/dtpSampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/dtpUtil.h"
#include "platform/Blend.h"
#include "platform/BlendLanes.h"
#include "platform/Exceptions.h"
#include "platform/MergeRow.h"
#include "platform/Rounding.h"
#include "platform/VectorPaths.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Fixed-point positions beyond this are far outside any picture; clamping keeps the arithmetic defined for
// NaN, infinities and absurd zooms.
constexpr double kMaxFixed = 1e12;

int64_t ToFixed(double v)
{
    if (std::isnan(v)) return static_cast<int64_t>(-kMaxFixed);
    return RoundHalfEven(std::clamp(v * 256, -kMaxFixed, kMaxFixed));
}

int ClampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30));
}

uint8_t Lerp(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t wx, uint32_t wy, int shift)
{
    const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF, cc = (c >> shift) & 0xFF,
                   cd = (d >> shift) & 0xFF;
    const uint32_t top = ca * (256 - wx) + cb * wx;
    const uint32_t bottom = cc * (256 - wx) + cd * wx;
    return static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
}

// One output pixel of the bilinear sample at weights (wx, wy) between p[0], p[1] (row0) and q[0], q[1]
// (row1): SampleFixed's arithmetic, byte by byte.
TColor32 LerpPixel(const TColor32* p, const TColor32* q, uint32_t wx, uint32_t wy)
{
    TColor32 result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= TColor32{Lerp(p[0], p[1], q[0], q[1], wx, wy, shift)} << shift;
    return result;
}

#if defined(__x86_64__)
// The same bilinear blend, four pixels at a time in 32-bit lanes (every intermediate stays below 2^24, so
// the lanes hold SampleFixed's sums exactly). Returns how many pixels it did.
#ifndef SC_AVX2
#define SC_AVX2 __attribute__((target("avx2")))
#endif

SC_AVX2 inline __m256i TwoPixels(const TColor32* at)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

// The channels of pixels i and i + 1, blended, in 32-bit lanes.
SC_AVX2 inline __m256i LerpTwo(const TColor32* p, const TColor32* q, __m256i w0x, __m256i w1x, __m256i w0y,
                               __m256i w1y)
{
    const __m256i top =
        _mm256_add_epi32(_mm256_mullo_epi32(TwoPixels(p), w0x), _mm256_mullo_epi32(TwoPixels(p + 1), w1x));
    const __m256i bottom =
        _mm256_add_epi32(_mm256_mullo_epi32(TwoPixels(q), w0x), _mm256_mullo_epi32(TwoPixels(q + 1), w1x));
    const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(top, w0y), _mm256_mullo_epi32(bottom, w1y));
    return _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(32768)), 16);
}

// Four bilinear samples, packed to pixels.
SC_AVX2 inline __m128i LerpFour(const TColor32* p, const TColor32* q, __m256i w0x, __m256i w1x, __m256i w0y,
                                __m256i w1y)
{
    // Pixels 0, 2 | 1, 3 in 16-bit lanes after the pack; the permute puts them in order.
    const __m256i words = _mm256_permute4x64_epi64(
        _mm256_packus_epi32(LerpTwo(p, q, w0x, w1x, w0y, w1y), LerpTwo(p + 2, q + 2, w0x, w1x, w0y, w1y)),
        0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// How many of the count pixels from `bits` on are clear before the first that is not, in whole groups of
// eight (the rest is left to the caller).
SC_AVX2 int ClearRunAvx2(const TColor32* bits, int count)
{
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i* at = reinterpret_cast<const __m256i*>(bits + i);
        const __m256i any =
            _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1)),
                            _mm256_or_si256(_mm256_loadu_si256(at + 2), _mm256_loadu_si256(at + 3)));
        if (!_mm256_testz_si256(any, alpha)) break;
    }
    for (; i + 8 <= count; i += 8)
        if (!_mm256_testz_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bits + i)), alpha)) break;
    return i;
}

// The same from the end backwards: how many of the last pixels of the count are clear, in groups of eight.
SC_AVX2 int ClearRunBackAvx2(const TColor32* bits, int count)
{
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8)
        if (!_mm256_testz_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bits + count - i - 8)),
                                alpha))
            break;
    return i;
}

// The same bilinear blend, four pixels at a time in 32-bit lanes (every intermediate stays below 2^24, so
// the lanes hold SampleFixed's sums exactly). Returns how many pixels it did.
SC_AVX2 int LerpRowAvx2(const TColor32* p, const TColor32* q, int count, uint32_t wx, uint32_t wy,
                        TColor32* out)
{
    const __m256i w0x = _mm256_set1_epi32(static_cast<int>(256 - wx));
    const __m256i w1x = _mm256_set1_epi32(static_cast<int>(wx));
    const __m256i w0y = _mm256_set1_epi32(static_cast<int>(256 - wy));
    const __m256i w1y = _mm256_set1_epi32(static_cast<int>(wy));
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), LerpFour(p + i, q + i, w0x, w1x, w0y, w1y));
    return i;
}

#if defined(SC_BLEND_LANES)
// LerpRowAvx2 and MergeRowUnder at master alpha 255 in one sweep, eight pixels at a time with the samples
// kept in registers: row[i] := MergeColor(sample i, row[i], 255), bit for bit. Opaque samples are stored
// as they are and clear ones leave the row alone, as the merge would. Returns how many pixels it did.
SC_AVX2 int LerpMergeRowAvx2(const TColor32* p, const TColor32* q, int count, uint32_t wx, uint32_t wy,
                             TColor32* row)
{
    using namespace blend_lanes;
    const __m256i w0x = _mm256_set1_epi32(static_cast<int>(256 - wx));
    const __m256i w1x = _mm256_set1_epi32(static_cast<int>(wx));
    const __m256i w0y = _mm256_set1_epi32(static_cast<int>(256 - wy));
    const __m256i w1y = _mm256_set1_epi32(static_cast<int>(wy));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i f = _mm256_set_m128i(LerpFour(p + i + 4, q + i + 4, w0x, w1x, w0y, w1y),
                                           LerpFour(p + i, q + i, w0x, w1x, w0y, w1y));
        __m256i* to = reinterpret_cast<__m256i*>(row + i);
        if (_mm256_testc_si256(f, alpha)) {
            _mm256_storeu_si256(to, f);
            continue;
        }
        if (_mm256_testz_si256(f, alpha)) continue;
        const __m256i b = _mm256_loadu_si256(to);
        const __m256i fa = _mm256_srli_epi32(f, 24);
        const __m256i merged = MergePixels(_mm256_unpacklo_epi8(f, zero), _mm256_unpackhi_epi8(f, zero), f, b,
                                           fa, _mm256_srli_epi32(b, 24));
        _mm256_storeu_si256(to, _mm256_blendv_epi8(merged, b, _mm256_cmpeq_epi32(fa, zero)));
    }
    return i;
}
#endif

// One channel (the byte at Shift) of eight bilinear samples, left in place in its lanes.
template <int Shift>
SC_AVX2 inline __m256i LerpChannel(__m256i p00, __m256i p10, __m256i p01, __m256i p11, __m256i w0x,
                                   __m256i w1x, __m256i w0y, __m256i w1y)
{
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i c00 = _mm256_and_si256(_mm256_srli_epi32(p00, Shift), byte);
    const __m256i c10 = _mm256_and_si256(_mm256_srli_epi32(p10, Shift), byte);
    const __m256i c01 = _mm256_and_si256(_mm256_srli_epi32(p01, Shift), byte);
    const __m256i c11 = _mm256_and_si256(_mm256_srli_epi32(p11, Shift), byte);
    const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(c00, w0x), _mm256_mullo_epi32(c10, w1x));
    const __m256i bottom = _mm256_add_epi32(_mm256_mullo_epi32(c01, w0x), _mm256_mullo_epi32(c11, w1x));
    const __m256i sum =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(top, w0y), _mm256_mullo_epi32(bottom, w1y)),
                         _mm256_set1_epi32(32768));
    return _mm256_slli_epi32(_mm256_srli_epi32(sum, 16), Shift);
}

// The bilinear rule of SampleFixed for eight positions (x0 + sx[i], y0 + sy[i]) at once, in 32-bit lanes:
// the four neighbours are gathered, each channel weighted as Lerp does (every intermediate stays below
// 2^24, so the lanes hold its sums exactly). False, with nothing written, unless all eight lie inside
// [1, xEnd) x [1, yEnd), where SampleFixed reads the pixels rather than the outer colour.
SC_AVX2 bool LerpEightAvx2(const TColor32* bits, int width, int xEnd, int yEnd, int x0, int y0, const int* sx,
                           const int* sy, TColor32* out)
{
    const __m256i x =
        _mm256_add_epi32(_mm256_set1_epi32(x0), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sx)));
    const __m256i y =
        _mm256_add_epi32(_mm256_set1_epi32(y0), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sy)));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inside =
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(x, zero), _mm256_cmpgt_epi32(y, zero)),
                         _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(xEnd), x),
                                          _mm256_cmpgt_epi32(_mm256_set1_epi32(yEnd), y)));
    if (_mm256_movemask_epi8(inside) != -1) return false;
    const __m256i index = _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_srai_epi32(y, 8), _mm256_set1_epi32(width)), _mm256_srai_epi32(x, 8));
    const auto* base = reinterpret_cast<const int*>(bits);
    const __m256i p00 = _mm256_i32gather_epi32(base, index, 4);
    const __m256i p10 = _mm256_i32gather_epi32(base + 1, index, 4);
    const __m256i p01 = _mm256_i32gather_epi32(base + width, index, 4);
    const __m256i p11 = _mm256_i32gather_epi32(base + width + 1, index, 4);
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i full = _mm256_set1_epi32(256);
    const __m256i w1x = _mm256_and_si256(x, byte), w0x = _mm256_sub_epi32(full, w1x);
    const __m256i w1y = _mm256_and_si256(y, byte), w0y = _mm256_sub_epi32(full, w1y);
    const __m256i result =
        _mm256_or_si256(_mm256_or_si256(LerpChannel<0>(p00, p10, p01, p11, w0x, w1x, w0y, w1y),
                                        LerpChannel<8>(p00, p10, p01, p11, w0x, w1x, w0y, w1y)),
                        _mm256_or_si256(LerpChannel<16>(p00, p10, p01, p11, w0x, w1x, w0y, w1y),
                                        LerpChannel<24>(p00, p10, p01, p11, w0x, w1x, w0y, w1y)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
    return true;
}

// The bilinear rule of SampleFixed sums, channel by channel, ca (256 - wx)(256 - wy) + cb wx (256 - wy) +
// cc (256 - wx) wy + cd wx wy, rounded once at the end. The sum is the same taken row pair first: each column
// blends its two rows (ca (256 - wy) + cc wy, at most 255 * 256, a 16-bit lane), then each sample blends its
// two columns. Along a source row that the samples do not leave, every column is blended once however many
// samples read it, and the samples read two columns of one buffer rather than four scattered pixels.

// Column j of the two rows, p[j] over q[j] at weight wy, in four 16-bit lanes.
SC_AVX2 void BlendRowsAvx2(const TColor32* p, const TColor32* q, int count, uint32_t wy, uint64_t* out)
{
    const __m256i w0 = _mm256_set1_epi16(static_cast<short>(256 - wy));
    const __m256i w1 = _mm256_set1_epi16(static_cast<short>(wy));
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + j)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                            _mm256_add_epi16(_mm256_mullo_epi16(a, w0), _mm256_mullo_epi16(b, w1)));
    }
    for (; j < count; ++j) {
        uint64_t column = 0;
        for (int shift = 0; shift < 32; shift += 8)
            column |= uint64_t{((p[j] >> shift) & 0xFF) * (256 - wy) + ((q[j] >> shift) & 0xFF) * wy}
                      << (2 * shift);
        out[j] = column;
    }
}

// The weights of the left and the right column for each wx, in the lanes of their channels.
struct TColumnWeights {
    alignas(32) int32_t Lanes[256][8];
};

constexpr TColumnWeights MakeColumnWeights()
{
    TColumnWeights w{};
    for (int wx = 0; wx < 256; ++wx)
        for (int lane = 0; lane < 8; ++lane) w.Lanes[wx][lane] = lane < 4 ? 256 - wx : wx;
    return w;
}

constexpr TColumnWeights kColumnWeights = MakeColumnWeights();

// Sample i at the fixed-point position offset + steps[i] (measured from the first blended column, and inside
// the blended columns): its column and the next, channels in lanes 0..3 and 4..7, times their weights.
SC_AVX2 inline __m256i WeighColumns(const uint64_t* columns, int at)
{
    const __m256i v =
        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + (at >> 8))));
    return _mm256_mullo_epi32(
        v, _mm256_load_si256(reinterpret_cast<const __m256i*>(kColumnWeights.Lanes[at & 255])));
}

// The weighed columns of two samples, each pair added and rounded as SampleFixed rounds: channels of the
// first in lanes 0..3, of the second in 4..7.
SC_AVX2 inline __m256i AddColumns(__m256i first, __m256i second)
{
    const __m256i left = _mm256_permute2x128_si256(first, second, 0x20);
    const __m256i right = _mm256_permute2x128_si256(first, second, 0x31);
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(left, right), _mm256_set1_epi32(32768)), 16);
}

SC_AVX2 void BlendColumnsAvx2(const uint64_t* columns, const int* steps, int offset, int count, TColor32* out)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256i s01 = AddColumns(WeighColumns(columns, offset + steps[i]),
                                       WeighColumns(columns, offset + steps[i + 1]));
        const __m256i s23 = AddColumns(WeighColumns(columns, offset + steps[i + 2]),
                                       WeighColumns(columns, offset + steps[i + 3]));
        // Samples 0, 2 | 1, 3 in 16-bit lanes after the pack; the permute puts them in order.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(s01, s23), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1)));
    }
    for (; i < count; ++i) {
        const __m256i sum = AddColumns(WeighColumns(columns, offset + steps[i]), _mm256_setzero_si256());
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(sum), _mm256_castsi256_si128(sum));
        out[i] = static_cast<TColor32>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
}

// sums[4 i + c] += channel c of pixels[i].
SC_AVX2 void AddChannelsAvx2(const TColor32* pixels, int count, uint16_t* sums)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        auto* at = reinterpret_cast<__m256i*>(sums + 4 * i);
        const __m256i words =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i)));
        _mm256_storeu_si256(at, _mm256_add_epi16(_mm256_loadu_si256(at), words));
    }
    for (; i < count; ++i)
        for (int c = 0; c < 4; ++c) sums[4 * i + c] += static_cast<uint16_t>((pixels[i] >> (8 * c)) & 0xFF);
}

// A channel sum of n samples (at most 255 n, n <= 36) divided by n, truncated, as (sum * m) >> 20 with
// m = ceil(2^20 / n): the error of m stays below 1 / (255 n) of a step, too little to carry any sum across
// a multiple of n.
constexpr int kAverageShift = 20;
constexpr uint32_t AverageFactor(uint32_t n)
{
    return ((uint32_t{1} << kAverageShift) + n - 1) / n;
}
constexpr bool AveragesExact()
{
    for (uint32_t n = 1; n <= 36; ++n)
        for (uint32_t sum = 0; sum <= 255 * n; ++sum)
            if ((sum * AverageFactor(n)) >> kAverageShift != sum / n) return false;
    return true;
}
static_assert(AveragesExact());

// out[i] := the channel sums of pixel i divided by n.
SC_AVX2 void DivideChannelsAvx2(const uint16_t* sums, int count, uint32_t n, TColor32* out)
{
    const uint32_t m = AverageFactor(n);
    const __m256i factor = _mm256_set1_epi32(static_cast<int>(m));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256i lo =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + 4 * i)));
        const __m256i hi =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + 4 * i + 8)));
        const __m256i qlo = _mm256_srli_epi32(_mm256_mullo_epi32(lo, factor), kAverageShift);
        const __m256i qhi = _mm256_srli_epi32(_mm256_mullo_epi32(hi, factor), kAverageShift);
        // Pixels 0, 2 | 1, 3 in 16-bit lanes after the pack; the permute puts them in order.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(qlo, qhi), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1)));
    }
    for (; i < count; ++i) {
        TColor32 result = 0;
        for (int c = 0; c < 4; ++c) result |= ((sums[4 * i + c] * m) >> kAverageShift) << (8 * c);
        out[i] = result;
    }
}

bool HasAvx2()
{
    return BestVectorPath() >= TVectorPath::Avx2;
}
#endif

}  // namespace

void TdtpSampler::SetTransform(const TdtpTransform* transform)
{
    FTransform = transform;
    FInverse.reset();
    if (!transform) return;
    FInverse = transform->Create();
    FInverse->Assign(*transform);
    FInverse->Invert();
}

TdtpMapSampler::TdtpMapSampler()
{
    SetOversampling(2);
}

void TdtpMapSampler::SetOversampling(int n)
{
    if (n * n == FOversampling * FOversampling) return;
    if (n < 1 || n > 6) throw Exception("Illegal oversampling value");
    FOversampling = n;
    FOffsets.clear();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            FOffsets.push_back(
                {static_cast<float>((i + 0.5) / n - 0.5), static_cast<float>((j + 0.5) / n - 0.5)});
}

TColor32 TdtpMapSampler::SampleFixed(int64_t x, int64_t y) const
{
    const TBitmap32& s = *FSource;
    if (x < 1 || y < 1 || x >= int64_t{s.Width() - 1} * 256 || y >= int64_t{s.Height() - 1} * 256)
        return s.OuterColor();
    const int px = static_cast<int>(x >> 8);
    const int py = static_cast<int>(y >> 8);
    const uint32_t wx = static_cast<uint32_t>(x & 255);
    const uint32_t wy = static_cast<uint32_t>(y & 255);
    const TColor32 p00 = s.Pixel(px, py), p10 = s.Pixel(px + 1, py);
    const TColor32 p01 = s.Pixel(px, py + 1), p11 = s.Pixel(px + 1, py + 1);
    TColor32 result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= TColor32{Lerp(p00, p10, p01, p11, wx, wy, shift)} << shift;
    return result;
}

void TdtpMapSampler::SampleTranslatedSpan(int64_t x0, int64_t y0, int count, TColor32* out) const
{
    const TBitmap32& s = *FSource;
    const int64_t xEnd = int64_t{s.Width() - 1} * 256;
    const bool rowInside = y0 >= 1 && y0 < int64_t{s.Height() - 1} * 256;
    // The run of positions x0 + 256 i inside [1, xEnd); the others take the outer colour.
    int lo = 0, hi = 0;
    if (rowInside && x0 < xEnd) {
        lo = x0 >= 1 ? 0 : static_cast<int>(std::min<int64_t>((1 - x0 + 255) / 256, count));
        hi = static_cast<int>(std::clamp<int64_t>((xEnd - x0 + 255) / 256, lo, count));
    }
    std::fill(out, out + lo, s.OuterColor());
    std::fill(out + hi, out + count, s.OuterColor());
    if (hi <= lo) return;
    const int64_t first = x0 + int64_t{lo} * 256;
    const uint32_t wx = static_cast<uint32_t>(first & 255), wy = static_cast<uint32_t>(y0 & 255);
    const TColor32* p = s.ScanLine(static_cast<int>(y0 >> 8)) + (first >> 8);
    const TColor32* q = p + s.Width();
    TColor32* o = out + lo;
    const int n = hi - lo;
    if (wx == 0 && wy == 0) {  // on the pixels themselves: the weights give each pixel back unchanged
        std::copy(p, p + n, o);
        return;
    }
    int done = 0;
#if defined(__x86_64__)
    if (HasAvx2()) done = LerpRowAvx2(p, q, n, wx, wy, o);
#endif
    for (int i = done; i < n; ++i) o[i] = LerpPixel(p + i, q + i, wx, wy);
}

void TdtpMapSampler::FixedStart(int x, int y, float ox, float oy, int64_t& x0, int64_t& y0) const
{
    TFloatPoint p0;
    FInverse->Transform({static_cast<float>(x + 0.5 + ox), static_cast<float>(y + 0.5 + oy)}, p0);
    x0 = ToFixed(p0.X);
    y0 = ToFixed(p0.Y);
}

void TdtpMapSampler::SampleSpan(int x, int y, int count, float ox, float oy, TColor32* out, int stride)
{
    const auto centre = [&](int i) {
        return TFloatPoint{static_cast<float>(x + 0.5 + i + ox), static_cast<float>(y + 0.5 + oy)};
    };
    if (FInverse->IsLinear() && count >= 2) {
        int64_t x0 = 0, y0 = 0;
        FixedStart(x, y, ox, oy, x0, y0);
        // A cache drawn at its own size and unturned steps one whole source pixel per pixel along one source
        // row: every sample has the same weights, and the row is blended in one sweep.
        if (FTranslated) {
            if (stride == 1) {
                SampleTranslatedSpan(x0, y0, count, out);
                return;
            }
            // One sub-sample of each pixel: swept the same way, then dealt out to the pixels' slots.
            if (FShifted.size() < static_cast<size_t>(count)) FShifted.resize(static_cast<size_t>(count));
            SampleTranslatedSpan(x0, y0, count, FShifted.data());
            for (int i = 0; i < count; ++i) out[static_cast<size_t>(i) * stride] = FShifted[i];
            return;
        }
        SampleSteps(x0, y0, 0, count, out, stride);
        return;
    }
    for (int i = 0; i < count; ++i) {
        TFloatPoint p;
        FInverse->Transform(centre(i), p);
        out[static_cast<size_t>(i) * stride] = SampleFixed(ToFixed(p.X), ToFixed(p.Y));
    }
}

bool TdtpMapSampler::LevelSteps() const
{
#if defined(__x86_64__)
    // Positions within a source row of fewer than 2^22 pixels fit an int.
    return FStepsCount > 0 && FStepsTotalY == 0 && FSource->Width() < (1 << 22) && HasAvx2();
#else
    return false;
#endif
}

void TdtpMapSampler::SampleLevelSteps(int64_t x0, int64_t y0, int from, int count, TColor32* out, bool reuse)
{
#if defined(__x86_64__)
    const TBitmap32& s = *FSource;
    const TColor32 outer = s.OuterColor();
    const int64_t xEnd = int64_t{s.Width() - 1} * 256;
    if (y0 < 1 || y0 >= int64_t{s.Height() - 1} * 256) {
        std::fill(out, out + count, outer);
        return;
    }
    // The positions inside [1, xEnd), where SampleFixed reads pixels; the others take the outer colour. The
    // steps DistributeSteps makes all go one way, so those inside form one run, found from both ends.
    const int* steps = FStepsX.data() + from;
    const auto inside = [&](int i) {
        const int64_t px = x0 + steps[i];
        return px >= 1 && px < xEnd;
    };
    int a = 0, b = count;
    while (a < b && !inside(a)) ++a;
    while (b > a && !inside(b - 1)) --b;
    std::fill(out, out + a, outer);
    std::fill(out + b, out + count, outer);
    if (a == b) return;
    const int64_t lowest = x0 + std::min(steps[a], steps[b - 1]);
    const int64_t highest = x0 + std::max(steps[a], steps[b - 1]);
    // Columns need .. last + 1 of the two rows at y0 are what those samples read. A column more on either
    // side lets the next sub-sample offset of the same height, a fraction of a column along, reuse the blend.
    const int need = static_cast<int>(lowest >> 8), last = static_cast<int>(highest >> 8) + 1;
    const int py = static_cast<int>(y0 >> 8);
    const auto wy = static_cast<uint32_t>(y0 & 255);
    if (!reuse || py != FBlend.Row || wy != FBlend.Weight || need < FBlend.First ||
        last >= FBlend.First + FBlend.Columns) {
        FBlend = {py, wy, std::max(need - 1, 0), 0};
        FBlend.Columns = std::min(last + 1, s.Width() - 1) - FBlend.First + 1;
        if (FColumns.size() < static_cast<size_t>(FBlend.Columns))
            FColumns.resize(static_cast<size_t>(FBlend.Columns));
        BlendRowsAvx2(s.ScanLine(py) + FBlend.First, s.ScanLine(py + 1) + FBlend.First, FBlend.Columns, wy,
                      FColumns.data());
    }
    const int first = FBlend.First;
    // Positions measured from the first column keep their weights (the shift is a multiple of 256) and, lying
    // within the columns, fit an int.
    BlendColumnsAvx2(FColumns.data(), steps + a, static_cast<int>(x0 - int64_t{first} * 256), b - a, out + a);
#else
    (void)x0, (void)y0, (void)from, (void)count, (void)out, (void)reuse;
#endif
}

void TdtpMapSampler::SampleSteps(int64_t x0, int64_t y0, int from, int count, TColor32* out, int stride)
{
    if (LevelSteps()) {
        if (stride == 1) {
            SampleLevelSteps(x0, y0, from, count, out);
            return;
        }
        if (FShifted.size() < static_cast<size_t>(count)) FShifted.resize(static_cast<size_t>(count));
        SampleLevelSteps(x0, y0, from, count, FShifted.data());
        for (int i = 0; i < count; ++i)
            out[static_cast<size_t>(i) * stride] = FShifted[static_cast<size_t>(i)];
        return;
    }
    // A turned or scaled cache: a new position for every pixel, eight at a time where all eight lie inside
    // the source (lane positions and pixel indices must fit in 32 bits).
    const int* stepsX = FStepsX.data() + from;
    const int* stepsY = FStepsY.data() + from;
    int i = 0;
#if defined(__x86_64__)
    const TBitmap32& s = *FSource;
    constexpr int64_t kLaneLimit = int64_t{1} << 30;
    if (HasAvx2() && std::abs(x0) < kLaneLimit && std::abs(y0) < kLaneLimit && s.Width() < (1 << 22) &&
        s.Height() < (1 << 22)) {
        const int xEnd = (s.Width() - 1) * 256, yEnd = (s.Height() - 1) * 256;
        TColor32 block[8];
        for (; i + 8 <= count; i += 8) {
            TColor32* to = stride == 1 ? out + i : block;
            if (!LerpEightAvx2(s.Bits(), s.Width(), xEnd, yEnd, static_cast<int>(x0), static_cast<int>(y0),
                               stepsX + i, stepsY + i, to))
                for (int k = 0; k < 8; ++k) to[k] = SampleFixed(x0 + stepsX[i + k], y0 + stepsY[i + k]);
            if (stride != 1)
                for (int k = 0; k < 8; ++k) out[static_cast<size_t>(i + k) * stride] = block[k];
        }
    }
#endif
    for (; i < count; ++i) out[static_cast<size_t>(i) * stride] = SampleFixed(x0 + stepsX[i], y0 + stepsY[i]);
}

void TdtpMapSampler::DistributeStepsOnce(int totalX, int totalY, int count)
{
    // The rows of one picture through one transform mostly span the same distances: their steps are kept.
    if (FStepsCount == count && FStepsTotalX == totalX && FStepsTotalY == totalY) return;
    DistributeSteps(totalX, count - 1, FStepsX);
    DistributeSteps(totalY, count - 1, FStepsY);
    FStepsCount = count;
    FStepsTotalX = totalX;
    FStepsTotalY = totalY;
}

const TColor32* TdtpMapSampler::GetSpan(int x, int y, int count)
{
    if (count <= 0 || !FSource || !FInverse) return nullptr;
    if (FSpan.size() < static_cast<size_t>(count)) FSpan.resize(static_cast<size_t>(count));

    if (FInverse->IsLinear() && count >= 2) PrepareLinearSteps(x, y, count);

    if (FOversampling == 1) {
        SampleSpan(x, y, count, 0, 0, FSpan.data(), 1);
        return FSpan.data();
    }

    if (FInverse->IsLinear() && count >= 2 && !FTranslated && LevelSteps()) {
        AverageLevelSpans(x, y, count);
        return FSpan.data();
    }

    const int samples = FOversampling * FOversampling;
    const size_t needed = static_cast<size_t>(count) * samples;
    if (FSubSamples.size() < needed) FSubSamples.resize(needed);
    for (int s = 0; s < samples; ++s)
        SampleSpan(x, y, count, FOffsets[s].X, FOffsets[s].Y, FSubSamples.data() + s, samples);
    for (int i = 0; i < count; ++i) {
        const TColor32* slot = FSubSamples.data() + static_cast<size_t>(i) * samples;
        TColor32 result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            uint32_t sum = 0;
            for (int s = 0; s < samples; ++s) sum += (slot[s] >> shift) & 0xFF;
            result |= (sum / static_cast<uint32_t>(samples)) << shift;
        }
        FSpan[i] = result;
    }
    return FSpan.data();
}

void TdtpMapSampler::AverageLevelSpans(int x, int y, int count)
{
#if defined(__x86_64__)
    // Each sub-sample offset is one span along a source row, sampled whole and added up; the sums of at most
    // 36 samples of 255 fit 16 bits.
    const auto n = static_cast<size_t>(count);
    FSums.assign(4 * n, 0);
    if (FShifted.size() < n) FShifted.resize(n);
    // The offsets are taken height by height, so that those of one height share one blend of their two
    // source rows.
    const int m = FOversampling;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const TFloatPoint& offset = FOffsets[static_cast<size_t>(i * m + j)];
            int64_t x0 = 0, y0 = 0;
            FixedStart(x, y, offset.X, offset.Y, x0, y0);
            SampleLevelSteps(x0, y0, 0, count, FShifted.data(), i > 0);
            AddChannelsAvx2(FShifted.data(), count, FSums.data());
        }
    DivideChannelsAvx2(FSums.data(), count, static_cast<uint32_t>(FOffsets.size()), FSpan.data());
#else
    (void)x, (void)y, (void)count;
#endif
}

void TdtpMapSampler::Render(const TIntRect& sourceRect)
{
    if (!FSource || !FDestination || !FTransform || FDestination->Empty()) return;
    const TFloatPoint corners[4] = {
        {static_cast<float>(sourceRect.Left), static_cast<float>(sourceRect.Top)},
        {static_cast<float>(sourceRect.Right), static_cast<float>(sourceRect.Top)},
        {static_cast<float>(sourceRect.Right), static_cast<float>(sourceRect.Bottom)},
        {static_cast<float>(sourceRect.Left), static_cast<float>(sourceRect.Bottom)},
    };
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const TFloatPoint& c : corners) {
        TFloatPoint p;
        FTransform->Transform(c, p);
        minX = std::min<double>(minX, p.X);
        maxX = std::max<double>(maxX, p.X);
        minY = std::min<double>(minY, p.Y);
        maxY = std::max<double>(maxY, p.Y);
    }
    if (!(std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY))) return;
    const double x0 = std::max(std::floor(minX), 0.0);
    const double x1 = std::min(std::ceil(maxX), FDestination->Width() - 1.0);
    const double y0 = std::max(std::floor(minY), 0.0);
    const double y1 = std::min(std::ceil(maxY), FDestination->Height() - 1.0);
    if (x1 < x0 || y1 < y0) return;

    const int left = static_cast<int>(x0);
    const int width = static_cast<int>(x1) - left + 1;
    const uint8_t master = FSource->MasterAlpha();
    // Merging a clear pixel leaves the destination as it was, and so does every sample whose four source
    // pixels are clear. A shifted source (a cache drawn at its size) is therefore sampled and merged only
    // between the first and last pixels its rows hold: the clear margins and gaps of a shape's cache cost
    // nothing. Turned and scaled sources, and those whose outside is not clear, take every pixel.
    const bool clearOutside = AlphaComponent(FSource->OuterColor()) == 0;
    FInkRows.assign(clearOutside ? static_cast<size_t>(FSource->Height()) : 0, {-1, -1});
    for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y) {
        int64_t sx = 0, sy = 0;
        if (clearOutside && FOversampling == 1 && ShiftedRow(left, y, width, sx, sy)) {
            MergeShiftedRow(left, y, width, sx, sy, master);
            continue;
        }
        // A turned or scaled source: the corners of the box around it lie outside it, where every sample
        // takes the clear outer colour, and its margins are clear; only the run of the row between the first
        // and last samples that can see ink is sampled and merged.
        if (clearOutside && FOversampling == 1 && FInverse->IsLinear() && width >= 2) {
            MergeSteppedRow(left, y, width, master);
            continue;
        }
        if (clearOutside && FInverse->IsLinear() && width >= 2) {
            MergeOversampledRow(left, y, width, master);
            continue;
        }
        // The span is the sampler's own buffer, so the merge may work in it before the row takes it.
        TColor32* span = const_cast<TColor32*>(GetSpan(left, y, width));
        TColor32* row = FDestination->ScanLine(y) + left;
        MergeRowUnder(span, row, static_cast<size_t>(width), master);
        std::copy(span, span + width, row);
    }
}

void TdtpMapSampler::PrepareLinearSteps(int x, int y, int count)
{
    if (FStepsX.size() < static_cast<size_t>(count)) {
        FStepsX.resize(static_cast<size_t>(count));
        FStepsY.resize(static_cast<size_t>(count));
    }
    TFloatPoint p0, p1;
    FInverse->Transform({static_cast<float>(x + 0.5), static_cast<float>(y + 0.5)}, p0);
    FInverse->Transform({static_cast<float>(x + 0.5 + count - 1), static_cast<float>(y + 0.5)}, p1);
    const int totalX = ClampToInt(ToFixed(static_cast<double>(p1.X) - p0.X));
    const int totalY = ClampToInt(ToFixed(static_cast<double>(p1.Y) - p0.Y));
    // A pure shift needs no steps: its samples lie a whole source pixel apart.
    FTranslated = totalX == (count - 1) * 256 && totalY == 0;
    if (!FTranslated) DistributeStepsOnce(totalX, totalY, count);
}

void TdtpMapSampler::MergeOversampledRow(int x, int y, int count, uint8_t master)
{
    // The steps GetSpan takes for this span.
    PrepareLinearSteps(x, y, count);
    const auto stepX = [&](int i) {
        return FTranslated ? int64_t{i} * 256 : FStepsX[static_cast<size_t>(i)];
    };
    const auto stepY = [&](int i) { return FTranslated ? int64_t{0} : FStepsY[static_cast<size_t>(i)]; };

    const size_t samples = FOffsets.size();
    int64_t starts[2 * 36];
    for (size_t s = 0; s < samples; ++s)
        FixedStart(x, y, FOffsets[s].X, FOffsets[s].Y, starts[2 * s], starts[2 * s + 1]);
    const int64_t xEnd = int64_t{FSource->Width() - 1} * 256, yEnd = int64_t{FSource->Height() - 1} * 256;
    const auto seesInk = [&](int i) {
        for (size_t s = 0; s < samples; ++s) {
            const int64_t px = starts[2 * s] + stepX(i), py = starts[2 * s + 1] + stepY(i);
            if (px < 1 || py < 1 || px >= xEnd || py >= yEnd) continue;
            const int column = static_cast<int>(px >> 8), row = static_cast<int>(py >> 8);
            const TInk top = InkOfRow(row), bottom = InkOfRow(row + 1);
            if (column + 1 >= std::min(top.First, bottom.First) && column <= std::max(top.Last, bottom.Last))
                return true;
        }
        return false;
    };
    // Clear runs are passed eight pixels at a time: the box around every sub-sample of pixels a .. b (the
    // steps go one way, so their ends bound them) against the ink of the source rows it reaches.
    int64_t lowX = INT64_MAX, highX = INT64_MIN, lowY = INT64_MAX, highY = INT64_MIN;
    for (size_t s = 0; s < samples; ++s) {
        lowX = std::min(lowX, starts[2 * s]), highX = std::max(highX, starts[2 * s]);
        lowY = std::min(lowY, starts[2 * s + 1]), highY = std::max(highY, starts[2 * s + 1]);
    }
    const auto blockSeesInk = [&](int a, int b) {
        const int64_t x0 = std::max<int64_t>(lowX + std::min(stepX(a), stepX(b)), 1);
        const int64_t x1 = std::min<int64_t>(highX + std::max(stepX(a), stepX(b)), xEnd - 1);
        const int64_t y0 = std::max<int64_t>(lowY + std::min(stepY(a), stepY(b)), 1);
        const int64_t y1 = std::min<int64_t>(highY + std::max(stepY(a), stepY(b)), yEnd - 1);
        if (x1 < x0 || y1 < y0) return false;
        const int c0 = static_cast<int>(x0 >> 8), c1 = static_cast<int>(x1 >> 8) + 1;
        for (int row = static_cast<int>(y0 >> 8), end = static_cast<int>(y1 >> 8) + 1; row <= end; ++row) {
            const TInk ink = InkOfRow(row);
            if (c1 >= ink.First && c0 <= ink.Last) return true;
        }
        return false;
    };
    int first = 0, last = count - 1;
    while (first + 8 <= last && !blockSeesInk(first, first + 7)) first += 8;
    while (first <= last && !seesInk(first)) ++first;
    while (last - 8 >= first && !blockSeesInk(last - 7, last)) last -= 8;
    while (last >= first && !seesInk(last)) --last;
    if (last < first) return;
    const int n = last - first + 1;
    const auto width = static_cast<size_t>(n);
    if (FSpan.size() < width) FSpan.resize(width);
    if (FShifted.size() < width) FShifted.resize(width);
#if defined(__x86_64__)
    if (!FTranslated && LevelSteps()) {
        // As AverageLevelSpans: the offsets height by height, sharing one blend of their two source rows.
        FSums.assign(4 * width, 0);
        const int m = FOversampling;
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                const auto s = static_cast<size_t>(i * m + j);
                SampleLevelSteps(starts[2 * s], starts[2 * s + 1], first, n, FShifted.data(), i > 0);
                AddChannelsAvx2(FShifted.data(), n, FSums.data());
            }
        DivideChannelsAvx2(FSums.data(), n, static_cast<uint32_t>(samples), FSpan.data());
    } else
#endif
    {
        if (FSubSamples.size() < width * samples) FSubSamples.resize(width * samples);
        for (size_t s = 0; s < samples; ++s) {
            TColor32* out = FSubSamples.data() + s;
            if (FTranslated) {
                SampleTranslatedSpan(starts[2 * s] + int64_t{first} * 256, starts[2 * s + 1], n,
                                     FShifted.data());
                for (size_t i = 0; i < width; ++i) out[i * samples] = FShifted[i];
            } else {
                SampleSteps(starts[2 * s], starts[2 * s + 1], first, n, out, static_cast<int>(samples));
            }
        }
        for (size_t i = 0; i < width; ++i) {
            const TColor32* slot = FSubSamples.data() + i * samples;
            TColor32 result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 0;
                for (size_t s = 0; s < samples; ++s) sum += (slot[s] >> shift) & 0xFF;
                result |= (sum / static_cast<uint32_t>(samples)) << shift;
            }
            FSpan[i] = result;
        }
    }
    TColor32* row = FDestination->ScanLine(y) + x + first;
    MergeRowUnder(FSpan.data(), row, width, master);
    std::copy(FSpan.data(), FSpan.data() + n, row);
}

bool TdtpMapSampler::ShiftedRow(int x, int y, int count, int64_t& x0, int64_t& y0)
{
    if (!FInverse->IsLinear() || count < 2) return false;
    // The positions GetSpan would sample for this span, by the same arithmetic.
    TFloatPoint p0, p1;
    FInverse->Transform({static_cast<float>(x + 0.5), static_cast<float>(y + 0.5)}, p0);
    FInverse->Transform({static_cast<float>(x + 0.5 + count - 1), static_cast<float>(y + 0.5)}, p1);
    if (ClampToInt(ToFixed(static_cast<double>(p1.X) - p0.X)) != (count - 1) * 256 ||
        ClampToInt(ToFixed(static_cast<double>(p1.Y) - p0.Y)) != 0)
        return false;
    x0 = ToFixed(p0.X);
    y0 = ToFixed(p0.Y);
    return true;
}

TdtpMapSampler::TInk TdtpMapSampler::MeasureInkOfRow(int row)
{
    TInk& ink = FInkRows[static_cast<size_t>(row)];
    const TBitmap32& s = *FSource;
    const TColor32* bits = s.ScanLine(row);
    // Clear runs are skipped eight pixels at a time (their alphas or'ed together), then pixel by pixel.
    const auto clearEight = [bits](int from) {
        TColor32 alphas = 0;
        for (int k = 0; k < 8; ++k) alphas |= bits[from + k];
        return (alphas >> 24) == 0;
    };
    int first = 0, last = s.Width() - 1;
#if defined(__x86_64__)
    if (HasAvx2()) {
        const int skipped = ClearRunAvx2(bits, s.Width());
        if (skipped == s.Width()) {
            ink = {s.Width(), -2};
            return ink;
        }
        first = skipped;
        last = s.Width() - 1 - ClearRunBackAvx2(bits + first, s.Width() - first);
    }
#endif
    while (first + 8 <= last + 1 && clearEight(first)) first += 8;
    while (first <= last && AlphaComponent(bits[first]) == 0) ++first;
    while (last - 8 >= first && clearEight(last - 7)) last -= 8;
    while (last >= first && AlphaComponent(bits[last]) == 0) --last;
    ink = first <= last ? TInk{first, last} : TInk{s.Width(), -2};  // an empty row: nothing to sample
    return ink;
}

void TdtpMapSampler::MergeShiftedRow(int x, int y, int count, int64_t x0, int64_t y0, uint8_t master)
{
    const TBitmap32& s = *FSource;
    // A sample inside the source reads the two source rows at y0 and the two columns at its x; outside it is
    // the (clear) outer colour.
    if (y0 < 1 || y0 >= int64_t{s.Height() - 1} * 256) return;
    const int py = static_cast<int>(y0 >> 8);
    const TInk top = InkOfRow(py), bottom = InkOfRow(py + 1);
    const int first = std::min(top.First, bottom.First), last = std::max(top.Last, bottom.Last);
    if (last < first) return;
    // Pixel i reads columns (x0 + 256 i) >> 8 and the one after; it sees ink when they reach first..last.
    const auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const int64_t from = std::max<int64_t>(0, -floorDiv(x0 - int64_t{first - 1} * 256, 256));
    const int64_t to = std::min<int64_t>(count - 1, floorDiv(int64_t{last} * 256 + 255 - x0, 256));
    if (to < from) return;
    const int a = static_cast<int>(from), n = static_cast<int>(to - from + 1);
    TColor32* row = FDestination->ScanLine(y) + x + a;
    const int64_t start = x0 + int64_t{a} * 256;
    const uint32_t wx = static_cast<uint32_t>(start & 255), wy = static_cast<uint32_t>(y0 & 255);
#if defined(__x86_64__) && defined(SC_BLEND_LANES)
    // An opaque cache whose samples all fall inside it (as they do between its clear margins) and off its
    // pixel grid is sampled and merged in one sweep.
    if (master == 255 && (wx | wy) != 0 && start >= 1 &&
        start + int64_t{n - 1} * 256 < int64_t{s.Width() - 1} * 256 && HasAvx2()) {
        const TColor32* p = s.ScanLine(py) + (start >> 8);
        const TColor32* q = p + s.Width();
        int i = LerpMergeRowAvx2(p, q, n, wx, wy, row);
        for (; i < n; ++i) {
            const TColor32 f = LerpPixel(p + i, q + i, wx, wy);
            row[i] = (f >> 24) == 255 ? f : MergeColor(f, row[i], 255);
        }
        return;
    }
#endif
    if (FSpan.size() < static_cast<size_t>(n)) FSpan.resize(static_cast<size_t>(n));
    SampleTranslatedSpan(start, y0, n, FSpan.data());
    MergeRowUnder(FSpan.data(), row, static_cast<size_t>(n), master);
    std::copy(FSpan.data(), FSpan.data() + n, row);
}

void TdtpMapSampler::MergeSteppedRow(int x, int y, int count, uint8_t master)
{
    // The positions GetSpan would sample for this span, by the same arithmetic.
    if (FStepsX.size() < static_cast<size_t>(count)) {
        FStepsX.resize(static_cast<size_t>(count));
        FStepsY.resize(static_cast<size_t>(count));
    }
    TFloatPoint p0, p1;
    FInverse->Transform({static_cast<float>(x + 0.5), static_cast<float>(y + 0.5)}, p0);
    FInverse->Transform({static_cast<float>(x + 0.5 + count - 1), static_cast<float>(y + 0.5)}, p1);
    DistributeStepsOnce(ClampToInt(ToFixed(static_cast<double>(p1.X) - p0.X)),
                        ClampToInt(ToFixed(static_cast<double>(p1.Y) - p0.Y)), count);
    const int64_t x0 = ToFixed(p0.X), y0 = ToFixed(p0.Y);
    // SampleFixed reads the source only at positions inside [1, xEnd) x [1, yEnd), the two rows and two
    // columns from the position's pixel; a sample whose four pixels are all clear is clear. The row is
    // sampled between the first and the last position that can see ink, found from both ends.
    const int64_t xEnd = int64_t{FSource->Width() - 1} * 256, yEnd = int64_t{FSource->Height() - 1} * 256;
    const auto seesInk = [&](int i) {
        const int64_t px = x0 + FStepsX[static_cast<size_t>(i)], py = y0 + FStepsY[static_cast<size_t>(i)];
        if (px < 1 || py < 1 || px >= xEnd || py >= yEnd) return false;
        const int column = static_cast<int>(px >> 8), row = static_cast<int>(py >> 8);
        const TInk top = InkOfRow(row), bottom = InkOfRow(row + 1);
        return column + 1 >= std::min(top.First, bottom.First) && column <= std::max(top.Last, bottom.Last);
    };
    int first = 0, last = count - 1;
    while (first <= last && !seesInk(first)) ++first;
    while (last >= first && !seesInk(last)) --last;
    if (last < first) return;
    const int n = last - first + 1;
    if (FSpan.size() < static_cast<size_t>(n)) FSpan.resize(static_cast<size_t>(n));
    SampleSteps(x0, y0, first, n, FSpan.data(), 1);
    TColor32* row = FDestination->ScanLine(y) + x + first;
    MergeRowUnder(FSpan.data(), row, static_cast<size_t>(n), master);
    std::copy(FSpan.data(), FSpan.data() + n, row);
}
