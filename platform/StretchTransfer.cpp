#include "platform/StretchTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/Blend.h"
#include "platform/VectorPaths.h"

#if defined(__x86_64__) && defined(__SSE2__)
#define SC_RESAMPLE_X86 1
#include <immintrin.h>
#endif

namespace {

struct TKernel {
    double Width;  // half the support, in source pixels at scale 1
    double (*Weight)(double x);
};

double Sinc(double x)
{
    if (x == 0) return 1;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

TKernel KernelOf(TStretchFilter filter)
{
    switch (filter) {
        case TStretchFilter::sfDraft:
            return {0.5, [](double x) { return std::abs(x) <= 0.5 ? 1.0 : 0.0; }};
        case TStretchFilter::sfCosine:
            return {
                1, [](double x) { return std::abs(x) < 1 ? (std::cos(std::numbers::pi * x) + 1) / 2 : 0.0; }};
        case TStretchFilter::sfSpline:
            return {2, [](double x) {
                        x = std::abs(x);
                        if (x < 1) return 2.0 / 3 - x * x + x * x * x / 2;
                        if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
                        return 0.0;
                    }};
        case TStretchFilter::sfLanczos:
            return {3, [](double x) { return std::abs(x) < 3 ? Sinc(x) * Sinc(x / 3) : 0.0; }};
        case TStretchFilter::sfMitchell:
            return {2, [](double x) {
                        // B = C = 1/3
                        x = std::abs(x);
                        if (x < 1) return (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6;
                        if (x < 2) return (-7.0 / 3 * x * x * x + 12 * x * x - 20 * x + 32.0 / 3) / 6;
                        return 0.0;
                    }};
        default:
            return {1, [](double x) { return std::max(0.0, 1 - std::abs(x)); }};
    }
}

// The source pixels and weights that make up one destination column (or row).
struct TContributors {
    int First = 0;
    std::vector<float> Weights;
};

// Maps destination positions [clipFrom, clipTo) of a span dstFrom..dstFrom+dstLen onto source positions
// srcFrom..srcFrom+srcLen; samples are clamped to [lo, hi).
std::vector<TContributors> BuildContributors(int dstFrom, int dstLen, int clipFrom, int clipTo, int srcFrom,
                                             int srcLen, int lo, int hi, const TKernel& kernel)
{
    const double scale = static_cast<double>(dstLen) / srcLen;
    // Shrinking widens the kernel so that every source pixel contributes.
    const double stretch = scale < 1 ? 1 / scale : 1;
    const double width = kernel.Width * stretch;
    std::vector<TContributors> table;
    table.reserve(static_cast<size_t>(clipTo - clipFrom));
    for (int d = clipFrom; d < clipTo; ++d) {
        const double center = srcFrom + (d - dstFrom + 0.5) / scale;
        const int first = static_cast<int>(std::floor(center - width));
        const int last = static_cast<int>(std::ceil(center + width));
        TContributors c;
        const int from = std::clamp(first, lo, hi - 1);
        const int to = std::clamp(last, lo, hi - 1);
        std::vector<float> weights(static_cast<size_t>(to - from + 1), 0.0f);
        double total = 0;
        for (int s = first; s <= last; ++s) {
            const double w = kernel.Weight((s + 0.5 - center) / stretch);
            if (w == 0) continue;
            weights[static_cast<size_t>(std::clamp(s, lo, hi - 1) - from)] += static_cast<float>(w);
            total += w;
        }
        if (total == 0) {
            // A box narrower than the gap between samples: take the nearest source pixel.
            c.First = std::clamp(static_cast<int>(std::floor(center)), lo, hi - 1);
            c.Weights = {1.0f};
        } else {
            c.First = from;
            c.Weights = std::move(weights);
            for (float& w : c.Weights) w = static_cast<float>(w / total);
        }
        table.push_back(std::move(c));
    }
    return table;
}

uint32_t ToByte(float v)
{
    const float r = std::nearbyint(v);
    return r <= 0 ? 0u : r >= 255 ? 255u : static_cast<uint32_t>(r);
}

// Puts each finished destination row (y relative to the clip) down by the draw mode.
struct TRowWriter {
    TBitmap32& Dst;
    const TRect& Clip;
    const TBitmap32& Src;
    TDrawMode Mode;
    const TPixelCombineEvent& Combine;

    void operator()(int y, const TColor32* from) const
    {
        TColor32* to = Dst.ScanLine(Clip.Top + y) + Clip.Left;
        const int count = Clip.Width();
        const uint32_t master = Src.MasterAlpha();
        switch (Mode) {
            case TDrawMode::dmOpaque:
                std::copy(from, from + count, to);
                return;
            case TDrawMode::dmBlend:
                for (int x = 0; x < count; ++x)
                    to[x] = CombineColor(Src.CombineMode(), from[x], to[x], master);
                return;
            case TDrawMode::dmCustom:
                if (Combine)
                    for (int x = 0; x < count; ++x) Combine(from[x], to[x], master);
                return;
            case TDrawMode::dmTransparent:
                for (int x = 0; x < count; ++x)
                    if (from[x] != Src.OuterColor()) to[x] = from[x];
                return;
        }
    }
};

// Destination column x (clip-relative) takes source column columns[x]; the same for rows.
void ResampleNearest(const TBitmap32& src, const TRect& s, const TRect& dstRect, const TRect& clip,
                     const TRowWriter& put)
{
    const int cw = clip.Width(), ch = clip.Height();
    const int sw = s.Width(), sh = s.Height();
    const int dw = dstRect.Width(), dh = dstRect.Height();
    std::vector<TColor32> out(static_cast<size_t>(cw));
    std::vector<int> columns(static_cast<size_t>(cw));
    for (int x = 0; x < cw; ++x) {
        const int64_t at = (int64_t{clip.Left + x - dstRect.Left} * 2 + 1) * sw / (int64_t{dw} * 2);
        columns[static_cast<size_t>(x)] = s.Left + static_cast<int>(std::clamp<int64_t>(at, 0, sw - 1));
    }
    for (int y = 0; y < ch; ++y) {
        const int64_t at = (int64_t{clip.Top + y - dstRect.Top} * 2 + 1) * sh / (int64_t{dh} * 2);
        const TColor32* row = src.ScanLine(s.Top + static_cast<int>(std::clamp<int64_t>(at, 0, sh - 1)));
        for (int x = 0; x < cw; ++x) out[static_cast<size_t>(x)] = row[columns[static_cast<size_t>(x)]];
        put(y, out.data());
    }
}

// The plain floating-point resampler: vertical first into a float row over the source columns the clip
// needs, then horizontal. The fixed-point one below must stay within one level of it.
void ResampleFloat(const TBitmap32& src, const std::vector<TContributors>& columns,
                   const std::vector<TContributors>& rows, const TRowWriter& put)
{
    const int cw = static_cast<int>(columns.size()), ch = static_cast<int>(rows.size());
    std::vector<TColor32> out(static_cast<size_t>(cw));
    int colFrom = columns.front().First, colTo = colFrom;
    for (const auto& c : columns) {
        colFrom = std::min(colFrom, c.First);
        colTo = std::max(colTo, c.First + static_cast<int>(c.Weights.size()));
    }
    const int span = colTo - colFrom;
    std::vector<float> line(static_cast<size_t>(span) * 4);
    for (int y = 0; y < ch; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        const TContributors& r = rows[static_cast<size_t>(y)];
        for (size_t k = 0; k < r.Weights.size(); ++k) {
            const float w = r.Weights[k];
            const TColor32* row = src.ScanLine(r.First + static_cast<int>(k)) + colFrom;
            for (int x = 0; x < span; ++x) {
                const TColor32 p = row[x];
                float* l = &line[static_cast<size_t>(x) * 4];
                l[0] += w * static_cast<float>(p & 255);
                l[1] += w * static_cast<float>((p >> 8) & 255);
                l[2] += w * static_cast<float>((p >> 16) & 255);
                l[3] += w * static_cast<float>(p >> 24);
            }
        }
        for (int x = 0; x < cw; ++x) {
            const TContributors& c = columns[static_cast<size_t>(x)];
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < c.Weights.size(); ++k) {
                const float* l = &line[(static_cast<size_t>(c.First - colFrom) + k) * 4];
                for (int ch4 = 0; ch4 < 4; ++ch4) acc[ch4] += c.Weights[k] * l[ch4];
            }
            out[static_cast<size_t>(x)] =
                ToByte(acc[0]) | (ToByte(acc[1]) << 8) | (ToByte(acc[2]) << 16) | (ToByte(acc[3]) << 24);
        }
        put(y, out.data());
    }
}

// ---- The fixed-point resampler ----
//
// Weights are 16-bit integers with Bits fraction bits, so that the vector forms can multiply and add pairs of
// 16-bit lanes into 32-bit sums in one instruction. The first pass takes the 8-bit source channels and keeps
// kFraction bits of its result in a 16-bit intermediate; values are not clamped there, since a negative lobe
// of the second pass may still need them. The second pass rounds, and clamps to 0..255.
//
// The intermediate row holds pixels in pairs, the two pixels' channels side by side:
// b0 b1 g0 g1 r0 r1 a0 a1 | b2 b3 ..., so that two neighbouring taps of one channel sit in adjacent lanes.

constexpr int kFraction = 6;
// The intermediate never exceeds 255 x (sum of |weights|) x 2^kFraction, far inside 16 bits for these
// kernels. Limits on the sum of a sample's |weights| keep every 32-bit sum from overflowing: 8-bit input, and
// 16-bit input (with the rounding term).
constexpr int64_t kSumLimit8 = (int64_t{1} << 23) - 1;
constexpr int64_t kSumLimit16 = 65472;

// The fixed-point weights of one pass: Taps weights per destination sample, from source index First[i]
// (relative to the pass's base); unused taps have weight 0. Each sample's weights add up to exactly
// 1 << Bits, so flat colour stays flat and a copy at scale 1 stays a copy.
struct TFixedWeights {
    int Bits = 0;
    int Taps = 0;
    std::vector<int> First;
    std::vector<int16_t> Weights;

    const int16_t* Of(size_t i) const { return Weights.data() + i * static_cast<size_t>(Taps); }
};

// Windows start at a multiple of align (relative to base) and are padded to a multiple of tapMultiple taps.
// Bits is the most, up to maxBits, with which every weight fits 16 bits and every sum of |weights| stays
// within sumLimit: a long, shrinking kernel has small weights and gets more bits.
TFixedWeights Quantize(const std::vector<TContributors>& table, int base, int align, int tapMultiple,
                       int maxBits, int64_t sumLimit)
{
    TFixedWeights fixed;
    int taps = 1;
    for (const auto& c : table)
        taps = std::max(taps, (c.First - base) % align + static_cast<int>(c.Weights.size()));
    fixed.Taps = (taps + tapMultiple - 1) / tapMultiple * tapMultiple;
    fixed.First.resize(table.size());
    fixed.Weights.assign(table.size() * static_cast<size_t>(fixed.Taps), 0);
    std::vector<int64_t> q;
    for (int bits = maxBits;; --bits) {
        const double one = std::ldexp(1.0, bits);
        bool fits = true;
        for (size_t i = 0; i < table.size() && fits; ++i) {
            const TContributors& c = table[i];
            const int lead = (c.First - base) % align;
            fixed.First[i] = c.First - base - lead;
            q.assign(c.Weights.size(), 0);
            int64_t total = 0;
            size_t largest = 0;
            for (size_t k = 0; k < c.Weights.size(); ++k) {
                q[k] = static_cast<int64_t>(std::floor(c.Weights[k] * one + 0.5));
                total += q[k];
                if (std::abs(c.Weights[k]) > std::abs(c.Weights[largest])) largest = k;
            }
            // The rounding error goes onto the largest tap, where it weighs least.
            q[largest] += (int64_t{1} << bits) - total;
            int64_t sum = 0;
            int16_t* w = fixed.Weights.data() + i * static_cast<size_t>(fixed.Taps);
            std::fill(w, w + fixed.Taps, int16_t{0});
            for (size_t k = 0; k < q.size(); ++k) {
                fits = fits && q[k] >= -32768 && q[k] <= 32767;
                sum += std::abs(q[k]);
                w[static_cast<size_t>(lead) + k] = static_cast<int16_t>(q[k]);
            }
            fits = fits && sum <= sumLimit;
        }
        if (fits || bits <= kFraction + 1) {
            fixed.Bits = bits;
            return fixed;
        }
    }
}

// The place of channel c of pixel x in a pair-ordered row.
inline size_t PairSlot(int x, int c)
{
    return static_cast<size_t>(x & ~1) * 4 + static_cast<size_t>(c) * 2 + static_cast<size_t>(x & 1);
}

// One destination row of a vertical pass: Taps rows (already clamped to the source) with their weights, each
// row pointing at the first pixel the pass works on. Taps is even; a padding tap repeats a real row with
// weight 0. Rows of bytes are source rows; rows of words are intermediate rows, four channels per pixel.
template <typename T>
struct TDown {
    const T* const* Rows;
    const int16_t* Weights;
    int Taps;
    int Shift;
};

// One destination row of a horizontal pass over a pair-ordered row.
struct TAcross {
    const int16_t* Line;
    const TFixedWeights* Columns;
    int Shift;
};

inline int32_t Saturate16(int32_t v)
{
    return std::clamp(v, -32768, 32767);
}

// Shifted sums of the four channels of pixel i, put down as a pixel (clamped to 0..255) or as four words of
// an intermediate row.
inline void Put(TColor32* out, int i, const int32_t* sums)
{
    TColor32 pixel = 0;
    for (int c = 0; c < 4; ++c) pixel |= static_cast<TColor32>(std::clamp(sums[c], 0, 255)) << (8 * c);
    out[i] = pixel;
}

inline void Put(int16_t* out, int i, const int32_t* sums)
{
    for (int c = 0; c < 4; ++c) out[i * 4 + c] = static_cast<int16_t>(Saturate16(sums[c]));
}

// Source pixels [from, to) of a row to the pair order, unscaled.
void SpreadScalar(const uint8_t* row, int from, int to, int16_t* line)
{
    for (int x = from; x < to; ++x)
        for (int c = 0; c < 4; ++c) line[PairSlot(x, c)] = row[x * 4 + c];
}

void DownBytesScalar(const TDown<uint8_t>& v, int from, int to, int16_t* line)
{
    const int32_t round = int32_t{1} << (v.Shift - 1);
    for (int x = from; x < to; ++x)
        for (int c = 0; c < 4; ++c) {
            int32_t acc = round;
            for (int k = 0; k < v.Taps; ++k) acc += v.Weights[k] * v.Rows[k][x * 4 + c];
            line[PairSlot(x, c)] = static_cast<int16_t>(Saturate16(acc >> v.Shift));
        }
}

void DownWordsScalar(const TDown<int16_t>& v, int from, int to, TColor32* out)
{
    const int32_t round = int32_t{1} << (v.Shift - 1);
    for (int x = from; x < to; ++x) {
        int32_t sums[4];
        for (int c = 0; c < 4; ++c) {
            int32_t acc = round;
            for (int k = 0; k < v.Taps; ++k) acc += v.Weights[k] * v.Rows[k][x * 4 + c];
            sums[c] = acc >> v.Shift;
        }
        Put(out, x, sums);
    }
}

template <typename TOut>
void AcrossScalar(const TAcross& h, int from, int to, TOut* out)
{
    const int32_t round = int32_t{1} << (h.Shift - 1);
    for (int i = from; i < to; ++i) {
        const int16_t* w = h.Columns->Of(static_cast<size_t>(i));
        const int first = h.Columns->First[static_cast<size_t>(i)];
        int32_t sums[4];
        for (int c = 0; c < 4; ++c) {
            int32_t acc = round;
            for (int k = 0; k < h.Columns->Taps; ++k) acc += w[k] * h.Line[PairSlot(first + k, c)];
            sums[c] = acc >> h.Shift;
        }
        Put(out, i, sums);
    }
}

#if defined(SC_RESAMPLE_X86)

// Two neighbouring 16-bit weights as one 32-bit lane value, for the pair multiply-add.
inline int32_t WeightPair(const int16_t* w)
{
    int32_t pair;
    std::memcpy(&pair, w, sizeof pair);
    return pair;
}

// ---- SSE2: four pixels at a time down, one pixel across ----

void SpreadSse2(const uint8_t* row, int count, int16_t* line)
{
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4));
        const __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x * 4),
                         _mm_unpacklo_epi16(lo, _mm_srli_si128(lo, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x * 4 + 8),
                         _mm_unpacklo_epi16(hi, _mm_srli_si128(hi, 8)));
    }
    SpreadScalar(row, x, count, line);
}

// The shifted 32-bit sums of pixels 2j and 2j+1 (channels b g r a in each) put into pair order.
inline __m128i PairOrder(__m128i p0, __m128i p1)
{
    return _mm_packs_epi32(_mm_unpacklo_epi32(p0, p1), _mm_unpackhi_epi32(p0, p1));
}

void DownBytesSse2(const TDown<uint8_t>& v, int count, int16_t* line)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (v.Shift - 1));
    const __m128i shift = _mm_cvtsi32_si128(v.Shift);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        __m128i a0 = round, a1 = round, a2 = round, a3 = round;
        for (int k = 0; k < v.Taps; k += 2) {
            const __m128i w = _mm_set1_epi32(WeightPair(v.Weights + k));
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.Rows[k] + x * 4));
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.Rows[k + 1] + x * 4));
            // Each byte of row k beside the same byte of row k + 1.
            const __m128i lo = _mm_unpacklo_epi8(p, q), hi = _mm_unpackhi_epi8(p, q);
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
        }
        a0 = _mm_sra_epi32(a0, shift);
        a1 = _mm_sra_epi32(a1, shift);
        a2 = _mm_sra_epi32(a2, shift);
        a3 = _mm_sra_epi32(a3, shift);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x * 4), PairOrder(a0, a1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x * 4 + 8), PairOrder(a2, a3));
    }
    DownBytesScalar(v, x, count, line);
}

void DownWordsSse2(const TDown<int16_t>& v, int count, TColor32* out)
{
    const __m128i round = _mm_set1_epi32(1 << (v.Shift - 1));
    const __m128i shift = _mm_cvtsi32_si128(v.Shift);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        __m128i a0 = round, a1 = round, a2 = round, a3 = round;
        for (int k = 0; k < v.Taps; k += 2) {
            const __m128i w = _mm_set1_epi32(WeightPair(v.Weights + k));
            const auto load = [&](int row, int at) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.Rows[row] + x * 4 + at));
            };
            const __m128i p0 = load(k, 0), p1 = load(k, 8), q0 = load(k + 1, 0), q1 = load(k + 1, 8);
            // Each channel of row k beside the same channel of row k + 1; one pixel per sum.
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(p0, q0), w));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(p0, q0), w));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(p1, q1), w));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(p1, q1), w));
        }
        const __m128i w01 = _mm_packs_epi32(_mm_sra_epi32(a0, shift), _mm_sra_epi32(a1, shift));
        const __m128i w23 = _mm_packs_epi32(_mm_sra_epi32(a2, shift), _mm_sra_epi32(a3, shift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(w01, w23));
    }
    DownWordsScalar(v, x, count, out);
}

// The four channel sums of pixel i in a register, rounded and shifted, put down as Put does.
inline void Put(TColor32* out, int i, __m128i sums)
{
    const __m128i words = _mm_packs_epi32(sums, sums);
    out[i] = static_cast<TColor32>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

inline void Put(int16_t* out, int i, __m128i sums)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * 4), _mm_packs_epi32(sums, sums));
}

template <typename TOut>
void AcrossSse2(const TAcross& h, int count, TOut* out)
{
    const __m128i round = _mm_set1_epi32(1 << (h.Shift - 1));
    const __m128i shift = _mm_cvtsi32_si128(h.Shift);
    const int taps = h.Columns->Taps;
    for (int i = 0; i < count; ++i) {
        const int16_t* w = h.Columns->Of(static_cast<size_t>(i));
        const int16_t* in = h.Line + static_cast<size_t>(h.Columns->First[static_cast<size_t>(i)]) * 4;
        __m128i acc = round;
        for (int k = 0; k < taps; k += 2)
            acc = _mm_add_epi32(acc,
                                _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k * 4)),
                                               _mm_set1_epi32(WeightPair(w + k))));
        Put(out, i, _mm_sra_epi32(acc, shift));
    }
}

// ---- AVX2: eight pixels at a time down, four taps at a time across ----

#define SC_AVX2 __attribute__((target("avx2")))

SC_AVX2 void DownBytesAvx2(const TDown<uint8_t>& v, int count, int16_t* line)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi32(1 << (v.Shift - 1));
    const __m128i shift = _mm_cvtsi32_si128(v.Shift);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        __m256i a0 = round, a1 = round, a2 = round, a3 = round;
        for (int k = 0; k < v.Taps; k += 2) {
            const __m256i w = _mm256_set1_epi32(WeightPair(v.Weights + k));
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.Rows[k] + x * 4));
            const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.Rows[k + 1] + x * 4));
            // Per 128-bit half, as in the SSE2 form: a0..a3 hold pixels 0..3 below and 4..7 above.
            const __m256i lo = _mm256_unpacklo_epi8(p, q), hi = _mm256_unpackhi_epi8(p, q);
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), w));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), w));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), w));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), w));
        }
        a0 = _mm256_sra_epi32(a0, shift);
        a1 = _mm256_sra_epi32(a1, shift);
        a2 = _mm256_sra_epi32(a2, shift);
        a3 = _mm256_sra_epi32(a3, shift);
        const __m256i p01 = _mm256_packs_epi32(_mm256_unpacklo_epi32(a0, a1), _mm256_unpackhi_epi32(a0, a1));
        const __m256i p23 = _mm256_packs_epi32(_mm256_unpacklo_epi32(a2, a3), _mm256_unpackhi_epi32(a2, a3));
        // p01 holds pairs (0, 1) and (4, 5), p23 pairs (2, 3) and (6, 7).
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + x * 4),
                            _mm256_permute2x128_si256(p01, p23, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + x * 4 + 16),
                            _mm256_permute2x128_si256(p01, p23, 0x31));
    }
    DownBytesScalar(v, x, count, line);
}

SC_AVX2 void DownWordsAvx2(const TDown<int16_t>& v, int count, TColor32* out)
{
    const __m256i round = _mm256_set1_epi32(1 << (v.Shift - 1));
    const __m128i shift = _mm_cvtsi32_si128(v.Shift);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        __m256i a0 = round, a1 = round, a2 = round, a3 = round;
        for (int k = 0; k < v.Taps; k += 2) {
            const __m256i w = _mm256_set1_epi32(WeightPair(v.Weights + k));
            const auto load = [&](int row, int at) SC_AVX2 {
                return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.Rows[row] + x * 4 + at));
            };
            const __m256i p0 = load(k, 0), p1 = load(k, 16), q0 = load(k + 1, 0), q1 = load(k + 1, 16);
            // Per 128-bit half: a0 and a1 hold pixels 0 and 1 below, 2 and 3 above; a2 and a3 pixels 4..7.
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(p0, q0), w));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(p0, q0), w));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi16(p1, q1), w));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi16(p1, q1), w));
        }
        const __m256i w01 = _mm256_packs_epi32(_mm256_sra_epi32(a0, shift), _mm256_sra_epi32(a1, shift));
        const __m256i w23 = _mm256_packs_epi32(_mm256_sra_epi32(a2, shift), _mm256_sra_epi32(a3, shift));
        // The bytes come out as pixels 0 1 4 5 | 2 3 6 7.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(w01, w23), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), bytes);
    }
    DownWordsScalar(v, x, count, out);
}

template <typename TOut>
SC_AVX2 void AcrossAvx2(const TAcross& h, int count, TOut* out)
{
    const __m128i round = _mm_set1_epi32(1 << (h.Shift - 1));
    const __m128i shift = _mm_cvtsi32_si128(h.Shift);
    // Weights w0 w1 w2 w3 to w0 w1 four times in the low half and w2 w3 four times in the high.
    const __m256i spread = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const int taps = h.Columns->Taps;
    for (int i = 0; i < count; ++i) {
        const int16_t* w = h.Columns->Of(static_cast<size_t>(i));
        const int16_t* in = h.Line + static_cast<size_t>(h.Columns->First[static_cast<size_t>(i)]) * 4;
        __m256i acc = _mm256_setzero_si256();
        for (int k = 0; k < taps; k += 4) {
            const __m256i weights = _mm256_permutevar8x32_epi32(
                _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + k))), spread);
            acc = _mm256_add_epi32(
                acc,
                _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k * 4)), weights));
        }
        const __m128i sums = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        Put(out, i, _mm_sra_epi32(_mm_add_epi32(sums, round), shift));
    }
}

#undef SC_AVX2

#endif  // SC_RESAMPLE_X86

TVectorPath BestPath()
{
#if defined(SC_RESAMPLE_X86)
    return BestVectorPath(TVectorPath::Avx2);
#else
    return TVectorPath::Scalar;
#endif
}

void Spread(TVectorPath path, const uint8_t* row, int count, int16_t* line)
{
#if defined(SC_RESAMPLE_X86)
    if (path != TVectorPath::Scalar) {
        SpreadSse2(row, count, line);
        return;
    }
#endif
    (void)path;
    SpreadScalar(row, 0, count, line);
}

void Down(TVectorPath path, const TDown<uint8_t>& v, int count, int16_t* line)
{
    switch (path) {
#if defined(SC_RESAMPLE_X86)
        case TVectorPath::Avx512:  // the widest form is AVX2
        case TVectorPath::Avx2:
            DownBytesAvx2(v, count, line);
            return;
        case TVectorPath::Sse2:
            DownBytesSse2(v, count, line);
            return;
#endif
        default:
            DownBytesScalar(v, 0, count, line);
    }
}

void Down(TVectorPath path, const TDown<int16_t>& v, int count, TColor32* out)
{
    switch (path) {
#if defined(SC_RESAMPLE_X86)
        case TVectorPath::Avx512:  // the widest form is AVX2
        case TVectorPath::Avx2:
            DownWordsAvx2(v, count, out);
            return;
        case TVectorPath::Sse2:
            DownWordsSse2(v, count, out);
            return;
#endif
        default:
            DownWordsScalar(v, 0, count, out);
    }
}

template <typename TOut>
void Across(TVectorPath path, const TAcross& h, int count, TOut* out)
{
    switch (path) {
#if defined(SC_RESAMPLE_X86)
        case TVectorPath::Avx512:  // the widest form is AVX2
        case TVectorPath::Avx2:
            AcrossAvx2(h, count, out);
            return;
        case TVectorPath::Sse2:
            AcrossSse2(h, count, out);
            return;
#endif
        default:
            AcrossScalar(h, 0, count, out);
    }
}

// The source columns [From, To) the destination columns need.
struct TColumnSpan {
    int From, To;
};

TColumnSpan SpanOf(const std::vector<TContributors>& columns)
{
    TColumnSpan span{columns.front().First, columns.front().First};
    for (const auto& c : columns) {
        span.From = std::min(span.From, c.First);
        span.To = std::max(span.To, c.First + static_cast<int>(c.Weights.size()));
    }
    return span;
}

// Horizontal windows start on a pair and take whole groups of four taps; the pair-ordered row they read is
// long enough for every window, and its pixels past the span stay 0 (only zero weights reach them).
TFixedWeights AcrossWeights(const std::vector<TContributors>& columns, int colFrom, int64_t sumLimit)
{
    return Quantize(columns, colFrom, 2, 4, 22, sumLimit);
}

std::vector<int16_t> PairRow(const TFixedWeights& across, int span)
{
    int length = span + 1;
    for (int first : across.First) length = std::max(length, first + across.Taps);
    return std::vector<int16_t>(static_cast<size_t>(length) * 4, 0);
}

// Vertical first: each destination row sums its source rows into one pair-ordered row over the span, which
// the horizontal pass then reads.
void ResampleDownFirst(TVectorPath path, const TBitmap32& src, const std::vector<TContributors>& columns,
                       const std::vector<TContributors>& rows, const TRowWriter& put)
{
    const int cw = static_cast<int>(columns.size()), ch = static_cast<int>(rows.size());
    const TColumnSpan span = SpanOf(columns);
    const TFixedWeights across = AcrossWeights(columns, span.From, kSumLimit16);
    const TFixedWeights down = Quantize(rows, 0, 1, 2, 22, kSumLimit8);
    std::vector<int16_t> line = PairRow(across, span.To - span.From);
    std::vector<TColor32> out(static_cast<size_t>(cw));
    std::vector<const uint8_t*> sourceRows(static_cast<size_t>(down.Taps));
    for (int y = 0; y < ch; ++y) {
        const int first = down.First[static_cast<size_t>(y)];
        const int real = static_cast<int>(rows[static_cast<size_t>(y)].Weights.size());
        for (int k = 0; k < down.Taps; ++k)
            sourceRows[static_cast<size_t>(k)] =
                reinterpret_cast<const uint8_t*>(src.ScanLine(first + std::min(k, real - 1)) + span.From);
        Down(path, {sourceRows.data(), down.Of(static_cast<size_t>(y)), down.Taps, down.Bits - kFraction},
             span.To - span.From, line.data());
        Across(path, {line.data(), &across, across.Bits + kFraction}, cw, out.data());
        put(y, out.data());
    }
}

// Horizontal first: each source row a destination row needs is resampled across once, into a ring of
// intermediate rows as long as the vertical window; the destination rows, in order, only ever move on.
void ResampleAcrossFirst(TVectorPath path, const TBitmap32& src, const std::vector<TContributors>& columns,
                         const std::vector<TContributors>& rows, const TRowWriter& put)
{
    const int cw = static_cast<int>(columns.size()), ch = static_cast<int>(rows.size());
    const TColumnSpan span = SpanOf(columns);
    const TFixedWeights across = AcrossWeights(columns, span.From, kSumLimit8);
    const TFixedWeights down = Quantize(rows, 0, 1, 2, 22, kSumLimit16);
    std::vector<int16_t> line = PairRow(across, span.To - span.From);
    std::vector<TColor32> out(static_cast<size_t>(cw));
    const size_t ringSize = static_cast<size_t>(down.Taps);
    std::vector<int16_t> ring(ringSize * static_cast<size_t>(cw) * 4);
    std::vector<int> held(ringSize, -1);
    std::vector<const int16_t*> ringRows(ringSize);
    for (int y = 0; y < ch; ++y) {
        const int first = down.First[static_cast<size_t>(y)];
        const int real = static_cast<int>(rows[static_cast<size_t>(y)].Weights.size());
        for (int k = 0; k < down.Taps; ++k) {
            const int r = first + std::min(k, real - 1);
            const size_t slot = static_cast<size_t>(r) % ringSize;
            int16_t* row = ring.data() + slot * static_cast<size_t>(cw) * 4;
            if (held[slot] != r) {
                Spread(path, reinterpret_cast<const uint8_t*>(src.ScanLine(r) + span.From),
                       span.To - span.From, line.data());
                Across(path, {line.data(), &across, across.Bits - kFraction}, cw, row);
                held[slot] = r;
            }
            ringRows[static_cast<size_t>(k)] = row;
        }
        Down(path, {ringRows.data(), down.Of(static_cast<size_t>(y)), down.Taps, down.Bits + kFraction}, cw,
             out.data());
        put(y, out.data());
    }
}

// The two orders give results of equal quality; the one with less work runs. A horizontal multiply-add costs
// about twice a vertical one (each destination pixel gathers and sums its own window), and horizontal-first
// also spreads every source row it reads; measured on a 2.5:1 shrink.
constexpr int64_t kAcrossCost = 2;
constexpr int64_t kSpreadCost = 8;
constexpr int64_t kMaxRingBytes = int64_t{64} << 20;

void ResampleFixed(TVectorPath path, const TBitmap32& src, const std::vector<TContributors>& columns,
                   const std::vector<TContributors>& rows, const TRowWriter& put)
{
    const int64_t cw = static_cast<int64_t>(columns.size()), ch = static_cast<int64_t>(rows.size());
    const TColumnSpan span = SpanOf(columns);
    const TColumnSpan rowSpan = SpanOf(rows);
    int64_t tapsAcross = 0, tapsDown = 0;
    for (const auto& c : columns) tapsAcross = std::max<int64_t>(tapsAcross, c.Weights.size());
    for (const auto& r : rows) tapsDown = std::max<int64_t>(tapsDown, r.Weights.size());
    const int64_t downFirst = ch * (span.To - span.From) * tapsDown + ch * cw * tapsAcross * kAcrossCost;
    const int64_t acrossFirst =
        (rowSpan.To - rowSpan.From) * (cw * tapsAcross * kAcrossCost + (span.To - span.From) * kSpreadCost) +
        ch * cw * tapsDown;
    // The ring of intermediate rows stays small enough to be worth keeping; vertical-first needs one row.
    const bool ringFits = tapsDown * cw * 8 <= kMaxRingBytes;
    if (acrossFirst < downFirst && ringFits)
        ResampleAcrossFirst(path, src, columns, rows, put);
    else
        ResampleDownFirst(path, src, columns, rows, put);
}

// Resamples row by row into the clipped destination: on the path, or through the floating-point reference.
void Resample(TVectorPath path, bool reference, const TBitmap32& src, const TRect& s, const TRect& dstRect,
              const TRect& clip, TStretchFilter filter, const TRowWriter& put)
{
    if (filter == TStretchFilter::sfNearest) return ResampleNearest(src, s, dstRect, clip, put);
    const TKernel kernel = KernelOf(filter);
    const auto columns = BuildContributors(dstRect.Left, dstRect.Width(), clip.Left, clip.Right, s.Left,
                                           s.Width(), s.Left, s.Right, kernel);
    const auto rows = BuildContributors(dstRect.Top, dstRect.Height(), clip.Top, clip.Bottom, s.Top,
                                        s.Height(), s.Top, s.Bottom, kernel);
    if (reference) return ResampleFloat(src, columns, rows, put);
    ResampleFixed(path, src, columns, rows, put);
}

// Clips, then resamples through the reference or on the path.
void Stretch(TVectorPath path, bool reference, TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
             const TBitmap32& src, const TRect& srcRect, TStretchFilter filter, TDrawMode drawMode,
             const TPixelCombineEvent& combine)
{
    if (!VectorPathAvailable(path)) path = TVectorPath::Scalar;
    if (dstRect.IsEmpty() || srcRect.IsEmpty()) return;
    const TRect clip = IntersectRect(IntersectRect(dstClip, dst.BoundsRect()), dstRect);
    const TRect s = IntersectRect(srcRect, src.BoundsRect());
    if (clip.IsEmpty() || s.IsEmpty()) return;
    // A source rectangle reaching outside the source is cut to it, so only real pixels are sampled. Rows are
    // put down as they are finished, so a bitmap stretched onto itself samples a copy.
    TBitmap32 copy;
    if (&src == &dst) copy.Assign(src);
    const TBitmap32& from = &src == &dst ? copy : src;
    Resample(path, reference, from, s, dstRect, clip, filter, {dst, clip, src, drawMode, combine});
}

}  // namespace

void StretchTransfer(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip, const TBitmap32& src,
                     const TRect& srcRect, TStretchFilter filter, TDrawMode drawMode,
                     const TPixelCombineEvent& combine)
{
    StretchTransfer(BestPath(), dst, dstRect, dstClip, src, srcRect, filter, drawMode, combine);
}

void StretchTransfer(TVectorPath path, TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                     const TBitmap32& src, const TRect& srcRect, TStretchFilter filter, TDrawMode drawMode,
                     const TPixelCombineEvent& combine)
{
    Stretch(path, false, dst, dstRect, dstClip, src, srcRect, filter, drawMode, combine);
}

void StretchTransferReference(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                              const TBitmap32& src, const TRect& srcRect, TStretchFilter filter,
                              TDrawMode drawMode, const TPixelCombineEvent& combine)
{
    Stretch(TVectorPath::Scalar, true, dst, dstRect, dstClip, src, srcRect, filter, drawMode, combine);
}
