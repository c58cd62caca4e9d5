#pragma once
// Truncating division by a divisor fixed for a whole blur, as one single-precision multiply:
// q = trunc(float(n) x Inverse), exact for every numerator below Cap. In eight vector lanes that is a
// conversion, a multiply and a truncating conversion, against two 32 x 32 -> 64-bit multiplies, three shifts
// and a blend for the integer division; the blur takes it where the largest word times the window stays below
// Cap.
//
// Why it is exact: a numerator below 2^24 converts exactly. With u = 2^-24, the relative error of a rounded
// product, Inverse is the smallest float with Inverse d (1 - u) > 1, so e = Inverse d - 1 > u / (1 - u). For
// n = k d + r (0 <= r < d) the exact product x = (n / d)(1 + e) comes back as p with |p - x| <= u x. Then
// p >= x (1 - u) > n / d >= k, and p <= n / d + (n / d) c with c = e + u + e u, so p <= k + (d - 1) / d +
// (n / d) c, which stays below k + 1 while n c < 1; so trunc(p) = k. Cap is the first numerator for which
// that bound fails; as e > u it stays below 1 / (2 u) = 2^23, within the exact integers. Inverse = M 2^-E
// with a 24-bit M, so e and the bound are worked out exactly in integers. Cap lies between about 2^22 and
// 2^23: every sum of a window of up to 64 words of up to 65280.

#include <bit>
#include <cmath>
#include <cstdint>

class TFloatDivider {
public:
    // divisor from 1 up.
    explicit TFloatDivider(uint32_t divisor)
    {
        using u128 = unsigned __int128;
        const u128 d = divisor;
        const u128 oneMinusU = (u128{1} << 24) - 1;  // (1 - u) 2^24
        // Inverse = M 2^-E with 2^23 <= M < 2^24: start from the exponent that puts 1 / d there.
        int exponent = 23 + static_cast<int>(std::bit_width(divisor - 1));
        u128 m = 0;
        for (;; --exponent) {
            // The smallest M with M d (1 - u) > 2^E.
            m = (u128{1} << (exponent + 24)) / (d * oneMinusU) + 1;
            if (m < (u128{1} << 24)) break;
        }
        Inverse = static_cast<float>(std::ldexp(static_cast<double>(static_cast<uint32_t>(m)), -exponent));
        // With e = (M d - 2^E) / 2^E, n (e + u + e u) < 1 reads n K < 2^(E + 24) for
        // K = (M d - 2^E)(2^24 + 1) + 2^E.
        const u128 excess = m * d - (u128{1} << exponent);
        const u128 k = excess * ((u128{1} << 24) + 1) + (u128{1} << exponent);
        const u128 bound = u128{1} << (exponent + 24);
        Cap = static_cast<uint32_t>((bound + k - 1) / k);
    }

    uint32_t Divide(uint32_t numerator) const
    {
        return static_cast<uint32_t>(static_cast<float>(numerator) * Inverse);
    }

    // No divisor's cap reaches it.
    static constexpr uint32_t kCapLimit = uint32_t{1} << 23;

    float Inverse = 0;
    uint32_t Cap = 0;
};
