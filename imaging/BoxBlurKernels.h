#pragma once
// What the box blur's files share: the divider of 31-bit sums, the geometry of column passes and chains, and
// the entry points of the kernels that each vector width has in a file of its own (BoxBlurAvx2.cpp,
// BoxBlurAvx512.cpp). BoxBlur.cpp runs the passes, cuts them among threads and picks a width for each strip.

#include <array>
#include <bit>
#include <cstdint>

#include "imaging/FloatDivider.h"

namespace box_blur {

constexpr int kChainLength = 4;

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

// Strips of adjacent columns with neighbours on both sides: kStripColumns as four 128-bit registers, or as
// two 256-bit ones where the processor has them; kWideStripColumns in 256-bit registers where there is room,
// so that each step down the rows does four times the work for the same three rows (and pages) it touches.
constexpr int64_t kStripColumns = 16;
constexpr int64_t kWideStripColumns = 64;

// ---- column chain ----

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
inline int64_t LeadOf(const TColumnChain& c)
{
    return c.Offsets[0] + c.Offsets[1] + c.Offsets[2] + c.Offsets[3];
}

inline bool ColumnChainFits(const TColumnChain& c)
{
    const int64_t lead = LeadOf(c);
    return c.W >= 3 && c.Size >= 2 && lead <= c.H && kChainLength * c.Size - lead <= c.H;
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

// A band of rows turns into a tile whose columns are the band's rows and the rows on either side of it.
constexpr int64_t kTileStride = kChainStripColumns + 2;
// How many rows ahead a strip down a plane asks for the lines it is going to read and write.
constexpr int64_t kColumnAhead = 40;

// How many words ahead the transposes ask for the lines of the sixteen rows they read or write side by side:
// measured faster than leaving those streams to the processor.
constexpr int64_t kTransposeAhead = 64;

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
};

#if defined(__x86_64__) && defined(__GNUC__)
// 256-bit kernels (BoxBlurAvx2.cpp): run only where BestVectorPath() reaches Avx2.
void ColumnStripAvx2(const TColumnPass& p, const TSmallDivider& divider, int64_t c0);  // kStripColumns
void WideColumnStripAvx2(const TColumnPass& p, const TSmallDivider& divider,
                         int64_t c0);  // kWideStripColumns
void ChainStripAvx2(const TColumnChain& c, const TChainStrip& strip, const TSmallDivider& divider,
                    uint32_t* ring);
// Rows y0 - 1 .. y0 + kChainStripColumns of a w-wide plane into a tile of w rows of kTileStride words: row
// y0 - 1 + j becomes column j.
void RowsToTileAvx2(const uint32_t* src, int64_t w, int64_t y0, uint32_t* tile);
// A tile of w rows of kChainStripColumns words back into rows y0 .. y0 + kChainStripColumns - 1.
void TileToRowsAvx2(const uint32_t* tile, int64_t w, int64_t y0, uint32_t* dst);
uint32_t LargestOfAvx2(const uint32_t* words, size_t from, size_t to);

// 512-bit kernels (BoxBlurAvx512.cpp): the same bits for half the instructions, where BestVectorPath() is
// Avx512.
void ChainStripAvx512(const TColumnChain& c, const TChainStrip& strip, const TSmallDivider& divider,
                      uint32_t* ring);
void RowsToTileAvx512(const uint32_t* src, int64_t w, int64_t y0, uint32_t* tile);
void TileToRowsAvx512(const uint32_t* tile, int64_t w, int64_t y0, uint32_t* dst);
#endif

}  // namespace box_blur
