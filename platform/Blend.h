#pragma once
// Blending of straight-alpha pixels. The merge is the "over" operator the renderer and the effects use; its
// integer arithmetic is part of the look of every shadow and glow, so it is fixed to the bit.

#include <array>
#include <cstdint>

#include "platform/Bitmap32.h"
#include "platform/Colors.h"

namespace blend_detail {
// 65536 div Ra for every result alpha Ra the merge can produce (1..255).
inline constexpr std::array<uint32_t, 256> kInverseAlpha = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 1; i < 256; ++i) table[i] = 65536 / i;
    return table;
}();
}  // namespace blend_detail

// F drawn over B, F's alpha scaled by the master alpha M; the result carries the combined alpha.
inline TColor32 MergeColor(TColor32 F, TColor32 B, uint32_t M)
{
    const uint32_t fa = F >> 24;
    if (fa == 255) {
        if (M == 255) return F;
        if (M == 0) return B;
    }
    if (fa == 0) return B;
    const uint32_t a = (fa * M) / 255;
    const uint32_t ba = B >> 24;
    if (a == 255 || ba == 0) return (F & 0x00FFFFFFu) | (a << 24);

    const uint32_t t = (a * ba) / 255;
    const uint32_t Ra = (ba + a - t) & 255;
    const int32_t inv = static_cast<int32_t>(blend_detail::kInverseAlpha[Ra]);
    const int32_t ia = static_cast<int32_t>(a);
    const int32_t iba = static_cast<int32_t>(ba);
    TColor32 result = Ra << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t Fc = static_cast<int32_t>((F >> shift) & 255);
        const int32_t bC = (static_cast<int32_t>((B >> shift) & 255) * iba) >> 8;
        const int32_t c = ((((Fc - bC) * ia) >> 8) + bC) * inv >> 8;
        result |= static_cast<TColor32>(c & 255) << shift;
    }
    return result;
}

// Blend: every channel, alpha included, moves from B towards F by F's alpha x M / 255, rounded. Meant for
// opaque backgrounds; on a transparent one it thins the alpha, which is why the renderer merges instead.
inline TColor32 BlendColor(TColor32 F, TColor32 B, uint32_t M)
{
    const uint32_t w = ((F >> 24) * M + 127) / 255;
    if (w == 0) return B;
    if (w == 255) return F;
    TColor32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t f = (F >> shift) & 0xFF;
        const uint32_t b = (B >> shift) & 0xFF;
        result |= ((f * w + b * (255 - w) + 127) / 255) << shift;
    }
    return result;
}

// How a pixel is drawn onto another with an extra weight (coverage or master alpha) in a bitmap's combine
// mode.
inline TColor32 CombineColor(TCombineMode mode, TColor32 F, TColor32 B, uint32_t M)
{
    return mode == TCombineMode::cmMerge ? MergeColor(F, B, M) : BlendColor(F, B, M);
}
