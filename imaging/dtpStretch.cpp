#include "imaging/dtpStretch.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/ExactDivider.h"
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

struct TShrink {
    const TBitmap32& Src;
    const TRect& SrcRect;
    TBitmap32& Dst;
    const TRect& DstRect;
    TRuns Columns;
    TRuns Rows;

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
    const int64_t work = int64_t{srcRect.Width()} * srcRect.Height();
    const size_t chunks =
        work < (int64_t{1} << 18) ? 1 : std::min<size_t>(pool.ThreadCount(), static_cast<size_t>(h));
    pool.ParallelFor(
        static_cast<size_t>(h),
        [&](size_t begin, size_t end) {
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
