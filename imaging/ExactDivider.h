#pragma once
// Truncating division by a divisor fixed for a whole pass, as one multiply and one shift of the high word.
// Exact for every numerator below 2^60 and every divisor from 1 to 2^31: with l = ceil(log2 d), S = max(64,
// 60 + l) and m = ceil(2^S / d), the error e = m d - 2^S stays below 2^l, so n m / 2^S exceeds n / d by
// n e / (d 2^S) < 1 / d, which never reaches the next multiple. A divisor of 1 would need m = 2^64; it takes
// m = 2^64 - 1 and adds 1 to the numerator instead, which gives n + 1 - (n + 1) / 2^64, truncated to n.

#include <algorithm>
#include <bit>
#include <cstdint>

class TExactDivider {
public:
    explicit TExactDivider(uint32_t divisor)
    {
        if (divisor <= 1) {
            FMagic = UINT64_MAX;
            FAdd = 1;
            return;
        }
        const int l = static_cast<int>(std::bit_width(divisor - 1));
        const int shift = std::max(64, 60 + l);
        FHighShift = shift - 64;
        const unsigned __int128 one = 1;
        FMagic = static_cast<uint64_t>(((one << shift) + divisor - 1) / divisor);
    }

    uint64_t Divide(uint64_t numerator) const
    {
        const auto product = static_cast<unsigned __int128>(numerator + FAdd) * FMagic;
        return static_cast<uint64_t>(product >> 64) >> FHighShift;
    }

private:
    uint64_t FMagic = 0;
    uint64_t FAdd = 0;
    int FHighShift = 0;
};
