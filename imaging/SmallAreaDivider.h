#pragma once
// Truncating division of 16-bit channel sums by a small box area, eight lanes at a time. A box of up to 128
// pixels sums each channel to at most 255 x 128, so the sums stay in 16-bit lanes and one high multiply and
// one shift divide them exactly.
//
// Why it is exact: with l = ceil(log2 a) and k = 15 + l, the magic m = ceil(2^k / a) fits 16 bits (for a from
// 2 to 128) and its error e = m a - 2^k stays below a. For n = q a + r (r < a), n m / 2^k = q + (r + n e /
// 2^k) / a, and n e <= 255 a (a - 1) < 255 a 2^l <= 2^k because 255 a <= 2^15. So floor(n m / 2^k) = q; the
// high multiply takes 16 bits of the shift and a plain shift by l - 1 the rest.

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class TSmallAreaDivider {
public:
    static constexpr uint32_t kMaxArea = 128;

    // area from 1 to kMaxArea.
    explicit TSmallAreaDivider(uint32_t area) : FIdentity(area <= 1)
    {
        if (FIdentity) return;
        const int l = std::bit_width(area - 1);
        FMagic = static_cast<uint16_t>(((uint32_t{1} << (15 + l)) + area - 1) / area);
        FShift = l - 1;
    }

#if defined(__SSE2__)
    // Each 16-bit lane of sums (at most 255 x area) divided by the area.
    __m128i Divide(__m128i sums) const
    {
        if (FIdentity) return sums;
        const __m128i high = _mm_mulhi_epu16(sums, _mm_set1_epi16(static_cast<short>(FMagic)));
        return _mm_srl_epi16(high, _mm_cvtsi32_si128(FShift));
    }
#endif

private:
    bool FIdentity;
    uint16_t FMagic = 0;
    int FShift = 0;
};
