#include "imaging/dtpStretch.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/ExactDivider.h"
#include "imaging/SmallAreaDivider.h"
#include "platform/StretchTransfer.h"
#include "platform/ThreadPool.h"

namespace {

bool Contains(const TRect& outer, const TRect& inner)
{
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

struct TRuns {
    std::vector<int> Starts;
    std::vector<int> Lengths;
    TRuns(int total, int count) : Starts(static_cast<size_t>(count)), Lengths(static_cast<size_t>(count))
    {
        DistributeRuns(total, count, Starts, Lengths);
    }
};

// Per source column four channel sums (B, G, R, A as they lie in memory) over the rows of one run.
void AddRow(const TColor32* row, int width, uint64_t* sums)
{
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c) sums[4 * x + c] += (row[x] >> (8 * c)) & 255;
}

void AddRow(const TColor32* row, int width, uint32_t* sums)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i lo = _mm_unpacklo_epi8(pixels, zero);
        const __m128i hi = _mm_unpackhi_epi8(pixels, zero);
        __m128i* acc = reinterpret_cast<__m128i*>(sums + 4 * x);
        _mm_storeu_si128(acc, _mm_add_epi32(_mm_loadu_si128(acc), _mm_unpacklo_epi16(lo, zero)));
        _mm_storeu_si128(acc + 1, _mm_add_epi32(_mm_loadu_si128(acc + 1), _mm_unpackhi_epi16(lo, zero)));
        _mm_storeu_si128(acc + 2, _mm_add_epi32(_mm_loadu_si128(acc + 2), _mm_unpacklo_epi16(hi, zero)));
        _mm_storeu_si128(acc + 3, _mm_add_epi32(_mm_loadu_si128(acc + 3), _mm_unpackhi_epi16(hi, zero)));
    }
#endif
    for (; x < width; ++x) {
        const TColor32 p = row[x];
        for (int c = 0; c < 4; ++c) sums[4 * x + c] += (p >> (8 * c)) & 255;
    }
}

#if defined(__SSE2__)
// Source columns summed in one go before their destination pixels are made: 8 KB of running sums, which stay
// in the first-level cache while the source rows stream past.
constexpr int kTileColumns = 1024;

// The source rows are read a little ahead of their use: two or three rows stream at once, more than the
// hardware prefetcher keeps up with on its own. The address may lie past the picture; a prefetch never
// faults.
const char* Ahead(const TColor32* p)
{
    constexpr uintptr_t kPrefetchBytes = 1024;
    return reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + kPrefetchBytes);
}

// The 16-bit channel sums (B, G, R, A) of column x over the given rows, as prefix sums over the columns:
// prefix[x + 1] = prefix[x] + column x, one 64-bit word per column. The lanes wrap, but a difference of two
// prefixes is exact while the box it covers sums below 2^16.
template <int kRows>
void ColumnPrefix(const TColor32* const* rows, int rowCount, int left, int count, uint64_t* prefix)
{
    const int n = kRows > 0 ? kRows : rowCount;
    // A fixed row count keeps the row starts in registers and unrolls the row loop.
    const TColor32* fixedRows[kRows > 0 ? kRows : 1];
    if constexpr (kRows > 0) {
        for (int r = 0; r < kRows; ++r) fixedRows[r] = rows[r] + left;
        rows = fixedRows;
        left = 0;
    }
    const __m128i zero = _mm_setzero_si128();
    __m128i carry = zero;  // prefix[x] in both halves
    _mm_storel_epi64(reinterpret_cast<__m128i*>(prefix), zero);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        __m128i lo = zero, hi = zero;  // columns x, x + 1 and x + 2, x + 3
#pragma GCC unroll 4
        for (int r = 0; r < n; ++r) {
            _mm_prefetch(Ahead(rows[r] + left + x), _MM_HINT_T0);
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + left + x));
            lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(pixels, zero));
            hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(pixels, zero));
        }
        const __m128i a = _mm_add_epi16(lo, _mm_slli_si128(lo, 8));
        const __m128i b = _mm_add_epi16(_mm_add_epi16(hi, _mm_slli_si128(hi, 8)), _mm_unpackhi_epi64(a, a));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix + x + 1), _mm_add_epi16(a, carry));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(prefix + x + 3), _mm_add_epi16(b, carry));
        carry = _mm_add_epi16(carry, _mm_unpackhi_epi64(b, b));
    }
    for (; x < count; ++x) {
        __m128i column = zero;
        for (int r = 0; r < n; ++r)
            column = _mm_add_epi16(
                column, _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(rows[r][left + x])), zero));
        carry = _mm_add_epi16(carry, _mm_unpacklo_epi64(column, column));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(prefix + x + 1), carry);
    }
}
#endif

struct TShrink {
    const TBitmap32& Src;
    const TRect& SrcRect;
    TBitmap32& Dst;
    const TRect& DstRect;
    TRuns Columns;
    TRuns Rows;

#if defined(__SSE2__)
    // Destination rows [j0, j1) when every box holds at most TSmallAreaDivider::kMaxArea pixels: the sums
    // stay in 16-bit lanes, two destination pixels to a register.
    void ShrinkRowsSmall(int j0, int j1) const
    {
        const int w = DstRect.Width(), srcW = SrcRect.Width();
        const int i0 = std::max(0, -DstRect.Left), i1 = std::min(w, Dst.Width() - DstRect.Left);
        if (i0 >= i1) return;
        // Column runs are srcW div w pixels long or one more; a long run's pixel takes the long divisor.
        const int shortLength = srcW / w;
        const int longLength = shortLength + (srcW % w != 0 ? 1 : 0);
        std::vector<int> ends(static_cast<size_t>(w));
        std::vector<uint64_t> longMasks(static_cast<size_t>(w));
        for (size_t i = 0; i < ends.size(); ++i) {
            ends[i] = Columns.Starts[i] + Columns.Lengths[i];
            longMasks[i] = Columns.Lengths[i] > shortLength ? ~uint64_t{0} : 0;
        }
        const int tile = std::max(2, (kTileColumns / longLength) & ~1);
        std::vector<uint64_t> prefix(static_cast<size_t>(tile) * static_cast<size_t>(longLength) + 1);
        std::vector<const TColor32*> rows;
        for (int j = j0; j < j1; ++j) {
            const int y = DstRect.Top + j;
            if (y < 0 || y >= Dst.Height()) continue;
            const int rowLength = Rows.Lengths[static_cast<size_t>(j)];
            rows.resize(static_cast<size_t>(rowLength));
            for (int r = 0; r < rowLength; ++r)
                rows[static_cast<size_t>(r)] =
                    Src.ScanLine(SrcRect.Top + Rows.Starts[static_cast<size_t>(j)] + r);
            const TSmallAreaDivider byShort(static_cast<uint32_t>(rowLength * shortLength));
            const TSmallAreaDivider byLong(static_cast<uint32_t>(rowLength * longLength));
            TColor32* out = Dst.ScanLine(y);
            for (int t0 = i0; t0 < i1; t0 += tile) {
                const int t1 = std::min(i1, t0 + tile);
                const int left = Columns.Starts[static_cast<size_t>(t0)];
                const int count = ends[static_cast<size_t>(t1 - 1)] - left;
                const int sourceLeft = SrcRect.Left + left;
                switch (rowLength) {
                    case 2:
                        ColumnPrefix<2>(rows.data(), rowLength, sourceLeft, count, prefix.data());
                        break;
                    case 3:
                        ColumnPrefix<3>(rows.data(), rowLength, sourceLeft, count, prefix.data());
                        break;
                    default:
                        ColumnPrefix<0>(rows.data(), rowLength, sourceLeft, count, prefix.data());
                        break;
                }
                BoxesOfTile(prefix.data(), left, ends.data(), longMasks.data(), t0, t1, byShort, byLong, out,
                            DstRect.Left);
            }
        }
    }

    // Destination pixels [t0, t1) from the column prefix sums of their tile, which starts at source column
    // left; pixel i lands on out[outLeft + i].
    static void BoxesOfTile(const uint64_t* prefix, int left, const int* ends, const uint64_t* longMasks,
                            int t0, int t1, const TSmallAreaDivider& byShort, const TSmallAreaDivider& byLong,
                            TColor32* out, int outLeft)
    {
        const auto at = [&](int i) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(prefix + (ends[i] - left)));
        };
        const auto divide = [&](__m128i sums, __m128i isLong) {
            const __m128i s = byShort.Divide(sums), l = byLong.Divide(sums);
            return _mm_or_si128(_mm_andnot_si128(isLong, s), _mm_and_si128(isLong, l));
        };
        __m128i previous = _mm_setzero_si128();  // the prefix before pixel i, in the upper half
        int i = t0;
        for (; i + 2 <= t1; i += 2) {
            const __m128i current = _mm_unpacklo_epi64(at(i), at(i + 1));
            const __m128i before =
                _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(previous), _mm_castsi128_pd(current), 1));
            const __m128i isLong = _mm_loadu_si128(reinterpret_cast<const __m128i*>(longMasks + i));
            const __m128i boxes = divide(_mm_sub_epi16(current, before), isLong);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (outLeft + i)), _mm_packus_epi16(boxes, boxes));
            previous = current;
        }
        if (i < t1) {
            const __m128i sums = _mm_sub_epi16(at(i), _mm_unpackhi_epi64(previous, previous));
            const __m128i isLong = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(longMasks + i));
            const __m128i box = divide(sums, isLong);
            out[outLeft + i] = static_cast<TColor32>(_mm_cvtsi128_si32(_mm_packus_epi16(box, box)));
        }
    }
#endif

    // Destination rows [j0, j1). Sums are added over the rows of a run first, then over the columns of a run:
    // integer sums, so the order does not change them.
    template <class TSum>
    void ShrinkRows(int j0, int j1) const
    {
        const int w = DstRect.Width(), srcW = SrcRect.Width();
        std::vector<TSum> sums(static_cast<size_t>(srcW) * 4);
        for (int j = j0; j < j1; ++j) {
            const int y = DstRect.Top + j;
            if (y < 0 || y >= Dst.Height()) continue;
            std::fill(sums.begin(), sums.end(), TSum{0});
            const int rowLength = Rows.Lengths[static_cast<size_t>(j)];
            for (int r = 0; r < rowLength; ++r)
                AddRow(Src.ScanLine(SrcRect.Top + Rows.Starts[static_cast<size_t>(j)] + r) + SrcRect.Left,
                       srcW, sums.data());
            // Column runs are srcW div w pixels long or one more.
            const int shortLength = srcW / w;
            const TExactDivider byShort(static_cast<uint32_t>(rowLength * shortLength));
            const TExactDivider byLong(static_cast<uint32_t>(rowLength * (shortLength + 1)));
            TColor32* out = Dst.ScanLine(y);
            for (int i = 0; i < w; ++i) {
                const int x = DstRect.Left + i;
                if (x < 0 || x >= Dst.Width()) continue;
                const int length = Columns.Lengths[static_cast<size_t>(i)];
                const TSum* s = sums.data() + 4 * static_cast<size_t>(Columns.Starts[static_cast<size_t>(i)]);
                TSum total[4] = {0, 0, 0, 0};
                for (int k = 0; k < length; ++k, s += 4)
                    for (int c = 0; c < 4; ++c) total[c] += s[c];
                const TExactDivider& divider = length == shortLength ? byShort : byLong;
                TColor32 pixel = 0;
                for (int c = 0; c < 4; ++c)
                    pixel |= static_cast<TColor32>(divider.Divide(total[c])) << (8 * c);
                out[x] = pixel;
            }
        }
    }
};

}  // namespace

void DistributeRuns(int total, int count, std::span<int> starts, std::span<int> lengths)
{
    if (count <= 0 || starts.size() < static_cast<size_t>(count) ||
        lengths.size() < static_cast<size_t>(count))
        return;
    const int base = total / count;
    int e = 0, s = 0;
    for (int i = 0; i < count; ++i) {
        starts[static_cast<size_t>(i)] = s;
        lengths[static_cast<size_t>(i)] = base;
        e += total - base * count;
        if (e >= count) {
            ++lengths[static_cast<size_t>(i)];
            e -= count;
        }
        s += lengths[static_cast<size_t>(i)];
    }
}

void BoxDownsample(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect)
{
    if (dstRect.IsEmpty() || srcRect.IsEmpty() || !Contains(src.BoundsRect(), srcRect)) return;
    const int w = dstRect.Width(), h = dstRect.Height();
    if (w > srcRect.Width() || h > srcRect.Height()) {
        StretchTransfer(dst, dstRect, dst.BoundsRect(), src, srcRect, TStretchFilter::sfLinear,
                        TDrawMode::dmOpaque, nullptr);
        return;
    }
    if (IntersectRect(dstRect, dst.BoundsRect()).IsEmpty()) return;
    const TShrink shrink{src, srcRect, dst, dstRect, TRuns(srcRect.Width(), w), TRuns(srcRect.Height(), h)};
    TThreadPool& pool = SharedThreadPool();
    // 32-bit sums hold 255 x a run's area up to about sixteen million pixels; steeper shrinks take 64 bits.
    const int64_t longestArea = int64_t{srcRect.Width() / w + 1} * (srcRect.Height() / h + 1);
    const bool wide = longestArea * 255 > UINT32_MAX;
    const int64_t maxArea = int64_t{(srcRect.Width() + w - 1) / w} * ((srcRect.Height() + h - 1) / h);
    [[maybe_unused]] const bool small = maxArea <= TSmallAreaDivider::kMaxArea;
    const int64_t work = int64_t{srcRect.Width()} * srcRect.Height();
    const size_t chunks =
        work < (int64_t{1} << 18) ? 1 : std::min<size_t>(pool.ThreadCount(), static_cast<size_t>(h));
    pool.ParallelFor(
        static_cast<size_t>(h),
        [&](size_t begin, size_t end) {
#if defined(__SSE2__)
            if (small) {
                shrink.ShrinkRowsSmall(static_cast<int>(begin), static_cast<int>(end));
                return;
            }
#endif
            if (wide)
                shrink.ShrinkRows<uint64_t>(static_cast<int>(begin), static_cast<int>(end));
            else
                shrink.ShrinkRows<uint32_t>(static_cast<int>(begin), static_cast<int>(end));
        },
        chunks);
}

void FastStretchTransfer(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect,
                         TStretchFilter stretchFilter, TDrawMode drawMode,
                         const TPixelCombineEvent& combineCallback)
{
    if (dstRect.IsEmpty()) return;
    if (dstRect.Width() <= srcRect.Width() && dstRect.Height() <= srcRect.Height() &&
        stretchFilter == TStretchFilter::sfLinear && drawMode == TDrawMode::dmOpaque &&
        Contains(src.BoundsRect(), srcRect)) {
        BoxDownsample(dst, dstRect, src, srcRect);
        return;
    }
    StretchTransfer(dst, dstRect, dst.BoundsRect(), src, srcRect, stretchFilter, drawMode, combineCallback);
}
