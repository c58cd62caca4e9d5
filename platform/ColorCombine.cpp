/*
 * Implements the blend and merge formulas for single pixels in integer arithmetic, returning one
 * input unchanged where the weight makes the result exactly that input.
 */
#include "platform/ColorCombine.h"

namespace {

// x * y / 255 rounded to the nearest integer, for x and y in 0..255.
constexpr uint32_t MulDiv255(uint32_t x, uint32_t y)
{
    return (x * y + 127) / 255;
}

}  // namespace

TColor32 BlendEx(TColor32 F, TColor32 B, uint8_t M)
{
    // w is F's alpha scaled by M and rounded: alpha 255 with M 128 gives (32640 + 127) / 255 =
    // 128.
    const uint32_t w = MulDiv255(AlphaComponent(F), M);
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

TColor32 MergeEx(TColor32 F, TColor32 B, uint8_t M)
{
    const int32_t fa = AlphaComponent(F);
    const int32_t ba = AlphaComponent(B);
    if (fa == 255 && M == 255) return F;
    if ((fa == 255 && M == 0) || fa == 0) return B;
    const int32_t a = fa * M / 255;
    const TColor32 weighted = SetAlpha(F, static_cast<uint8_t>(a));
    if (a == 255 || ba == 0) return weighted;
    const int32_t t = a * ba / 255;
    // a + ba - a * ba / 255 never exceeds 255 and is at least ba, so the division is safe.
    const int32_t ra = (ba + a - t) & 255;
    // Multiplying by inv and then shifting right by 8 scales by 256 / ra, so each channel is
    // divided by the result alpha without a division per channel; bc is the beneath channel
    // already weighted by its alpha over 256.
    const int32_t inv = 65536 / ra;
    TColor32 result = static_cast<TColor32>(ra) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t fc = static_cast<int32_t>((F >> shift) & 0xFF);
        const int32_t bc = (static_cast<int32_t>((B >> shift) & 0xFF) * ba) >> 8;
        const int32_t c = ((((fc - bc) * a) >> 8) + bc) * inv >> 8;
        result |= static_cast<TColor32>(c & 0xFF) << shift;
    }
    return result;
}
