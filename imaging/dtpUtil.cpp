/*
 * Pixel helpers over TBitmap32 words with alpha in the top byte. Quarter turns copy the pixels out
 * and rewrite them in the swapped layout; the half turn and mirrors work in place on scan lines.
 * AlphaToPlane makes coverage words that PlaneToColor later turns back into one colour, and
 * MergeUnder and ShiftPixels treat the buffer as one flat run of pixels.
 */
#include "imaging/dtpUtil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Blend.h"
#include "platform/KernelChunks.h"
#include "platform/MergeRow.h"
#include "platform/Rounding.h"
#include "platform/ThreadPool.h"

int64_t SqrDistance(TPoint p1, TPoint p2)
{
    // Widened first, so the difference of two ints cannot overflow.
    const int64_t dx = int64_t{p2.X} - p1.X;
    const int64_t dy = int64_t{p2.Y} - p1.Y;
    return dx * dx + dy * dy;
}

double SqrDistanceToSegment(TPoint p, TPoint a, TPoint b)
{
    if (a == b) return static_cast<double>(SqrDistance(p, a));
    const int64_t bx = int64_t{b.X} - a.X, by = int64_t{b.Y} - a.Y;
    const int64_t dot = (int64_t{p.X} - a.X) * bx + (int64_t{p.Y} - a.Y) * by;
    // t is the fraction along ab, clamped so that points past an end measure to that end; the foot
    // point is then rounded to whole coordinates. Example: a (0,0), b (10,0), p (5,3) give t 0.5,
    // foot (5,0), result 9.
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
    // Copied before SetSize since the turned pixels are written into the bitmap itself; (x, y)
    // lands in row w-1-x, column y.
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
    // Here (x, y) lands in row x, column h-1-y.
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
    // Alpha alone picks the word, so the colour is dropped. Factor 1 maps alpha 255 to 65280;
    // factor 1/512 maps alpha 1 to 0.5, which rounds half to even to 0.
    for (TColor32& p : bitmap->Pixels()) p = word[p >> 24];
}

void PlaneToColor(TBitmap32* bitmap, TColor32 color)
{
    if (!bitmap) return;
    const TColor32 rgb = color & 0x00FFFFFFu;
    for (TColor32& p : bitmap->Pixels())
        if (p > 255) p = ((std::min<TColor32>(p, 65280) >> 8) << 24) | rgb;
}

// ---- blending ----

TColor32 AlphaOver(TColor32 fg, TColor32 bg, uint8_t masterAlpha)
{
    return MergeColor(fg, bg, masterAlpha);
}

void MergeUnder(TBitmap32& top, const TBitmap32& under, uint8_t masterAlpha)
{
    const int64_t n = top.PixelCount();
    // Only counts are compared, so differently shaped bitmaps of equal count still merge pixel by
    // pixel.
    if (n != under.PixelCount()) return;
    TColor32* t = top.Bits();
    const TColor32* u = under.Bits();
    TThreadPool& pool = SharedThreadPool();
    pool.ParallelFor(
        static_cast<size_t>(n),
        [&](size_t begin, size_t end) { MergeRowUnder(t + begin, u + begin, end - begin, masterAlpha); },
        ChunksForWords(pool, n));
}

// ---- buffer moves ----

void ShiftPixels(TBitmap32& bitmap, int dx, int dy)
{
    const int64_t n = bitmap.PixelCount();
    // Positive d moves pixels towards the end. With width 10, 100 pixels, dx 1 and dy 2, d is 21:
    // pixels 0..78 move to 21..99 and 0..20 become 0.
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

void InvertAlpha(TBitmap32* bitmap)
{
    if (!bitmap) return;
    // Turns alpha a into 255-a; the colour channels stay.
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
            // With an odd height the two ends meet on the middle row, which is checked once.
            if (top == bottom) break;
        }
    }
    return true;
}
