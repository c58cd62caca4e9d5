#include "imaging/BoxBlur.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/BoxBlurKernels.h"
#include "imaging/ExactDivider.h"
#include "platform/KernelChunks.h"
#include "platform/Rounding.h"
#include "platform/ScratchPixels.h"
#include "platform/ThreadPool.h"
#include "platform/VectorPaths.h"

using namespace box_blur;

namespace {

// Column passes hand out columns in groups of this many.
constexpr int64_t kColumnGroup = 64;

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
        ChunksForWords(pool, n));
}

// Four box passes of one window size chained, as the Gauss blur runs them along a line. Run one after the
// other they would sweep the whole plane through memory eight times; here each block of the line goes through
// all four while it sits in the cache. Each pass's words are a function of position alone (the mean of a
// window of the pass before), so a block only needs the earlier passes over the positions its windows reach,
// and the result is the same bits as four whole passes.
constexpr int64_t kChainBlock = 16384;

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
        ChunksForWords(pool, c.N));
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
        ChunksForWords(pool, w * h));
}

void TransposeBitmap(const TBitmap32& src, TBitmap32& dst, int w, int h, TThreadPool& pool)
{
    const int64_t n = int64_t{w} * h;
    if (w <= 0 || h <= 0 || src.PixelCount() < n || dst.PixelCount() < n) return;
    RunTranspose(src.Bits(), dst.Bits(), w, h, pool);
}

// ---- column passes ----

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
// kStripColumns adjacent columns that have neighbours on both sides, four to a register, with 31-bit sums.
constexpr int kStripRegisters = static_cast<int>(kStripColumns / 4);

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
bool HasAvx2()
{
    return BestVectorPath() >= TVectorPath::Avx2;
}

bool HasAvx512()
{
    return BestVectorPath() == TVectorPath::Avx512;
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
                    WideColumnStripAvx2(p, divider, c);
                    c += kWideStripColumns - 1;
                    continue;
                }
                if (HasAvx2())
                    ColumnStripAvx2(p, divider, c);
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
        std::min<size_t>(ChunksForWords(pool, p.W * p.H), static_cast<size_t>(groups)));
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
        std::min<size_t>(ChunksForWords(pool, c.W * c.H), static_cast<size_t>(groups)));
}

// ---- row chain through tiles ----

// The four row passes on bands of kChainStripColumns rows: a band and the rows on either side of it turn into
// a tile whose columns are those rows, the strip chain runs down the tile (a row running on into the next is
// what a column running on into the next is), and the tile of results turns back into the band's rows. The
// plane's first and last rows, and those the bands leave over, run along the line.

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
            RowsToTileAvx2(c.Src, w, y, scratch.Line.data());
        ChainStrip(c, {scratch.Line.data() + 1, kTileStride, scratch.Column.data(), kChainStripColumns},
                   divider, scratch.Ring.data());
        if (HasAvx512())
            TileToRowsAvx512(scratch.Column.data(), w, y, c.Dst);
        else
            TileToRowsAvx2(scratch.Column.data(), w, y, c.Dst);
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
        std::min<size_t>(ChunksForWords(pool, c.W * c.H), static_cast<size_t>(c.W)));
}
#endif

uint32_t LargestOf(const uint32_t* words, size_t from, size_t to)
{
    uint32_t m = 0;
    for (size_t i = from; i < to; ++i) m = std::max(m, words[i]);
    return m;
}

// The largest word of the plane, which bounds every sum of every pass.
uint32_t LargestWord(const uint32_t* words, int64_t n, TThreadPool& pool)
{
    const size_t chunks = std::max<size_t>(ChunksForWords(pool, n), 1);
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
            // A sixteenth more than asked: a slider that widens a blur step by step grows the plane a little
            // each time, and would otherwise fault in a fresh buffer on every step. Room never written
            // costs no memory.
            FCount = count + count / 16;
            FBuffer = std::make_unique<TScratchPixels>(FCount);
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

namespace {

// A largest word of 0 (an empty or clear plane, whose blur is clear too) leaves the search to the blur.
void GaussBlurPlaneWith(TBitmap32& bitmap, float radius, TThreadPool& pool, uint32_t knownLargest);

}  // namespace

void GaussBlurPlane(TBitmap32& bitmap, float radius, TThreadPool& pool)
{
    GaussBlurPlaneWith(bitmap, radius, pool, 0);
}

void GaussBlurPlane(TBitmap32& bitmap, float radius, uint32_t largest)
{
    GaussBlurPlaneWith(bitmap, radius, SharedThreadPool(), largest);
}

namespace {

void GaussBlurPlaneWith(TBitmap32& bitmap, float radius, TThreadPool& pool, uint32_t knownLargest)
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
    const uint32_t largest = knownLargest > 0 ? knownLargest : LargestWord(b, n, pool);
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

}  // namespace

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

// The blur's threaded transpose serves whole bitmaps too.
void TransposePixels(const TBitmap32& src, TBitmap32& dst, int w, int h)
{
    if (&src == &dst) {
        const TBitmap32 copy(src);
        TransposeBitmap(copy, dst, w, h, SharedThreadPool());
        return;
    }
    TransposeBitmap(src, dst, w, h, SharedThreadPool());
}
