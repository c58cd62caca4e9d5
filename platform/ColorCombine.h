#pragma once
// How one straight-alpha pixel is drawn onto another with an extra weight, in the bitmap's two combine modes.
// Anti-aliased drawing passes its coverage as the weight M (0..255), so a partly covered pixel receives the
// colour with its alpha scaled by the coverage.

#include "platform/Bitmap32.h"
#include "platform/Colors.h"

// Blend: every channel, alpha included, moves from B towards F by F's alpha x M / 255. Meant for opaque
// backgrounds; on a transparent one it thins the alpha.
TColor32 BlendEx(TColor32 F, TColor32 B, uint8_t M);

// Merge: F over B taking both alphas into account, in straight alpha. The integer steps are kept exactly,
// because later colour effects read single channels of partly transparent pixels as amounts.
TColor32 MergeEx(TColor32 F, TColor32 B, uint8_t M);

inline TColor32 CombineEx(TCombineMode mode, TColor32 F, TColor32 B, uint8_t M)
{
    return mode == TCombineMode::cmMerge ? MergeEx(F, B, M) : BlendEx(F, B, M);
}
