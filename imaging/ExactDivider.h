#pragma once
// Truncating division by a divisor fixed for a whole pass, as one multiply and one shift. Exact for every
// numerator below 2^60 and every divisor from 1 to 2^31: with l = ceil(log2 d) and m = ceil(2^(60 + l) / d),
// the error m d - 2^(60 + l) stays below 2^l, which keeps n m / 2^(60 + l) under n / d + 1 / d.

#include <bit>
#include <cstdint>

class TExactDivider {
public:
    explicit TExactDivider(uint32_t divisor)
    {
        const int l = static_cast<int>(std::bit_width(divisor - 1));
        FShift = 60 + l;
        const unsigned __int128 one = 1;
        FMagic = static_cast<uint64_t>(((one << FShift) + divisor - 1) / divisor);
    }

    uint64_t Divide(uint64_t numerator) const
    {
        return static_cast<uint64_t>((static_cast<unsigned __int128>(numerator) * FMagic) >> FShift);
    }

private:
    uint64_t FMagic;
    int FShift;
};
