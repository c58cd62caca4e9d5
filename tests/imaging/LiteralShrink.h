#pragma once
// The box-average shrink written straight from its rule and kept slow on purpose: every destination pixel
// sums its run of source columns over its run of source rows, channel by channel, and divides by the box
// area. Writes are not clipped; the caller makes dst large enough.

#include <cstdint>
#include <vector>

#include "imaging/dtpStretch.h"
#include "platform/Bitmap32.h"

inline void LiteralBoxDownsample(TBitmap32& dst, const TRect& d, const TBitmap32& src, const TRect& s)
{
    const int w = d.Width(), h = d.Height();
    std::vector<int> cs(w), cl(w), rs(h), rl(h);
    DistributeRuns(s.Width(), w, cs, cl);
    DistributeRuns(s.Height(), h, rs, rl);
    for (int j = 0; j < h; ++j) {
        std::vector<uint32_t> sums(static_cast<size_t>(w) * 4, 0);
        for (int y = s.Top + rs[j]; y < s.Top + rs[j] + rl[j]; ++y) {
            const TColor32* p = src.ScanLine(y) + s.Left;
            for (int i = 0; i < w; ++i)
                for (int k = 0; k < cl[i]; ++k, ++p)
                    for (int c = 0; c < 4; ++c) sums[i * 4 + c] += (*p >> (8 * c)) & 255;
        }
        for (int i = 0; i < w; ++i) {
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c) v |= (sums[i * 4 + c] / uint32_t(rl[j] * cl[i])) << (8 * c);
            dst.Pixel(d.Left + i, d.Top + j) = v;
        }
    }
}
