#include "imaging/dtpUtil.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "imaging/ExactDivider.h"
#include "imaging/FloatDivider.h"
#include "platform/MergeRow.h"
#include "platform/Blend.h"
#include "platform/Rounding.h"
#include "platform/ScratchPixels.h"
#include "platform/ThreadPool.h"
#include "platform/VectorPaths.h"

namespace {

// Below this many words a kernel runs on the calling thread: handing out work would cost more than it saves.
constexpr int64_t kParallelWords = int64_t{1} << 17;
// Column passes hand out columns in groups of this many.
constexpr int64_t kColumnGroup = 64;

size_t ChunksFor(TThreadPool& pool, int64_t words)
{
    if (words < kParallelWords) return 1;
    return std::min<size_t>(pool.ThreadCount(), static_cast<size_t>(words / (kParallelWords / 2)));
}

// ---- box pass ----

// One box pass writes, for every position k of a buffer of N words, the truncated mean of the window
// [k + Offset - Size + 1, k + Offset] of its source, counting only the words inside [0, N): rows run into
// each other. Source and destination may be windows onto the whole line: Src holds the positions from SrcLo
// on (every position the windows of the range reach inside [0, N)), Dst receives the range's positions from
// DstLo on.
struct TPassGeometry {
    const uint32_t* Src;
    int64_t SrcLo;
    uint32_t* Dst;
    int64_t DstLo;
    int64_t N;
    int64_t Offset;
    int64_t Size;
};

uint64_t SumRange(const TPassGeometry& g, int64_t from, int64_t to)  // [from, to) within [0, n)
{
    from = std::max<int64_t>(from, 0);
    to = std::min(to, g.N);
    uint64_t sum = 0;
    for (int64_t j = from; j < to; ++j) sum += g.Src[j - g.SrcLo];
    return sum;
}

// The running sum as it stands before step `begin` of a pass that starts with the sum of src[0 .. offset - 1]
// and then adds src[k + offset] and subtracts src[k + offset - size] at every step k. That is the window
// [begin + offset - size, begin + offset) plus, when offset exceeds size, the words src[0 .. offset - size -
// 1] that were summed at the start but never leave.
uint64_t SeedSum(const TPassGeometry& g, int64_t begin)
{
    uint64_t sum = SumRange(g, begin + g.Offset - g.Size, begin + g.Offset);
    if (g.Offset > g.Size) sum += SumRange(g, 0, std::min(g.Offset - g.Size, begin + g.Offset - g.Size));
    return sum;
}

// Truncating division of numerators below 2^31 by a divisor from 2 up, as one 32 x 32 -> 64-bit multiply
// and a shift: with l = ceil(log2 d), S = 31 + l and m = ceil(2^S / d) < 2^32, the error e = m d - 2^S stays
// below 2^l, so n m / 2^S exceeds n / d by less than n 2^l / (d 2^S) < 1 / d (the argument of TExactDivider
// with 31-bit numerators). Every box pass of a plane whose largest word times the window stays below 2^31
// sums below it, since a mean never exceeds the largest word.
struct TSmallDivider {
    // largestSum bounds every numerator; where it stays below the reach of TFloatDivider, Inverse is that
    // divider's and the vector chains divide in float.
    explicit TSmallDivider(uint32_t divisor, uint64_t largestSum = UINT64_MAX)
    {
        const int l = static_cast<int>(std::bit_width(divisor - 1));
        Shift = 31 + l;
        Magic = static_cast<uint32_t>(((uint64_t{1} << Shift) + divisor - 1) / divisor);
        if (largestSum < TFloatDivider::kCapLimit) {
            const TFloatDivider inverse(divisor);
            if (largestSum < inverse.Cap) Inverse = inverse.Inverse;
        }
    }
    uint64_t Divide(uint64_t numerator) const { return (numerator * Magic) >> Shift; }
    uint32_t Magic;
    int Shift;
    float Inverse = 0;  // 0: the numerators may reach past the float division
};

constexpr uint64_t kSmallNumerators = uint64_t{1} << 31;

#if defined(__SSE2__)
inline void TransposeLanes(__m128i& a, __m128i& b, __m128i& c, __m128i& d)
{
    const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
    const __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(t0, t1);
    b = _mm_unpackhi_epi64(t0, t1);
    c = _mm_unpacklo_epi64(t2, t3);
    d = _mm_unpackhi_epi64(t2, t3);
}

inline __m128i DivideLanes(__m128i n, __m128i magic, __m128i shift)
{
    const __m128i even = _mm_srl_epi64(_mm_mul_epu32(n, magic), shift);
    const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(n, 32), magic), shift);
    return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

inline __m128i LoadLanes(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// 4 x length steps of a check-free stretch as four segments of `length` steps (a multiple of 4), one to a
// lane, each seeded with its own window sum (31-bit sums, which wrap harmlessly in between). Four words of
// each segment are turned into four steps of all segments and back. Returns the sum after the last step.
uint32_t SegmentSteps(const uint32_t* entering, const uint32_t* leaving, uint32_t* out, int64_t length,
                      const uint32_t (&seeds)[4], const TSmallDivider& divider)
{
    const __m128i magic = _mm_set1_epi32(static_cast<int>(divider.Magic));
    const __m128i shift = _mm_cvtsi32_si128(divider.Shift);
    __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(seeds));
    const int64_t l1 = length, l2 = 2 * length, l3 = 3 * length;
    for (int64_t i = 0; i < length; i += 4) {
        __m128i e0 = LoadLanes(entering + i), e1 = LoadLanes(entering + l1 + i);
        __m128i e2 = LoadLanes(entering + l2 + i), e3 = LoadLanes(entering + l3 + i);
        __m128i v0 = LoadLanes(leaving + i), v1 = LoadLanes(leaving + l1 + i);
        __m128i v2 = LoadLanes(leaving + l2 + i), v3 = LoadLanes(leaving + l3 + i);
        TransposeLanes(e0, e1, e2, e3);
        TransposeLanes(v0, v1, v2, v3);
        sum = _mm_sub_epi32(_mm_add_epi32(sum, e0), v0);
        __m128i q0 = DivideLanes(sum, magic, shift);
        sum = _mm_sub_epi32(_mm_add_epi32(sum, e1), v1);
        __m128i q1 = DivideLanes(sum, magic, shift);
        sum = _mm_sub_epi32(_mm_add_epi32(sum, e2), v2);
        __m128i q2 = DivideLanes(sum, magic, shift);
        sum = _mm_sub_epi32(_mm_add_epi32(sum, e3), v3);
        __m128i q3 = DivideLanes(sum, magic, shift);
        TransposeLanes(q0, q1, q2, q3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), q0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + l1 + i), q1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + l2 + i), q2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + l3 + i), q3);
    }
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(sum, 3)));
}
#endif

template <typename TDivider>
void PassRange(const TPassGeometry& g, const TDivider& divider, int64_t begin, int64_t end)
{
    const uint32_t* src = g.Src;
    uint32_t* dst = g.Dst;
    const int64_t o = g.Offset, s = g.Size, n = g.N, lo = g.SrcLo;
    uint64_t sum = SeedSum(g, begin);
    // Steps where both the entering and the leaving word lie inside the buffer need no checks.
    const int64_t innerFrom = std::clamp(std::max(-o, s - o), begin, end);
    const int64_t innerTo = std::clamp(std::min(n - o, n + s - o), innerFrom, end);
    const auto checkedStep = [&](int64_t k) {
        const int64_t in = k + o, out = k + o - s;
        if (in >= 0 && in < n) sum += src[in - lo];
        if (out >= 0 && out < n) sum -= src[out - lo];
        dst[k - g.DstLo] = static_cast<uint32_t>(divider.Divide(sum));
    };
    int64_t k = begin;
    for (; k < innerFrom; ++k) checkedStep(k);
    if (k < innerTo) {
        const uint32_t* entering = src + (k + o - lo);
        const uint32_t* leaving = src + (k + o - s - lo);
        uint32_t* out = dst + (k - g.DstLo);
        const int64_t count = innerTo - k;
        int64_t i = 0;
#if defined(__SSE2__)
        // With 31-bit sums the stretch runs as four segments side by side, each seeded on its own.
        if constexpr (std::is_same_v<TDivider, TSmallDivider>) {
            const int64_t length = count / 16 * 4;
            if (length > 0) {
                uint32_t seeds[4] = {static_cast<uint32_t>(sum)};
                for (int j = 1; j < 4; ++j) seeds[j] = static_cast<uint32_t>(SeedSum(g, k + j * length));
                sum = SegmentSteps(entering, leaving, out, length, seeds, divider);
                i = 4 * length;
            }
        }
#endif
        for (; i < count; ++i) {
            sum += entering[i];
            sum -= leaving[i];
            out[i] = static_cast<uint32_t>(divider.Divide(sum));
        }
        k = innerTo;
    }
    for (; k < end; ++k) checkedStep(k);
}

void RunPass(const uint32_t* src, uint32_t* dst, int64_t n, int offset, int size, TThreadPool& pool)
{
    if (size <= 0 || n < size) return;
    const TPassGeometry g{src, 0, dst, 0, n, offset, size};
    const TExactDivider divider(static_cast<uint32_t>(size));
    // Every chunk seeds its own window sum, so the words come out the same however the line is cut.
    pool.ParallelFor(
        static_cast<size_t>(n),
        [&](size_t begin, size_t end) {
            PassRange(g, divider, static_cast<int64_t>(begin), static_cast<int64_t>(end));
        },
        ChunksFor(pool, n));
}

// Four box passes of one window size chained, as the Gauss blur runs them along a line. Run one after the
// other they would sweep the whole plane through memory eight times; here each block of the line goes through
// all four while it sits in the cache. Each pass's words are a function of position alone (the mean of a
// window of the pass before), so a block only needs the earlier passes over the positions its windows reach,
// and the result is the same bits as four whole passes.
constexpr int64_t kChainBlock = 16384;
constexpr int kChainLength = 4;

// Windows longer than this chain through the whole-line passes: the margins a block needs would outgrow it.
constexpr int64_t kLongestChainedWindow = kChainBlock / 4;

struct TPassChain {
    const uint32_t* Src;
    uint32_t* Dst;
    int64_t N;
    int64_t Size;
    std::array<int64_t, kChainLength> Offsets;
    // Dst holds the last pass's positions from DstLo on.
    int64_t DstLo = 0;
};

// lo[t], hi[t]: the positions pass t must produce so that the last pass can produce [begin, end). Pass t
// at step k reads pass t - 1 from k + offset - size (the word that leaves) to k + offset - 1; lo[0], hi[0]
// are the source words the first pass reads.
struct TChainReach {
    std::array<int64_t, kChainLength + 1> Lo{}, Hi{};
};

TChainReach ReachOf(const TPassChain& c, int64_t begin, int64_t end)
{
    TChainReach r;
    r.Lo[kChainLength] = begin;
    r.Hi[kChainLength] = end;
    for (int t = kChainLength; t > 0; --t) {
        const int64_t o = c.Offsets[static_cast<size_t>(t - 1)];
        r.Lo[static_cast<size_t>(t - 1)] = std::max<int64_t>(r.Lo[static_cast<size_t>(t)] + o - c.Size, 0);
        r.Hi[static_cast<size_t>(t - 1)] = std::min(r.Hi[static_cast<size_t>(t)] + o, c.N);
    }
    return r;
}

// The chain for [begin, end) from src, which holds the source words from srcLo on.
template <typename TDivider>
void ChainRange(const TPassChain& c, const TDivider& divider, int64_t begin, int64_t end, const uint32_t* src,
                int64_t srcLo, std::array<std::vector<uint32_t>, 2>& buffers)
{
    const TChainReach reach = ReachOf(c, begin, end);
    const auto& lo = reach.Lo;
    const auto& hi = reach.Hi;
    for (int t = 1; t <= kChainLength; ++t) {
        const bool last = t == kChainLength;
        std::vector<uint32_t>& buffer = buffers[static_cast<size_t>(t % 2)];
        const int64_t from = lo[static_cast<size_t>(t)], to = hi[static_cast<size_t>(t)];
        if (!last && buffer.size() < static_cast<size_t>(to - from))
            buffer.resize(static_cast<size_t>(to - from));
        const TPassGeometry g{src,
                              srcLo,
                              last ? c.Dst : buffer.data(),
                              last ? c.DstLo : from,
                              c.N,
                              c.Offsets[static_cast<size_t>(t - 1)],
                              c.Size};
        PassRange(g, divider, from, to);
        src = buffer.data();
        srcLo = from;
    }
}

// With Src == Dst the chain works in place: a block writes only its own positions, after reading them, but
// its windows reach into the neighbouring blocks, which may be written first. So the words of every block
// that its neighbours read (at most four windows on either side, less than a block) are set aside before
// any block is written, and each block reads its own words and those set aside through a buffer of its own.
template <typename TDivider>
void RunChainWith(const TPassChain& c, const TDivider& divider, TThreadPool& pool)
{
    const int64_t blocks = (c.N + kChainBlock - 1) / kChainBlock;
    const bool inPlace = c.Src == c.Dst;
    const int64_t reach = kChainLength * c.Size;
    std::vector<uint32_t> margins;
    if (inPlace) {
        margins.resize(static_cast<size_t>(blocks * 2 * reach));
        for (int64_t b = 0; b < blocks; ++b) {
            const int64_t begin = b * kChainBlock, end = std::min(begin + kChainBlock, c.N);
            const TChainReach r = ReachOf(c, begin, end);
            uint32_t* m = margins.data() + b * 2 * reach;
            std::copy(c.Src + r.Lo[0], c.Src + begin, m);
            std::copy(c.Src + end, c.Src + r.Hi[0], m + reach);
        }
    }
    pool.ParallelFor(
        static_cast<size_t>(blocks),
        [&](size_t first, size_t last) {
            std::array<std::vector<uint32_t>, 2> buffers;
            std::vector<uint32_t> own;
            for (auto b = static_cast<int64_t>(first); b < static_cast<int64_t>(last); ++b) {
                const int64_t begin = b * kChainBlock, end = std::min(begin + kChainBlock, c.N);
                if (!inPlace) {
                    ChainRange(c, divider, begin, end, c.Src, 0, buffers);
                    continue;
                }
                const TChainReach r = ReachOf(c, begin, end);
                const uint32_t* m = margins.data() + b * 2 * reach;
                own.resize(static_cast<size_t>(r.Hi[0] - r.Lo[0]));
                uint32_t* o = own.data();
                o = std::copy(m, m + (begin - r.Lo[0]), o);
                o = std::copy(c.Src + begin, c.Src + end, o);
                std::copy(m + reach, m + reach + (r.Hi[0] - end), o);
                ChainRange(c, divider, begin, end, own.data(), r.Lo[0], buffers);
            }
        },
        ChunksFor(pool, c.N));
}

void RunChain(const TPassChain& c, bool smallSums, TThreadPool& pool)
{
    if (smallSums)
        RunChainWith(c, TSmallDivider(static_cast<uint32_t>(c.Size)), pool);
    else
        RunChainWith(c, TExactDivider(static_cast<uint32_t>(c.Size)), pool);
}

// Four passes from src into dst (src keeps its words when the window is short enough to chain; otherwise
// both buffers are worked in and the result still lands in dst).
void RunPasses(uint32_t* src, uint32_t* dst, int64_t n, int size,
               const std::array<int64_t, kChainLength>& offsets, bool smallSums, TThreadPool& pool)
{
    if (size <= kLongestChainedWindow) {
        RunChain({src, dst, n, size, offsets}, smallSums, pool);
        return;
    }
    for (int t = 0; t < kChainLength; ++t) {
        const bool toDst = t % 2 == 0;
        RunPass(toDst ? src : dst, toDst ? dst : src, n, static_cast<int>(offsets[static_cast<size_t>(t)]),
                size, pool);
    }
    std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(uint32_t));
}

// Four passes whose result replaces the words of line; spare is worked in when the window is too long to
// chain.
void RunPassesInPlace(uint32_t* line, uint32_t* spare, int64_t n, int size,
                      const std::array<int64_t, kChainLength>& offsets, bool smallSums, TThreadPool& pool)
{
    if (size <= kLongestChainedWindow) {
        RunChain({line, line, n, size, offsets}, smallSums, pool);
        return;
    }
    RunPasses(line, spare, n, size, offsets, smallSums, pool);
    std::memcpy(line, spare, static_cast<size_t>(n) * sizeof(uint32_t));
}

// ---- transpose ----

#if defined(__SSE2__)
inline void Transpose4x4(const uint32_t* src, int64_t srcStride, uint32_t* dst, int64_t dstStride)
{
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + srcStride));
    const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * srcStride));
    const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * srcStride));
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1);
    const __m128i t1 = _mm_unpacklo_epi32(r2, r3);
    const __m128i t2 = _mm_unpackhi_epi32(r0, r1);
    const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + dstStride), _mm_unpackhi_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * dstStride), _mm_unpacklo_epi64(t2, t3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * dstStride), _mm_unpackhi_epi64(t2, t3));
}
#endif

// Source columns [c0, c1) of every source row; cut into tiles that stay in the first-level cache.
void TransposeColumns(const uint32_t* src, uint32_t* dst, int64_t w, int64_t h, int64_t c0, int64_t c1)
{
    constexpr int64_t kTile = 64;
    for (int64_t rt = 0; rt < h; rt += kTile) {
        const int64_t rEnd = std::min(rt + kTile, h);
        for (int64_t ct = c0; ct < c1; ct += kTile) {
            const int64_t cEnd = std::min(ct + kTile, c1);
            int64_t r = rt;
#if defined(__SSE2__)
            for (; r + 4 <= rEnd; r += 4) {
                int64_t c = ct;
                for (; c + 4 <= cEnd; c += 4) Transpose4x4(src + r * w + c, w, dst + c * h + r, h);
                for (; c < cEnd; ++c)
                    for (int64_t i = 0; i < 4; ++i) dst[c * h + r + i] = src[(r + i) * w + c];
            }
#endif
            for (; r < rEnd; ++r)
                for (int64_t c = ct; c < cEnd; ++c) dst[c * h + r] = src[r * w + c];
        }
    }
}

void RunTranspose(const uint32_t* src, uint32_t* dst, int64_t w, int64_t h, TThreadPool& pool)
{
    pool.ParallelFor(
        static_cast<size_t>(w),
        [&](size_t begin, size_t end) {
            TransposeColumns(src, dst, w, h, static_cast<int64_t>(begin), static_cast<int64_t>(end));
        },
        ChunksFor(pool, w * h));
}

void TransposeBitmap(const TBitmap32& src, TBitmap32& dst, int w, int h, TThreadPool& pool)
{
    const int64_t n = int64_t{w} * h;
    if (w <= 0 || h <= 0 || src.PixelCount() < n || dst.PixelCount() < n) return;
    RunTranspose(src.Bits(), dst.Bits(), w, h, pool);
}

// ---- column passes ----

// A box pass along the columns of a w x h plane gives the bits of a pass along the line of its transpose,
// where position c h + r holds word (r, c) and a window near a column's end runs on into the next column
// (before the first column and after the last there are only zeros). Run on the plane as it lies, the sums
// of adjacent columns go down the rows side by side and no transpose is needed. The window of (r, c) covers
// rows r + o - s + 1 .. r + o; rows from h on are the next column's rows from 0, rows below 0 the previous
// column's rows from h - 1 down. That reach of at most one column holds when o < h and s - o < h.
struct TColumnPass {
    const uint32_t* Src;
    uint32_t* Dst;
    int64_t W, H;
    int64_t Offset, Size;
};

bool ColumnPassFits(int64_t w, int64_t h, int64_t offset, int64_t size)
{
    return w >= 1 && h >= 2 && offset < h && size - offset < h && offset >= 0 && size > offset;
}

// One column, every word checked: for the plane's first and last columns and those left over by the strips.
template <typename TDivider>
void ColumnPassChecked(const TColumnPass& p, const TDivider& divider, int64_t c)
{
    const int64_t w = p.W, h = p.H, o = p.Offset, s = p.Size;
    const auto at = [&](int64_t row, int64_t column) -> uint64_t {
        if (row >= h) {
            row -= h;
            ++column;
        } else if (row < 0) {
            row += h;
            --column;
        }
        return column >= 0 && column < w ? p.Src[row * w + column] : 0;
    };
    uint64_t sum = 0;
    for (int64_t d = o - s; d < o; ++d) sum += at(d, c);
    for (int64_t r = 0; r < h; ++r) {
        sum += at(r + o, c);
        sum -= at(r + o - s, c);
        p.Dst[r * w + c] = static_cast<uint32_t>(divider.Divide(sum));
    }
}

#if defined(__SSE2__)
// kStripLanes adjacent columns that have neighbours on both sides, four to a register, with 31-bit sums.
constexpr int kStripRegisters = 4;
constexpr int64_t kStripColumns = 4 * kStripRegisters;

inline __m128i Load(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void ColumnStrip(const TColumnPass& p, const TSmallDivider& divider, int64_t c0)
{
    const int64_t w = p.W, h = p.H, o = p.Offset, s = p.Size;
    const uint32_t* const src = p.Src;
    const __m128i magic = _mm_set1_epi32(static_cast<int>(divider.Magic));
    const __m128i shift = _mm_cvtsi32_si128(divider.Shift);
    __m128i sum[kStripRegisters];
    for (int u = 0; u < kStripRegisters; ++u) sum[u] = _mm_setzero_si128();
    // Rows o - s .. -1 of each column are the previous column's rows h + o - s .. h - 1.
    for (int64_t d = o - s; d < o; ++d) {
        const uint32_t* row = d < 0 ? src + (d + h) * w + c0 - 1 : src + d * w + c0;
        for (int u = 0; u < kStripRegisters; ++u) sum[u] = _mm_add_epi32(sum[u], Load(row + 4 * u));
    }
    for (int64_t r = 0; r < h; ++r) {
        const int64_t in = r + o, out = r + o - s;
        const uint32_t* entering = in < h ? src + in * w + c0 : src + (in - h) * w + c0 + 1;
        const uint32_t* leaving = out >= 0 ? src + out * w + c0 : src + (out + h) * w + c0 - 1;
        uint32_t* dst = p.Dst + r * w + c0;
        for (int u = 0; u < kStripRegisters; ++u) {
            sum[u] = _mm_sub_epi32(_mm_add_epi32(sum[u], Load(entering + 4 * u)), Load(leaving + 4 * u));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * u), DivideLanes(sum[u], magic, shift));
        }
    }
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) inline __m256i Load8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The same strip eight columns to a register where the processor has 256-bit integer vectors: the same
// operations lane by lane, so the same bits. Where there is room, strips of kWideStripColumns: each step
// down the rows then does four times the work for the same three rows (and pages) it touches.
constexpr int64_t kWideStripColumns = 64;

template <int kRegisters>
__attribute__((target("avx2"))) void ColumnStripAvx2(const TColumnPass& p, const TSmallDivider& divider,
                                                     int64_t c0)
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

bool HasAvx2()
{
    return BestVectorPath() >= TVectorPath::Avx2;
}
#endif

// Columns [c0, c1) of one pass: whole strips between the plane's first and last column, the rest checked.
template <typename TDivider>
void ColumnPassRange(const TColumnPass& p, const TDivider& divider, int64_t c0, int64_t c1)
{
    int64_t c = c0;
#if defined(__SSE2__)
    if constexpr (std::is_same_v<TDivider, TSmallDivider>) {
        for (; c < c1; ++c) {
            if (c >= 1 && c + kStripColumns <= std::min(c1, p.W - 1)) {
#if defined(__x86_64__) && defined(__GNUC__)
                if (HasAvx2() && c + kWideStripColumns <= std::min(c1, p.W - 1)) {
                    ColumnStripAvx2<static_cast<int>(kWideStripColumns / 8)>(p, divider, c);
                    c += kWideStripColumns - 1;
                    continue;
                }
                if (HasAvx2())
                    ColumnStripAvx2<static_cast<int>(kStripColumns / 8)>(p, divider, c);
                else
#endif
                    ColumnStrip(p, divider, c);
                c += kStripColumns - 1;
            } else {
                ColumnPassChecked(p, divider, c);
            }
        }
        return;
    }
#endif
    for (; c < c1; ++c) ColumnPassChecked(p, divider, c);
}

template <typename TDivider>
void RunColumnPassWith(const TColumnPass& p, const TDivider& divider, TThreadPool& pool)
{
    // Chunks of whole strips, so that the strips fall on the same columns however the plane is cut.
    const int64_t groups = (p.W + kColumnGroup - 1) / kColumnGroup;
    pool.ParallelFor(
        static_cast<size_t>(groups),
        [&](size_t begin, size_t end) {
            ColumnPassRange(p, divider, static_cast<int64_t>(begin) * kColumnGroup,
                            std::min(static_cast<int64_t>(end) * kColumnGroup, p.W));
        },
        std::min<size_t>(ChunksFor(pool, p.W * p.H), static_cast<size_t>(groups)));
}

void RunColumnPass(const TColumnPass& p, bool smallSums, TThreadPool& pool)
{
    if (smallSums)
        RunColumnPassWith(p, TSmallDivider(static_cast<uint32_t>(p.Size)), pool);
    else
        RunColumnPassWith(p, TExactDivider(static_cast<uint32_t>(p.Size)), pool);
}

// ---- column chain ----

#if defined(__x86_64__) && defined(__GNUC__)
// The four column passes chained down a strip of adjacent columns: every step down the rows produces one row
// of each pass, each pass trailing the one before by its offset, so the plane is read once and written once
// instead of being swept four times. A pass's window of s rows of the pass before ends o rows below the row
// it produces; the last s rows of each of the first three passes stay in a ring with one slot for every step
// modulo s, where the row that leaves a window is the one stored s steps before. Rows past a column's ends
// are the neighbouring columns' rows of the same pass, worked out again from the source rows they reach: a
// pass's word is a function of its position alone, so they are the same bits. That holds while everything
// the chain reaches lies within one column on either side (ColumnChainFits).
struct TColumnChain {
    const uint32_t* Src;
    uint32_t* Dst;
    int64_t W, H, Size;
    std::array<int64_t, kChainLength> Offsets;  // of the passes in the order they run
    uint32_t Largest;                           // the plane's largest word, which bounds every pass's words
};

// Pass t produces row i + (Offsets[t + 1] + ... + Offsets[3]) at step i and reads the pass before up to row
// i + (Offsets[t] + ... + Offsets[3]); the first pass starts 3 s steps before row 0 of the last, so the
// source rows reached run from Lead - 4 s to h - 1 + Lead, Lead being the sum of all offsets.
int64_t LeadOf(const TColumnChain& c)
{
    return c.Offsets[0] + c.Offsets[1] + c.Offsets[2] + c.Offsets[3];
}

bool ColumnChainFits(const TColumnChain& c)
{
    const int64_t lead = LeadOf(c);
    return c.W >= 3 && c.Size >= 2 && lead <= c.H && kChainLength * c.Size - lead <= c.H;
}

// Scratch kept by each thread between blurs: the rings of the strips and the lines of the checked columns.
struct TChainScratch {
    std::vector<uint32_t> Ring, Line, Column;
    std::array<std::vector<uint32_t>, 2> Buffers;
};

TChainScratch& ThreadChainScratch()
{
    thread_local TChainScratch scratch;
    return scratch;
}

// One column, every word checked, as a stretch of the transposed line: for the plane's first and last
// columns and those the strips leave over.
void ColumnChainChecked(const TColumnChain& c, const TSmallDivider& divider, int64_t column,
                        TChainScratch& scratch)
{
    const int64_t w = c.W, h = c.H;
    const int64_t begin = column * h, end = begin + h;
    const TPassChain line{nullptr, nullptr, w * h, c.Size, c.Offsets, begin};
    const TChainReach reach = ReachOf(line, begin, end);
    scratch.Line.resize(static_cast<size_t>(reach.Hi[0] - reach.Lo[0]));
    scratch.Column.resize(static_cast<size_t>(h));
    for (int64_t p = reach.Lo[0]; p < reach.Hi[0]; ++p)
        scratch.Line[static_cast<size_t>(p - reach.Lo[0])] = c.Src[(p % h) * w + p / h];
    TPassChain chain = line;
    chain.Dst = scratch.Column.data();
    ChainRange(chain, divider, begin, end, scratch.Line.data(), reach.Lo[0], scratch.Buffers);
    for (int64_t r = 0; r < h; ++r) c.Dst[r * w + column] = scratch.Column[static_cast<size_t>(r)];
}

constexpr int kChainRegisters = 2;
constexpr int64_t kChainStripColumns = 8 * kChainRegisters;

// Where a strip's lines lie: word r of lane j at Src[r SrcStride + j], the line before lane 0 and the one
// after the last lane one word to either side; the last pass's word r of lane j goes to Dst[r DstStride + j].
struct TChainStrip {
    const uint32_t* Src;
    int64_t SrcStride;
    uint32_t* Dst;
    int64_t DstStride;
};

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

__attribute__((target("avx2"), always_inline)) inline __m256i DivideLanes8(__m256i n, TIntLanes d)
{
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(n, d.Magic), d.Shift);
    const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(n, 32), d.Magic), d.OddShift);
    return _mm256_blend_epi32(even, odd, 0xAA);
}

__attribute__((target("avx2"), always_inline)) inline __m256i DivideLanes8(__m256i n, TFloatLanes d)
{
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), d.Inverse));
}

// A band of rows turns into a tile whose columns are the band's rows and the rows on either side of it.
constexpr int64_t kTileStride = kChainStripColumns + 2;
// How many rows ahead a strip down a plane asks for the lines it is going to read and write.
constexpr int64_t kColumnAhead = 40;

// The running sums of the four passes for one register of lanes.
// Aligned by hand: without AVX enabled for the whole file the compiler gives 256-bit vectors 16-byte
// alignment.
struct alignas(32) TChainSums {
    __m256i Pass[kChainLength];
};

// A pass that reads the pass before through its ring: v is the word that enters the window, the cell holds
// the one that leaves it and takes v in its place.
template <typename TLanes>
__attribute__((target("avx2"), always_inline)) inline __m256i RingPassAvx2(uint32_t* cell, __m256i v,
                                                                           __m256i& sum, TLanes lanes)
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
__attribute__((target("avx2"), always_inline)) inline void ChainStepAvx2(const uint32_t* entering,
                                                                         const uint32_t* leaving,
                                                                         uint32_t* cells, int64_t ringStride,
                                                                         uint32_t* out, TChainSums& sum,
                                                                         TLanes lanes)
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

// A strip's lines laid out down a plane or a tile (TChainStrip): row r of the lines at Src + r SrcStride;
// rows before the first and past the last are the neighbouring lines' (one word to either side).
struct TStripRows {
    TChainStrip Strip;
    int64_t H;

    const uint32_t* Row(int64_t r) const
    {
        return r < 0    ? Strip.Src + (r + H) * Strip.SrcStride - 1
               : r >= H ? Strip.Src + (r - H) * Strip.SrcStride + 1
                        : Strip.Src + r * Strip.SrcStride;
    }
    uint32_t* Out(int64_t i) const { return Strip.Dst + i * Strip.DstStride; }
    // Down the rows of a plane each step reaches new lines far apart, which come late unless asked for ahead.
    __attribute__((target("avx2"), always_inline)) void Prefetch(int64_t i, int64_t lead, bool writing) const
    {
        if (Strip.SrcStride <= kTileStride) return;
        const uint32_t* later = Row(std::min(i + lead + kColumnAhead, 2 * H - 1));
        _mm_prefetch(reinterpret_cast<const char*>(later), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(later + kChainStripColumns - 1), _MM_HINT_T0);
        if (writing && i + kColumnAhead < H) {
            uint32_t* written = Out(i + kColumnAhead);
            _mm_prefetch(reinterpret_cast<const char*>(written), _MM_HINT_ET0);
            _mm_prefetch(reinterpret_cast<const char*>(written + kChainStripColumns - 1), _MM_HINT_ET0);
        }
    }
};

// The state of a strip between runs of steps: the running sums and the slot of the rings the next step uses.
struct TStripState {
    TChainSums Sums[kChainRegisters];
    int64_t Slot = 0;
};

template <int kPasses, typename TLanes>
__attribute__((target("avx2"))) void ChainStepsAvx2(const TStripRows& rows, int64_t s, int64_t lead,
                                                    int64_t from, int64_t to, TStripState& state,
                                                    uint32_t* ring, TLanes lanes)
{
    static_assert(kChainRegisters == 2);
    const int64_t ringStride = s * kChainStripColumns;
    // Copies the compiler can keep in registers through the loop.
    TChainSums low = state.Sums[0], high = state.Sums[1];
    int64_t slot = state.Slot;
    for (int64_t i = from; i < to; ++i) {
        rows.Prefetch(i, lead, kPasses == kChainLength);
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
__attribute__((target("avx2"))) void ChainStripWith(const TColumnChain& c, const TChainStrip& strip,
                                                    TLanes lanes, uint32_t* ring)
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

__attribute__((target("avx2"))) void ChainStripAvx2(const TColumnChain& c, const TChainStrip& strip,
                                                    const TSmallDivider& divider, uint32_t* ring)
{
    if (divider.Inverse != 0) {
        ChainStripWith(c, strip, TFloatLanes{_mm256_set1_ps(divider.Inverse)}, ring);
        return;
    }
    const TIntLanes lanes{_mm256_set1_epi32(static_cast<int>(divider.Magic)),
                          _mm_cvtsi32_si128(divider.Shift), _mm_cvtsi32_si128(divider.Shift - 32)};
    ChainStripWith(c, strip, lanes, ring);
}

// GCC 12's 512-bit intrinsics start from an undefined register it then reports as maybe uninitialized.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The same chain with a strip's sixteen lanes in one 512-bit register where the processor has them: the same
// operations lane by lane on the same rings, so the same bits, for half the instructions.
bool HasAvx512()
{
    return BestVectorPath() == TVectorPath::Avx512;
}

struct TIntLanes16 {
    __m512i Magic;
    __m128i Shift, OddShift;
};

struct TFloatLanes16 {
    __m512 Inverse;
};

__attribute__((target("avx512f"), always_inline)) inline __m512i DivideLanes16(__m512i n, TIntLanes16 d)
{
    const __m512i even = _mm512_srl_epi64(_mm512_mul_epu32(n, d.Magic), d.Shift);
    const __m512i odd = _mm512_srl_epi64(_mm512_mul_epu32(_mm512_srli_epi64(n, 32), d.Magic), d.OddShift);
    return _mm512_mask_blend_epi32(0xAAAA, even, odd);
}

__attribute__((target("avx512f"), always_inline)) inline __m512i DivideLanes16(__m512i n, TFloatLanes16 d)
{
    return _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(n), d.Inverse));
}

template <typename TLanes>
__attribute__((target("avx512f"), always_inline)) inline __m512i RingPassAvx512(uint32_t* cell, __m512i v,
                                                                                __m512i& sum, TLanes lanes)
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
__attribute__((target("avx512f"))) void ChainStepsAvx512(const TStripRows& rows, int64_t s, int64_t lead,
                                                         int64_t from, int64_t to, TChainSums16& sums,
                                                         int64_t& slot, uint32_t* ring, TLanes lanes)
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
__attribute__((target("avx512f"))) void ChainStrip512With(const TColumnChain& c, const TChainStrip& strip,
                                                          TLanes lanes, uint32_t* ring)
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

__attribute__((target("avx512f"))) void ChainStripAvx512(const TColumnChain& c, const TChainStrip& strip,
                                                         const TSmallDivider& divider, uint32_t* ring)
{
    if (divider.Inverse != 0) {
        ChainStrip512With(c, strip, TFloatLanes16{_mm512_set1_ps(divider.Inverse)}, ring);
        return;
    }
    const TIntLanes16 lanes{_mm512_set1_epi32(static_cast<int>(divider.Magic)),
                            _mm_cvtsi32_si128(divider.Shift), _mm_cvtsi32_si128(divider.Shift - 32)};
    ChainStrip512With(c, strip, lanes, ring);
}

#pragma GCC diagnostic pop

void ChainStrip(const TColumnChain& c, const TChainStrip& strip, const TSmallDivider& divider, uint32_t* ring)
{
    if (HasAvx512())
        ChainStripAvx512(c, strip, divider, ring);
    else
        ChainStripAvx2(c, strip, divider, ring);
}

void ColumnChainStripAvx2(const TColumnChain& c, const TSmallDivider& divider, int64_t c0, uint32_t* ring)
{
    ChainStrip(c, {c.Src + c0, c.W, c.Dst + c0, c.W}, divider, ring);
}

// Columns [c0, c1): whole strips between the plane's first and last column; what is left over at the end
// of the range by a strip that overlaps the one before where the range has room (the same bits written
// again), otherwise column by column.
void ColumnChainRange(const TColumnChain& c, const TSmallDivider& divider, int64_t c0, int64_t c1)
{
    TChainScratch& scratch = ThreadChainScratch();
    scratch.Ring.resize(static_cast<size_t>((kChainLength - 1) * c.Size * kChainStripColumns));
    const int64_t first = std::max<int64_t>(c0, 1), last = std::min(c1, c.W - 1);
    int64_t x = c0;
    while (x < c1) {
        if (x >= first && x + kChainStripColumns <= last) {
            ColumnChainStripAvx2(c, divider, x, scratch.Ring.data());
            x += kChainStripColumns;
        } else if (x >= first && x < last && last - kChainStripColumns >= first) {
            ColumnChainStripAvx2(c, divider, last - kChainStripColumns, scratch.Ring.data());
            x = last;
        } else {
            ColumnChainChecked(c, divider, x, scratch);
            ++x;
        }
    }
}

void RunColumnChain(const TColumnChain& c, TThreadPool& pool)
{
    const TSmallDivider divider(static_cast<uint32_t>(c.Size),
                                uint64_t{c.Largest} * static_cast<uint64_t>(c.Size));
    const int64_t groups = (c.W + kColumnGroup - 1) / kColumnGroup;
    pool.ParallelFor(
        static_cast<size_t>(groups),
        [&](size_t begin, size_t end) {
            ColumnChainRange(c, divider, static_cast<int64_t>(begin) * kColumnGroup,
                             std::min(static_cast<int64_t>(end) * kColumnGroup, c.W));
        },
        std::min<size_t>(ChunksFor(pool, c.W * c.H), static_cast<size_t>(groups)));
}

// ---- row chain through tiles ----

// The four row passes on bands of kChainStripColumns rows: a band and the rows on either side of it turn into
// a tile whose columns are those rows, the strip chain runs down the tile (a row running on into the next is
// what a column running on into the next is), and the tile of results turns back into the band's rows. The
// plane's first and last rows, and those the bands leave over, run along the line.

// How many words ahead the transposes ask for the lines of the sixteen rows they read or write side by side:
// measured faster than leaving those streams to the processor.
constexpr int64_t kTransposeAhead = 64;

__attribute__((target("avx2"), always_inline)) inline void Transpose8x8(__m256i (&r)[8])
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

// Rows y0 - 1 .. y0 + kChainStripColumns of a w-wide plane into a tile of w rows of kTileStride words: row
// y0 - 1 + j becomes column j.
__attribute__((target("avx2"))) void RowsToTile(const uint32_t* src, int64_t w, int64_t y0, uint32_t* tile)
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

// A tile of w rows of kChainStripColumns words back into rows y0 .. y0 + kChainStripColumns - 1.
__attribute__((target("avx2"))) void TileToRows(const uint32_t* tile, int64_t w, int64_t y0, uint32_t* dst)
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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The same two turns sixteen by sixteen in 512-bit registers: a third fewer shuffles and half the loads and
// stores.
__attribute__((target("avx512f"), always_inline)) inline void Transpose16x16(__m512i (&r)[16])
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

__attribute__((target("avx512f"))) void RowsToTileAvx512(const uint32_t* src, int64_t w, int64_t y0,
                                                         uint32_t* tile)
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

__attribute__((target("avx512f"))) void TileToRowsAvx512(const uint32_t* tile, int64_t w, int64_t y0,
                                                         uint32_t* dst)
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

#pragma GCC diagnostic pop

// The chain of a row pass over a plane, seen as the chain of a column pass over its transpose: c.W is the
// number of rows, c.H their width; Src and Dst are the planes as they lie.
void RowChainRange(const TColumnChain& c, const TSmallDivider& divider, int64_t y0, int64_t y1)
{
    TChainScratch& scratch = ThreadChainScratch();
    const int64_t w = c.H;
    scratch.Ring.resize(static_cast<size_t>((kChainLength - 1) * c.Size * kChainStripColumns));
    scratch.Line.resize(static_cast<size_t>(w * kTileStride));
    scratch.Column.resize(static_cast<size_t>(w * kChainStripColumns));
    const auto band = [&](int64_t y) {
        if (HasAvx512())
            RowsToTileAvx512(c.Src, w, y, scratch.Line.data());
        else
            RowsToTile(c.Src, w, y, scratch.Line.data());
        ChainStrip(c, {scratch.Line.data() + 1, kTileStride, scratch.Column.data(), kChainStripColumns},
                   divider, scratch.Ring.data());
        if (HasAvx512())
            TileToRowsAvx512(scratch.Column.data(), w, y, c.Dst);
        else
            TileToRows(scratch.Column.data(), w, y, c.Dst);
    };
    const int64_t first = std::max<int64_t>(y0, 1), last = std::min(y1, c.W - 1);
    int64_t y = y0;
    while (y < y1) {
        if (y >= first && y + kChainStripColumns <= last) {
            band(y);
            y += kChainStripColumns;
        } else if (y >= first && y < last && last - kChainStripColumns >= first) {
            band(last - kChainStripColumns);
            y = last;
        } else {
            const TPassChain line{c.Src, c.Dst, c.W * w, c.Size, c.Offsets};
            ChainRange(line, divider, y * w, (y + 1) * w, c.Src, 0, scratch.Buffers);
            ++y;
        }
    }
}

void RunRowChain(const TColumnChain& c, TThreadPool& pool)
{
    const TSmallDivider divider(static_cast<uint32_t>(c.Size),
                                uint64_t{c.Largest} * static_cast<uint64_t>(c.Size));
    pool.ParallelFor(
        static_cast<size_t>(c.W),
        [&](size_t begin, size_t end) {
            RowChainRange(c, divider, static_cast<int64_t>(begin), static_cast<int64_t>(end));
        },
        std::min<size_t>(ChunksFor(pool, c.W * c.H), static_cast<size_t>(c.W)));
}
#endif

uint32_t LargestOf(const uint32_t* words, size_t from, size_t to)
{
    uint32_t m = 0;
    for (size_t i = from; i < to; ++i) m = std::max(m, words[i]);
    return m;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Without SSE4.1 there is no unsigned 32-bit maximum in a vector, and the plain loop goes word by word.
__attribute__((target("avx2"))) uint32_t LargestOfAvx2(const uint32_t* words, size_t from, size_t to)
{
    __m256i m = _mm256_setzero_si256();
    size_t i = from;
    for (; i + 8 <= to; i += 8) m = _mm256_max_epu32(m, Load8(words + i));
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), m);
    uint32_t largest = LargestOf(words, i, to);
    for (const uint32_t lane : lanes) largest = std::max(largest, lane);
    return largest;
}
#endif

// The largest word of the plane, which bounds every sum of every pass.
uint32_t LargestWord(const uint32_t* words, int64_t n, TThreadPool& pool)
{
    const size_t chunks = std::max<size_t>(ChunksFor(pool, n), 1);
    const auto count = static_cast<size_t>(n);
    std::vector<uint32_t> largest(chunks, 0);
    pool.ParallelFor(
        chunks,
        [&](size_t first, size_t last) {
            for (size_t chunk = first; chunk < last; ++chunk) {
                const size_t from = count * chunk / chunks, to = count * (chunk + 1) / chunks;
#if defined(__x86_64__) && defined(__GNUC__)
                if (HasAvx2()) {
                    largest[chunk] = LargestOfAvx2(words, from, to);
                    continue;
                }
#endif
                largest[chunk] = LargestOf(words, from, to);
            }
        },
        chunks);
    return *std::max_element(largest.begin(), largest.end());
}

// One scratch plane kept between blurs, so that a large blur does not allocate and fault in hundreds of
// megabytes each time; a second blur running meanwhile takes a buffer of its own.
class TScratchLease {
public:
    explicit TScratchLease(size_t count)
    {
        {
            std::lock_guard lock(Mutex());
            TKept& kept = Kept();
            if (kept.Buffer && kept.Count >= count) {
                FBuffer = std::move(kept.Buffer);
                FCount = kept.Count;
            }
        }
        if (!FBuffer) {
            FBuffer = std::make_unique<TScratchPixels>(count);
            FCount = count;
        }
    }
    ~TScratchLease()
    {
        std::lock_guard lock(Mutex());
        TKept& kept = Kept();
        if (!kept.Buffer || kept.Count < FCount) {
            kept.Buffer = std::move(FBuffer);
            kept.Count = FCount;
        }
    }
    TScratchLease(const TScratchLease&) = delete;
    TScratchLease& operator=(const TScratchLease&) = delete;
    uint32_t* Data() { return FBuffer->Data(); }

private:
    struct TKept {
        std::unique_ptr<TScratchPixels> Buffer;
        size_t Count = 0;
    };
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static TKept& Kept()
    {
        static TKept kept;
        return kept;
    }
    std::unique_ptr<TScratchPixels> FBuffer;
    size_t FCount = 0;
};

// Round(Radius) as a window size, held where a window cannot outgrow any bitmap.
int64_t WindowOf(float radius)
{
    return std::clamp<int64_t>(RoundHalfEven(radius), 0, TBitmap32::kMaxPixels + 1);
}

}  // namespace

int64_t SqrDistance(TPoint p1, TPoint p2)
{
    const int64_t dx = int64_t{p2.X} - p1.X;
    const int64_t dy = int64_t{p2.Y} - p1.Y;
    return dx * dx + dy * dy;
}

double SqrDistanceToSegment(TPoint p, TPoint a, TPoint b)
{
    if (a == b) return static_cast<double>(SqrDistance(p, a));
    const int64_t bx = int64_t{b.X} - a.X, by = int64_t{b.Y} - a.Y;
    const int64_t dot = (int64_t{p.X} - a.X) * bx + (int64_t{p.Y} - a.Y) * by;
    long double t = static_cast<long double>(dot) / static_cast<long double>(bx * bx + by * by);
    t = std::clamp(t, 0.0L, 1.0L);
    const TPoint q{static_cast<int>(std::nearbyintl((1 - t) * a.X + t * b.X)),
                   static_cast<int>(std::nearbyintl((1 - t) * a.Y + t * b.Y))};
    return static_cast<double>(SqrDistance(p, q));
}

// ---- quarter turns and mirrors ----

void Rotate90CCW(TBitmap32& bitmap)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    const std::vector<TColor32> source(bitmap.Pixels().begin(), bitmap.Pixels().end());
    bitmap.SetSize(h, w);
    TColor32* d = bitmap.Bits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d[static_cast<size_t>(w - 1 - x) * h + y] = source[static_cast<size_t>(y) * w + x];
}

void Rotate90CW(TBitmap32& bitmap)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    const std::vector<TColor32> source(bitmap.Pixels().begin(), bitmap.Pixels().end());
    bitmap.SetSize(h, w);
    TColor32* d = bitmap.Bits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d[static_cast<size_t>(x) * h + (h - 1 - y)] = source[static_cast<size_t>(y) * w + x];
}

void Rotate180(TBitmap32& bitmap)
{
    FlipHorizontal(bitmap);
    FlipVertical(bitmap);
}

void FlipHorizontal(TBitmap32& bitmap)
{
    for (int y = 0; y < bitmap.Height(); ++y)
        std::reverse(bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
}

void FlipVertical(TBitmap32& bitmap)
{
    const int h = bitmap.Height();
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width(), bitmap.ScanLine(h - 1 - y));
}

// ---- alpha planes ----

void AlphaToPlane(TBitmap32* bitmap, float factor)
{
    if (!bitmap) return;
    std::array<uint32_t, 256> word{};
    for (int alpha = 0; alpha < 256; ++alpha) {
        // alpha x 256 fits 16 bits and factor 24, so the product is exact in a double.
        const int64_t v = RoundHalfEven(alpha * 256.0 * static_cast<double>(factor));
        word[static_cast<size_t>(alpha)] = static_cast<uint32_t>(std::clamp<int64_t>(v, 0, UINT32_MAX));
    }
    for (TColor32& p : bitmap->Pixels()) p = word[p >> 24];
}

void PlaneToColor(TBitmap32* bitmap, TColor32 color)
{
    if (!bitmap) return;
    const TColor32 rgb = color & 0x00FFFFFFu;
    for (TColor32& p : bitmap->Pixels())
        if (p > 255) p = ((std::min<TColor32>(p, 65280) >> 8) << 24) | rgb;
}

// ---- box blurs ----

void BoxFilterPass(const TBitmap32& src, TBitmap32& dst, int offset, int size)
{
    if (src.PixelCount() != dst.PixelCount()) return;
    if (&src == &dst) {
        // The running sum reads words behind the one it writes, so it needs a separate source.
        const TBitmap32 copy(src);
        BoxFilterPass(copy, dst, offset, size);
        return;
    }
    RunPass(src.Bits(), dst.Bits(), src.PixelCount(), offset, size, SharedThreadPool());
}

void GaussBlurPlane(TBitmap32& bitmap, float radius)
{
    GaussBlurPlane(bitmap, radius, SharedThreadPool());
}

void GaussBlurPlane(TBitmap32& bitmap, float radius, TThreadPool& pool)
{
    int64_t r = WindowOf(radius);
    if (r < 2) return;
    if (r == 2) r = 3;
    const int64_t n = bitmap.PixelCount();
    // A window longer than the buffer leaves every pass without effect and the two transposes cancel.
    if (r > n) return;
    const int size = static_cast<int>(r);
    const int o1 = size / 2;
    const int o2 = size % 2 ? o1 : std::max(1, o1 - 1);
    const int w = bitmap.Width(), h = bitmap.Height();
    uint32_t* b = bitmap.Bits();
    // Sums below 2^31 take the 32-bit division and the vector column passes.
    const uint32_t largest = LargestWord(b, n, pool);
    const bool smallSums = uint64_t{largest} * static_cast<uint64_t>(size) < kSmallNumerators;
    TScratchLease scratch(static_cast<size_t>(n));
    uint32_t* s = scratch.Data();
#if defined(__x86_64__) && defined(__GNUC__)
    // With 31-bit sums and AVX2 the row passes go from the plane into the scratch buffer (chained on bands of
    // rows where a window reaches at most one row on) and the column passes, chained down strips, come back.
    const TColumnChain columns{s, b, w, h, size, {o2, o1, o2, o1}, largest};
    if (smallSums && HasAvx2() && ColumnChainFits(columns)) {
        const TColumnChain rows{b, s, h, w, size, {o1, o2, o1, o2}, largest};
        if (ColumnChainFits(rows))
            RunRowChain(rows, pool);
        else
            RunPasses(b, s, n, size, {o1, o2, o1, o2}, smallSums, pool);
        RunColumnChain(columns, pool);
        return;
    }
#endif
    // Along the rows, then along the columns with the offsets in the opposite order.
    RunPassesInPlace(b, s, n, size, {o1, o2, o1, o2}, smallSums, pool);
    if (ColumnPassFits(w, h, o1, size) && ColumnPassFits(w, h, o2, size)) {
        // Four passes between the plane and the scratch buffer end in the plane.
        const int offsets[] = {o2, o1, o2, o1};
        for (int t = 0; t < 4; ++t) {
            const bool fromPlane = t % 2 == 0;
            RunColumnPass({fromPlane ? b : s, fromPlane ? s : b, w, h, offsets[t], size}, smallSums, pool);
        }
        return;
    }
    RunTranspose(b, s, w, h, pool);
    RunPassesInPlace(s, b, n, size, {o2, o1, o2, o1}, smallSums, pool);
    RunTranspose(s, b, h, w, pool);
}

void BoxBlurPlane(TBitmap32& bitmap, float radius)
{
    BoxBlurPlane(bitmap, radius, SharedThreadPool());
}

void BoxBlurPlane(TBitmap32& bitmap, float radius, TThreadPool& pool)
{
    int64_t r = WindowOf(radius);
    if (r < 2) return;
    if (r % 2 == 0) ++r;
    const int64_t n = bitmap.PixelCount();
    if (r > n) return;
    const int size = static_cast<int>(r);
    const int o = size / 2;
    const int w = bitmap.Width(), h = bitmap.Height();
    TScratchPixels scratch(static_cast<size_t>(n));
    uint32_t* b = bitmap.Bits();
    uint32_t* s = scratch.Data();
    RunPass(b, s, n, o, size, pool);
    RunTranspose(s, b, w, h, pool);
    RunPass(b, s, n, o, size, pool);
    RunTranspose(s, b, h, w, pool);
}

// ---- blending ----

TColor32 AlphaOver(TColor32 fg, TColor32 bg, uint8_t masterAlpha)
{
    return MergeColor(fg, bg, masterAlpha);
}

void MergeUnder(TBitmap32& top, const TBitmap32& under, uint8_t masterAlpha)
{
    const int64_t n = top.PixelCount();
    if (n != under.PixelCount()) return;
    TColor32* t = top.Bits();
    const TColor32* u = under.Bits();
    TThreadPool& pool = SharedThreadPool();
    pool.ParallelFor(
        static_cast<size_t>(n),
        [&](size_t begin, size_t end) { MergeRowUnder(t + begin, u + begin, end - begin, masterAlpha); },
        ChunksFor(pool, n));
}

// ---- buffer moves ----

void ShiftPixels(TBitmap32& bitmap, int dx, int dy)
{
    const int64_t n = bitmap.PixelCount();
    const int64_t d = int64_t{dy} * bitmap.Width() + dx;
    if (d == 0 || d > n || -d > n) return;
    TColor32* bits = bitmap.Bits();
    const size_t moved = static_cast<size_t>(n - std::abs(d));
    const size_t cleared = static_cast<size_t>(std::abs(d));
    if (d > 0) {
        std::memmove(bits + d, bits, moved * sizeof(TColor32));
        std::fill_n(bits, cleared, 0u);
    } else {
        std::memmove(bits, bits + cleared, moved * sizeof(TColor32));
        std::fill_n(bits + moved, cleared, 0u);
    }
}

void TransposePixels(const TBitmap32& src, TBitmap32& dst, int w, int h)
{
    if (&src == &dst) {
        const TBitmap32 copy(src);
        TransposeBitmap(copy, dst, w, h, SharedThreadPool());
        return;
    }
    TransposeBitmap(src, dst, w, h, SharedThreadPool());
}

void InvertAlpha(TBitmap32* bitmap)
{
    if (!bitmap) return;
    for (TColor32& p : bitmap->Pixels()) p ^= 0xFF000000u;
}

bool IsUniformColor(const TBitmap32* bitmap, TColor32 color)
{
    if (!bitmap || bitmap->Empty()) return true;
    // Rows from both ends towards the middle: a picture that differs tends to differ near an edge first.
    const int h = bitmap->Height(), w = bitmap->Width();
    for (int top = 0, bottom = h - 1; top <= bottom; ++top, --bottom) {
        for (int y : {top, bottom}) {
            const TColor32* row = bitmap->ScanLine(y);
            for (int x = 0; x < w; ++x)
                if (row[x] != color) return false;
            if (top == bottom) break;
        }
    }
    return true;
}
